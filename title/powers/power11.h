#pragma once
// Power 11: an animation on the hero whose marker puts (or refreshes) the timed weakening
// effect on the hero itself; the power ends with the animation.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power11Instance {
  PowerInstance base;   // +0
  int32_t phase;        // +48, 0 waiting for the marker, 1 for the animation's end
  uint32_t marker;      // +52, 0 once it has fired
  uint32_t animation;   // +56
  int32_t endTick;      // +60

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t a, uint32_t b, int32_t level, uint32_t owner,
                            uint32_t descriptor);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t e0, uint32_t e1, uint32_t e2, uint32_t heading);
  static void AwaitMarker(X86Context& c, uint32_t self);
  static void AwaitAnimationEnd(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power11Instance) == 64 && offsetof(Power11Instance, phase) == 48 &&
              offsetof(Power11Instance, endTick) == 60);

// The descriptor class of power 11.
struct Power11 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b);
};

inline constexpr uint32_t kPower11Vtable = 0x1BE360;
inline constexpr uint32_t kPower11InstanceVtable = 0x1BE344;
inline constexpr uint32_t kPower11Descriptor = 0x4198F0;

inline constexpr uint32_t kPower11ConstructAt = 0xA289A;
inline constexpr uint32_t kPower11CreateInstanceAt = 0xA28E1;
inline constexpr uint32_t kPower11InstanceConstructAt = 0xA27DC;
inline constexpr uint32_t kPower11InstanceUpdateAt = 0xA29ED;
inline constexpr uint32_t kPower11InstanceAwaitMarkerAt = 0xA2952;
inline constexpr uint32_t kPower11InstanceAwaitAnimationEndAt = 0xA288A;
inline constexpr uint32_t kPower11InstanceDeletingDestructorAt = 0xA2930;
inline constexpr uint32_t kPower11HasTimedEffectAt = 0xA2910;

// 1 when the object carries the weakening effect.
uint8_t Power11HasTimedEffect(X86Context& c, uint32_t self, uint32_t object);

}  // namespace powers
