#pragma once
// Power 62 of hero 10: a swing between two nodes of the hero's model (0 and 18) with a trail.
// Ten wind-up updates double a value handed to the hero's render part every second update;
// the swing scatters particles over the area the node line swept and, on even ticks, damages
// what the line crosses; twelve ticks before the animation's end the value falls back and the
// power ends.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power62 {
  static uint32_t Construct(X86Context& c, uint32_t self);  // Power62::Power62
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

struct Power62Instance {
  PowerInstance base;         // +0
  int32_t phase;              // +48: 0 wind-up, 1 swing, 2 wind-down
  int32_t endTick;            // +52
  uint32_t unused56;          // +56
  int32_t ramp;               // +60, 1..11 and back to 0
  math::Vec3f previousStart;  // +64, node 0 at the previous update
  math::Vec3f previousLine;   // +76, node 18 minus node 0 at the previous update
  uint32_t animation;         // +88

  // Power62Instance::Power62Instance
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void UpdateWindUp(X86Context& c, uint32_t self);
  static void UpdateSwing(X86Context& c, uint32_t self);
  static void UpdateWindDown(X86Context& c, uint32_t self);
  static void AttachSwingTrail(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power62Instance) == 92 && offsetof(Power62Instance, ramp) == 60 &&
              offsetof(Power62Instance, previousStart) == 64 && offsetof(Power62Instance, previousLine) == 76 &&
              offsetof(Power62Instance, animation) == 88);

// The render-part value of a ramp count: 1 << ((n >> 1) & 31).
inline int32_t Power62RampValue(int32_t n) { return int32_t(1u << ((uint32_t(n) >> 1) & 31)); }

inline constexpr uint32_t kPower62Vtable = 0x1C09C4;
inline constexpr uint32_t kPower62InstanceVtable = 0x1C0A08;

inline constexpr uint32_t kPower62ConstructAt = 0xC0DA0;
inline constexpr uint32_t kPower62CreateInstanceAt = 0xC174D;
inline constexpr uint32_t kPower62InstanceConstructAt = 0xC15AF;
inline constexpr uint32_t kPower62InstanceUpdateAt = 0xC1722;
inline constexpr uint32_t kPower62InstanceDeletingDestructorAt = 0xC1706;
inline constexpr uint32_t kPower62InstanceDestructAt = 0xC0DED;
inline constexpr uint32_t kPower62InstanceUpdateWindUpAt = 0xC0E46;
inline constexpr uint32_t kPower62InstanceUpdateSwingAt = 0xC0E78;
inline constexpr uint32_t kPower62InstanceUpdateWindDownAt = 0xC150B;
inline constexpr uint32_t kPower62InstanceAttachSwingTrailAt = 0xC1560;

}  // namespace powers
