#pragma once
// Power 63 of hero 10: a charged bolt at a target chosen at the start. While the animation
// charges, particles converge on the hero's hand and the hero keeps facing the target; at the
// marker a kind-51 bolt leaves the hand towards the target (or along the facing). The power ends
// two ticks before the animation does.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"
#include "title/powers/power_cues.h"

namespace powers {

struct Power63 {
  static uint32_t Construct(X86Context& c, uint32_t self);  // Power63::Power63
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

struct Power63Instance {
  PowerInstance base;        // +0
  int32_t phase;             // +48: 0 charging
  int32_t endTick;           // +52
  uint32_t marker;           // +56, the launch marker; 0 once launched
  uint32_t target;           // +60, ObjectHandle of the target chosen at the start
  ParticleGroupRef group;    // +64, the converging particles
  uint32_t animation;        // +120

  // Power63Instance::Power63Instance
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void UpdateCharging(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power63Instance) == 124 && offsetof(Power63Instance, target) == 60 &&
              offsetof(Power63Instance, group) == 64 && offsetof(Power63Instance, animation) == 120);

inline constexpr uint32_t kPower63Vtable = 0x1C0A4C;
inline constexpr uint32_t kPower63InstanceVtable = 0x1C0A8C;

inline constexpr uint32_t kPower63ConstructAt = 0xC177C;
inline constexpr uint32_t kPower63CreateInstanceAt = 0xC1CCB;
inline constexpr uint32_t kPower63InstanceConstructAt = 0xC17C9;
inline constexpr uint32_t kPower63InstanceUpdateAt = 0xC1D16;
inline constexpr uint32_t kPower63InstanceDeletingDestructorAt = 0xC1CFA;
inline constexpr uint32_t kPower63InstanceDestructAt = 0xC1923;
inline constexpr uint32_t kPower63InstanceUpdateChargingAt = 0xC193E;

}  // namespace powers
