#pragma once
// The cage shared by heroes 5, 7 and 8 (powers 33, 34 and 35): after a wind-up four thin walls
// rise in a rectangle around the target; the walls outlive the running power.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

// The phase record of a power: a code byte, when it was set, a delay and a name.
struct PowerTriggerView {
  uint32_t vtable;   // +0
  uint8_t code;      // +4, 127 none
  uint8_t pad5[3];
  int32_t created;   // +8
  int32_t setTick;   // +12
  int32_t delay;     // +16
  uint32_t name;     // +20
};
static_assert(sizeof(PowerTriggerView) == 24 && offsetof(PowerTriggerView, setTick) == 12 &&
              offsetof(PowerTriggerView, delay) == 16);

struct Power33Instance {
  PowerInstance base;        // +0
  uint32_t target;           // +48, an ObjectHandle
  math::Vec3f aim;           // +52
  PowerTriggerView phase;    // +64
  int32_t endTick;           // +88, 0 unset
  uint32_t word92;           // +92
  uint8_t byte96;            // +96
  uint8_t pad97[3];
  uint32_t handles[5];       // +100
  uint32_t pad120;

  static uint32_t Construct(X86Context& c, uint32_t self, int32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t x, uint32_t y, uint32_t z, uint32_t facing);
  static void UpdateAimPoint(X86Context& c, uint32_t self);
  static uint32_t GetCageSize(X86Context& c, uint32_t self, int32_t level, uint32_t out);
  static void UpdatePhase1(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power33Instance) == 124 && offsetof(Power33Instance, aim) == 52 &&
              offsetof(Power33Instance, phase) == 64 && offsetof(Power33Instance, endTick) == 88 &&
              offsetof(Power33Instance, handles) == 100);

// One wall of a cage: a world object with a value pair, a lifetime and a strength.
struct CageWall {
  uint8_t base[104];         // +0, the value-pair object
  int32_t created;           // +104
  int32_t lifetime;          // +108
  float strength;            // +112
  math::Vec3f normal;        // +116
  int32_t player;            // +128
  uint32_t pad132;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t hero, uint32_t position, int32_t heading,
                            float length, float height, int32_t lifetime, float strength, uint32_t name,
                            uint32_t properties);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self);
  static void EmitContactSparks(X86Context& c, uint32_t self, uint32_t other);
  static void OnContact(X86Context& c, uint32_t self, uint32_t flags, uint32_t other);
  static uint8_t TestOverlap(X86Context& c, uint32_t self, uint32_t other);
  static void OnHit(X86Context& c, uint32_t self, uint32_t hit);
  static void QueueOutline(X86Context& c, uint32_t self);
};
static_assert(sizeof(CageWall) == 136 && offsetof(CageWall, created) == 104 && offsetof(CageWall, normal) == 116 &&
              offsetof(CageWall, player) == 128);

// The descriptor class of the cage.
struct Power33 {
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t id, int32_t heroIndex);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 int32_t heading);
};

inline constexpr uint32_t kPower33Vtable = 0x1BEBE4;
inline constexpr uint32_t kPower33InstanceVtable = 0x1BEC20;
inline constexpr uint32_t kCageWallVtable = 0x1BEB1C;
// The creation tick of each player's newest walls, the count of live walls and their sound.
inline constexpr guest::Global<int32_t, 0x44D1C8> CageNewestTick0;
inline constexpr guest::Global<int32_t, 0x44D1CC> CageNewestTick1;
inline constexpr guest::Global<int32_t, 0x44D1D0> CageWallCount;
inline constexpr guest::Global<int32_t, 0x1E4018> CageWallSound;

inline constexpr uint32_t kPower33ConstructAt = 0xA8DF2;
inline constexpr uint32_t kPower33CreateInstanceAt = 0xAA25E;
inline constexpr uint32_t kPower33InstanceConstructAt = 0xAA14D;
inline constexpr uint32_t kPower33InstanceDestructAt = 0xA9850;
inline constexpr uint32_t kPower33InstanceDeletingDestructorAt = 0xAA242;
inline constexpr uint32_t kPower33InstanceUpdateAt = 0xAA0F3;
inline constexpr uint32_t kPower33InstanceUpdateAimPointAt = 0xA9FF7;
inline constexpr uint32_t kPower33InstanceGetCageSizeAt = 0xA9885;
inline constexpr uint32_t kPower33InstanceUpdatePhase1At = 0xA98E5;
inline constexpr uint32_t kCageWallConstructAt = 0xA8E39;
inline constexpr uint32_t kCageWallDeletingDestructorAt = 0xA900C;
inline constexpr uint32_t kCageWallUpdateAt = 0xA9791;
inline constexpr uint32_t kCageWallEmitContactSparksAt = 0xA9028;
inline constexpr uint32_t kCageWallOnContactAt = 0xA937B;
inline constexpr uint32_t kCageWallTestOverlapAt = 0xA93AC;
inline constexpr uint32_t kCageWallOnHitAt = 0xA93FB;
inline constexpr uint32_t kCageWallQueueOutlineAt = 0xA978C;
// The class file's first routines, which the cage calls.
inline constexpr uint32_t kPerpendicularFromAngle16At = 0xA8D10;
inline constexpr uint32_t kCageWallDestructAt = 0xA8D41;
inline constexpr uint32_t kPower33InstanceUpdatePhase0At = 0xA8D74;
inline constexpr uint32_t kPower33InstanceUpdatePhase2At = 0xA8DC4;

// The small routines the update and the walls reach through their entries: the side direction
// of an angle (a quarter turn clockwise), a wall's destructor (the last wall stops the shared
// sound), two phase steps, and whether the running phase is over.
uint32_t SideDirectionOfAngle16(X86Context& c, uint32_t out, int16_t angle);
void Power33ObjectDestroy(X86Context& c, uint32_t self);
void Power33InstanceStepPhase0(X86Context& c, uint32_t self);
void Power33InstanceStepPhase2(X86Context& c, uint32_t self);
bool Power33PhaseOver(uint32_t self);

}  // namespace powers
