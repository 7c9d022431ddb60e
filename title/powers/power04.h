/*
 * Lays out the 160-byte record of a running cone power in guest memory and declares the routines
 * that work on it, with the addresses they are called at. The routines are static and take the
 * record as a 32-bit guest address, so a host pointer cannot stand in for self. CreateInstance
 * turns a descriptor into a record for one owner, and Update then carries that record from tick to
 * tick. Offsets are fixed by the guest layout, so the assertions stop the build when a checked
 * field moves.
 */
#pragma once
// Power 4: a widening cone in front of the hero from a point of its model; every 6 ticks the
// objects inside it are collected, hit every 60 ticks and given a timed status component.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power04Instance {
  PowerInstance base;       // +0
  uint32_t words48[3];      // +48
  math::Vec3f origin;       // +60, node 8 of the owner's model
  math::Vec3f facing;       // +72
  math::Vec3f edgeA;        // +84
  math::Vec3f edgeB;        // +96
  math::Vec3f normal;       // +108
  float spread;             // +120, 0..1
  float reach;              // +124
  uint32_t word128;         // +128
  float angle;              // +132
  // These are absolute ticks. Created at tick 1000 with a wind-up of 30, the record gets
  // windUpEndTick 1030, startTick 5 ticks earlier at 1025 and fullSpreadTick 24 ticks after the
  // start at 1049.
  int32_t startTick;        // +136
  int32_t fullSpreadTick;   // +140
  int32_t windUpEndTick;    // +144
  uint32_t word148;         // +148
  int32_t heldSound;        // +152, -1 none
  int32_t activeUpdates;    // +156

  // The order differs from CreateInstance: a and b come before level and owner here, and after
  // them there.
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t a, uint32_t b, int32_t level, uint32_t owner,
                            uint32_t descriptor);
  // Writes -1 back to heldSound after stopping a sound, so a second run has nothing to stop.
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t e0, uint32_t e1, uint32_t e2, uint32_t heading);
  static float UpdateCone(X86Context& c, uint32_t self, uint32_t origin, uint32_t facing, uint32_t edgeA,
                          uint32_t edgeB);
  static void HitTarget(X86Context& c, uint32_t self, int32_t kind, uint32_t target);
  static void EmitEffects(X86Context& c, uint32_t self);
  static void RandomPointInCone(X86Context& c, uint32_t self, uint32_t point, uint32_t velocity);
  static void EmitSparks(X86Context& c, uint32_t self, uint32_t point, uint32_t velocity);
};
static_assert(sizeof(Power04Instance) == 160 && offsetof(Power04Instance, origin) == 60 &&
              offsetof(Power04Instance, normal) == 108 && offsetof(Power04Instance, spread) == 120 &&
              offsetof(Power04Instance, angle) == 132 && offsetof(Power04Instance, windUpEndTick) == 144 &&
              offsetof(Power04Instance, heldSound) == 152 && offsetof(Power04Instance, activeUpdates) == 156);

struct Power04 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b);
  // Reads the stats one level below the equipped one, and returns 0 when the power is not equipped
  // or is at level 1.
  static uint32_t FindAimTarget(X86Context& c, uint32_t self, uint32_t owner);
};

inline constexpr uint32_t kPower04Vtable = 0x1BE034;
inline constexpr uint32_t kPower04InstanceVtable = 0x1BE008;
inline constexpr uint32_t kPower04Descriptor = 0x418118;

inline constexpr uint32_t kPower04ConstructAt = 0x9EEA6;
inline constexpr uint32_t kPower04CreateInstanceAt = 0x9EEEE;
inline constexpr uint32_t kPower04FindAimTargetAt = 0x9EF33;
inline constexpr uint32_t kPower04InstanceConstructAt = 0x9E64E;
inline constexpr uint32_t kPower04InstanceDestructAt = 0x9E72B;
inline constexpr uint32_t kPower04InstanceDeletingDestructorAt = 0x9F0C2;
inline constexpr uint32_t kPower04InstanceUpdateAt = 0x9F0DE;
inline constexpr uint32_t kPower04InstanceUpdateConeAt = 0x9E9D6;
inline constexpr uint32_t kPower04InstanceHitTargetAt = 0x9F4F4;
inline constexpr uint32_t kPower04InstanceEmitEffectsAt = 0x9EB4C;
inline constexpr uint32_t kPower04InstanceRandomPointInConeAt = 0x9E776;
inline constexpr uint32_t kPower04InstanceEmitSparksAt = 0x9EAAB;
inline constexpr uint32_t kRollParticleCountAt = 0x9E612;

// base + unit x 2^doublings + a draw of the global generator modulo spread.
int32_t RollParticleCount(int32_t base, int32_t spread, int32_t unit, int32_t doublings);

}  // namespace powers
