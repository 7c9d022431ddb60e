#pragma once
// Power 40 of hero 1: three animations in a row; sprites gather at the hero's hand while the
// second and third play, and a marker of the third strikes along the hero's facing.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"
#include "title/powers/power_cues.h"

namespace powers {

struct Power40Instance {
  PowerInstance base;        // +0
  int32_t firstLength;       // +48, frames of the first animation
  ParticleGroupRef group;    // +52, the sprites' particle group
  uint32_t strikeMarker;     // +108, the none word when there is none
  uint32_t animation;        // +112, the animation playing now
  uint8_t secondStarted;     // +116
  uint8_t thirdStarted;      // +117
  uint8_t struck;            // +118
  uint8_t pad119;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void Strike(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power40Instance) == 120 && offsetof(Power40Instance, group) == 52 &&
              offsetof(Power40Instance, strikeMarker) == 108 && offsetof(Power40Instance, animation) == 112 &&
              offsetof(Power40Instance, secondStarted) == 116 && offsetof(Power40Instance, struck) == 118);

struct Power40 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower40Vtable = 0x1BFC78;
inline constexpr uint32_t kPower40InstanceVtable = 0x1BFCAC;

inline constexpr uint32_t kPower40ConstructAt = 0xB805A;
inline constexpr uint32_t kPower40CreateInstanceAt = 0xB8851;
inline constexpr uint32_t kPower40InstanceConstructAt = 0xB8422;
inline constexpr uint32_t kPower40InstanceDeletingDestructorAt = 0xB84C5;
inline constexpr uint32_t kPower40InstanceUpdateAt = 0xB84E7;
inline constexpr uint32_t kPower40StrikeAt = 0xB809F;

}  // namespace powers
