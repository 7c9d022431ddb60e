#pragma once
// Power 8: a flat fan that opens in front of the hero from a point of its model, widens to a
// level-dependent reach, damages what it covers every 20 ticks and throws sparks, puffs and
// dust across it while the button is held.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power08Instance {
  PowerInstance base;       // +0
  uint32_t owner;           // +48
  math::Vec3f origin;       // +52, node 8 of the owner's model
  float spread;             // +64, 0..1
  float radius;             // +68
  math::Vec3f facing;       // +72
  math::Vec3f edgeA;        // +84
  math::Vec3f edgeB;        // +96
  math::Vec3f normal;       // +108
  int32_t startTick;        // +120, five ticks before the wind-up ends
  int32_t windUpEndTick;    // +124
  int32_t fullSpreadTick;   // +128
  int32_t heldSound;        // +132, -1 none

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t a, uint32_t b, int32_t level, uint32_t owner,
                            uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t e0, uint32_t e1, uint32_t e2, uint32_t heading);
  static float UpdateFan(X86Context& c, uint32_t self, uint32_t origin, uint32_t facing, uint32_t edgeA,
                         uint32_t edgeB);
  static void HitTarget(X86Context& c, uint32_t self, int32_t kind, uint32_t target);
  static void EmitEffects(X86Context& c, uint32_t self);
  static void RandomPointInFan(X86Context& c, uint32_t self, uint32_t point, uint32_t velocity);
  static void EmitSparks(X86Context& c, uint32_t self, uint32_t point, uint32_t velocity);
};
static_assert(sizeof(Power08Instance) == 136 && offsetof(Power08Instance, origin) == 52 &&
              offsetof(Power08Instance, spread) == 64 && offsetof(Power08Instance, facing) == 72 &&
              offsetof(Power08Instance, normal) == 108 && offsetof(Power08Instance, startTick) == 120 &&
              offsetof(Power08Instance, heldSound) == 132);

// The descriptor class of power 8.
struct Power08 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b);
  static uint32_t FindAimTarget(X86Context& c, uint32_t self, uint32_t owner);
};

inline constexpr uint32_t kPower08Vtable = 0x1BDF3C;
inline constexpr uint32_t kPower08InstanceVtable = 0x1BDF10;
inline constexpr uint32_t kPower08Descriptor = 0x418EB8;

inline constexpr uint32_t kPower08ConstructAt = 0x9E0D7;
inline constexpr uint32_t kPower08CreateInstanceAt = 0x9E11F;
inline constexpr uint32_t kPower08FindAimTargetAt = 0x9E164;
inline constexpr uint32_t kPower08InstanceConstructAt = 0x9D478;
inline constexpr uint32_t kPower08InstanceDestructAt = 0x9D53C;
inline constexpr uint32_t kPower08InstanceDeletingDestructorAt = 0x9E1D7;
inline constexpr uint32_t kPower08InstanceUpdateAt = 0x9E339;
inline constexpr uint32_t kPower08InstanceUpdateFanAt = 0x9E1F3;
inline constexpr uint32_t kPower08InstanceUpdateFanSecondAt = 0x9E1F6;
inline constexpr uint32_t kPower08InstanceHitTargetAt = 0x9E006;
inline constexpr uint32_t kPower08InstanceEmitEffectsAt = 0x9DAB4;
inline constexpr uint32_t kPower08InstanceRandomPointInFanAt = 0x9D5D3;
inline constexpr uint32_t kPower08InstanceEmitSparksAt = 0x9D796;
inline constexpr uint32_t kEmitDustTrailAt = 0x9D8DF;

// Dust along the ground from a point in a direction, with the title's global generator.
void EmitDustTrail(X86Context& c, uint32_t owner, uint32_t point, uint32_t direction);

}  // namespace powers
