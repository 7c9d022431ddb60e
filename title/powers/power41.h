#pragma once
// Power 41 of hero 1: a two-stage strike on the first target found. A cue marks the target, a
// first marker of the animation attaches a lasting damage component to it, a second one deals
// the blow and pushes it away; the hero fades in and glows meanwhile.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"
#include "title/powers/power_cues.h"

namespace powers {

struct Power41Instance {
  PowerInstance base;   // +0; +36 the end time
  uint32_t target;      // +48 ObjectHandle
  PowerCue cue;         // +52, marks the target
  uint32_t animation;   // +100
  uint32_t attachMarker;  // +104, 0 once handled
  uint32_t hitMarker;     // +108, 0 once handled

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void QueueOwnerGlow(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power41Instance) == 112 && offsetof(Power41Instance, cue) == 52 &&
              offsetof(Power41Instance, animation) == 100 && offsetof(Power41Instance, hitMarker) == 108);

struct Power41 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

// PowerCue::PowerCue, the default constructor: the cue's table and an empty handle; the other
// fields keep what they held.
uint32_t PowerCueConstructDefault(X86Context& c, uint32_t self);

inline constexpr uint32_t kPower41Vtable = 0x1BFE34;
inline constexpr uint32_t kPower41InstanceVtable = 0x1BFE94;

inline constexpr uint32_t kPower41ConstructAt = 0xB8C62;
inline constexpr uint32_t kPower41CreateInstanceAt = 0xB940D;
inline constexpr uint32_t kPowerCueConstructDefaultAt = 0xB8D03;
inline constexpr uint32_t kPower41InstanceConstructAt = 0xB8D1A;
inline constexpr uint32_t kPower41InstanceUpdateAt = 0xB8F47;
inline constexpr uint32_t kPower41QueueOwnerGlowAt = 0xB8CA1;
inline constexpr uint32_t kPower41InstanceDestructAt = 0xB8EEE;
inline constexpr uint32_t kPower41InstanceDeletingDestructorAt = 0xB943C;

}  // namespace powers
