#pragma once
// The rush shared by heroes 5, 7 and 8 (powers 18, 19 and 20): a held forward run with two
// spinning models at the hands; the first object caught between them is pushed along and
// damaged every ten ticks. The routines that aim an instance along its owner's facing and
// draw a point in the unit ball live here too; other powers call them.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power18Instance {
  PowerInstance base;       // +0
  uint8_t groupsPending;    // +48
  uint8_t pad49[3];
  math::Vec3f facing;       // +52
  uint16_t heading;         // +64
  uint16_t lastFacing;      // +66, the low half of the update's facing word
  uint32_t groups[3];       // +68, particle group handles, 0 none
  uint32_t model;           // +80
  uint32_t modelSecond;     // +84
  uint32_t word88;          // +88
  uint8_t cleared92[48];    // +92
  float spread;             // +140
  int32_t actTick;          // +144
  int32_t word148;          // +148, 300
  int32_t loopSound;        // +152, -1 none
  math::Vec3f pointA;       // +156
  math::Vec3f pointB;       // +168
  uint32_t seized;          // +180, an ObjectHandle
  uint8_t seizing;          // +184
  uint8_t wasSeizing;       // +185
  uint8_t pad186[6];
  uint8_t effectA[200];     // +192, an embedded world effect object
  uint8_t effectB[200];     // +392
  int32_t updates;          // +592
  uint32_t pad596;

  static uint32_t Construct(X86Context& c, uint32_t self, int32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t x, uint32_t y, uint32_t z, uint32_t facing);
  static uint32_t MoveOwner(X86Context& c, uint32_t self);
  static uint8_t GrabInFront(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void BuildSpinMatrix(X86Context& c, uint32_t self, uint32_t out, int32_t side, uint32_t translation);
  static void EmitParticleStream(X86Context& c, uint32_t self, float px, float py, float pz, float dx, float dy,
                                 float dz, float scale);
};
static_assert(sizeof(Power18Instance) == 600 && offsetof(Power18Instance, facing) == 52 &&
              offsetof(Power18Instance, heading) == 64 && offsetof(Power18Instance, groups) == 68 &&
              offsetof(Power18Instance, model) == 80 && offsetof(Power18Instance, cleared92) == 92 &&
              offsetof(Power18Instance, spread) == 140 && offsetof(Power18Instance, loopSound) == 152 &&
              offsetof(Power18Instance, pointA) == 156 && offsetof(Power18Instance, pointB) == 168 &&
              offsetof(Power18Instance, seized) == 180 && offsetof(Power18Instance, seizing) == 184 &&
              offsetof(Power18Instance, effectA) == 192 && offsetof(Power18Instance, effectB) == 392 &&
              offsetof(Power18Instance, updates) == 592);

// The descriptor class of the rush.
struct Power18 {
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t id, int32_t heroIndex);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 int32_t heading);
};

inline constexpr uint32_t kPower18Vtable = 0x1BEDE8;
inline constexpr uint32_t kPower18InstanceVtable = 0x1BEE30;

inline constexpr uint32_t kPower18ConstructAt = 0xAA8AB;
inline constexpr uint32_t kPower18CreateInstanceAt = 0xAC5EE;
inline constexpr uint32_t kPower18InstanceConstructAt = 0xAC112;
inline constexpr uint32_t kPower18InstanceDestructAt = 0xAAF1C;
inline constexpr uint32_t kPower18InstanceDeletingDestructorAt = 0xAC3B5;
inline constexpr uint32_t kPower18InstanceUpdateAt = 0xAC3D1;
inline constexpr uint32_t kPower18InstanceMoveOwnerAt = 0xAB80A;
inline constexpr uint32_t kPower18InstanceGrabInFrontAt = 0xAB956;
inline constexpr uint32_t kPower18InstanceDrawAt = 0xAAFCB;
inline constexpr uint32_t kPower18InstanceBuildSpinMatrixAt = 0xAA942;
inline constexpr uint32_t kPower18InstanceEmitParticleStreamAt = 0xAAB7A;
inline constexpr uint32_t kPowerAimAlongOwnerFacingAt = 0xAA8F8;
inline constexpr uint32_t kRandomPointInUnitBallAt = 0xAC620;

// this = an instance whose +20 is its owner: +64 = the owner's heading, +52..+60 the unit
// vector along it.
void PowerAimAlongOwnerFacing(X86Context& c, uint32_t self);
// this = an instance; fills out with a point of the unit ball from the instance's generator.
void RandomPointInUnitBall(X86Context& c, uint32_t self, uint32_t out);

}  // namespace powers
