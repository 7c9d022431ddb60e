#pragma once
// Power 51 of hero 6: one animation and two sounds, and a timed component on the hero built
// from the power's per-level duration and value; the power holds the hero's movement for as
// many updates as the animation has frames.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power51Instance {
  PowerInstance base;  // +0
  int32_t updates;     // +48
  int32_t frames;      // +52, -1 when the animation was not found

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
};
static_assert(sizeof(Power51Instance) == 56 && offsetof(Power51Instance, frames) == 52);

struct Power51 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower51Vtable = 0x1BFBF0;
inline constexpr uint32_t kPower51InstanceVtable = 0x1BFC34;
inline constexpr uint32_t kPower51Descriptor = 0x422130;

inline constexpr uint32_t kPower51ConstructAt = 0xB7E79;
inline constexpr uint32_t kPower51CreateInstanceAt = 0xB802B;
inline constexpr uint32_t kPower51InstanceConstructAt = 0xB7ED7;
inline constexpr uint32_t kPower51InstanceDeletingDestructorAt = 0xB8009;
inline constexpr uint32_t kPower51InstanceUpdateAt = 0xB7EC0;

}  // namespace powers
