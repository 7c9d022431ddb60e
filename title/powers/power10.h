/*
 * Maps a running grapple onto guest memory: the structs overlay 32-bit guest objects, and the
 * functions are static, taking an X86Context and the object's guest address as self.
 * CreateInstance allocates 240 bytes and returns the constructed instance. Update then drives
 * state from 0 to 1 on a catch or to 2 on a miss, while Draw reads the same fields to place the
 * line, tip and hand. DeletingDestructor comes last and releases the block when bit 0 of its flags
 * is set. The address constants at the end are what callers use to reach these routines.
 */
#pragma once
// Power 10: the grappling line. The hero throws a rope at the target ahead; when it catches,
// the hero is drawn along the rope to the target and strikes it; when it misses, the rope
// falls slack and the power ends soon after.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"
#include "title/powers/power_beam.h"

namespace powers {

// Order and padding are part of the contract, because the same bytes are also reached by raw
// offset, such as instance + 220 for the strike animation's output.
struct Power10Instance {
  PowerInstance base;       // +0, +36 the deadline tick
  uint32_t handModel;       // +48
  uint32_t tipModel;        // +52
  // In seconds: at 60 ticks a second, 0.5 puts the deadline 30 ticks after the throw.
  float flightTime;         // +56
  uint32_t pad60;
  int32_t state;            // +64, 0 wind-up and flight, 1 pull, 2 recovery
  uint32_t target;          // +68, ObjectHandle
  // Straight ahead at full range when there is no target. Draw copies it to the strand's end while
  // the line is out.
  math::Vec3f aim;          // +72
  PowerBeam strand;         // +84
  int32_t trail;            // +212
  uint8_t trailing;         // +216
  uint8_t thrown;           // +217
  uint8_t finishing;        // +218, the deadline ends the power
  uint8_t pad219;
  uint32_t animation;       // +220
  // Non-zero while the wind-up marker is pending; Draw shows the hand model once this is 0.
  uint32_t marker;          // +224
  float obstacle;           // +228
  uint8_t obstacleAim;      // +232
  uint8_t pad233[3];
  // Counts updates, not ticks: a pull that gets no nearer lasts 180 of them, and the next one
  // strikes.
  int32_t pullUpdates;      // +236

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t a, uint32_t b, int32_t level, uint32_t owner,
                            uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t e0, uint32_t e1, uint32_t e2, uint32_t heading);
  static void Draw(X86Context& c, uint32_t self);
  static uint32_t GetEmitPoint(X86Context& c, uint32_t self, uint32_t out);
  static uint32_t GetEmitMatrix(X86Context& c, uint32_t self, uint32_t out);
  static void FaceAimPoint(X86Context& c, uint32_t self);
  static float TravelTime(X86Context& c, uint32_t self);
  static void UpdateTrail(X86Context& c, uint32_t self);
  static void Strike(X86Context& c, uint32_t self);
  static void DrawLineSprites(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power10Instance) == 240 && offsetof(Power10Instance, flightTime) == 56 &&
              offsetof(Power10Instance, state) == 64 && offsetof(Power10Instance, target) == 68 &&
              offsetof(Power10Instance, aim) == 72 && offsetof(Power10Instance, strand) == 84 &&
              offsetof(Power10Instance, trail) == 212 && offsetof(Power10Instance, trailing) == 216 &&
              offsetof(Power10Instance, animation) == 220 && offsetof(Power10Instance, obstacle) == 228 &&
              offsetof(Power10Instance, obstacleAim) == 232 && offsetof(Power10Instance, pullUpdates) == 236);

// The descriptor class of power 10.
struct Power10 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b);
};

inline constexpr uint32_t kPower10Vtable = 0x1BE840;
inline constexpr uint32_t kPower10InstanceVtable = 0x1BE888;
inline constexpr uint32_t kPower10Descriptor = 0x419588;

inline constexpr uint32_t kPower10ConstructAt = 0xA6226;
inline constexpr uint32_t kPower10CreateInstanceAt = 0xA7B7B;
inline constexpr uint32_t kPower10InstanceConstructAt = 0xA6BEC;
inline constexpr uint32_t kPower10InstanceDestructAt = 0xA6553;
inline constexpr uint32_t kPower10InstanceDeletingDestructorAt = 0xA70DC;
inline constexpr uint32_t kPower10InstanceUpdateAt = 0xA7252;
inline constexpr uint32_t kPower10InstanceDrawAt = 0xA70F8;
inline constexpr uint32_t kPower10InstanceGetEmitPointAt = 0xA626D;
inline constexpr uint32_t kPower10InstanceGetEmitMatrixAt = 0xA6375;
inline constexpr uint32_t kPower10InstanceFaceAimPointAt = 0xA6701;
inline constexpr uint32_t kPower10InstanceTravelTimeAt = 0xA66AC;
inline constexpr uint32_t kPower10InstanceUpdateTrailAt = 0xA6589;
inline constexpr uint32_t kPower10InstanceStrikeAt = 0xA688C;
inline constexpr uint32_t kPower10InstanceDrawLineSpritesAt = 0xA63F6;

}  // namespace powers
