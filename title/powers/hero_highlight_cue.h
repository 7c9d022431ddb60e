#pragma once
// Short-lived components: the highlight cue a hero character carries for 60 updates, its
// levels climbing each update, and the trigger that starts the redefine effect on a target a
// few steps after a power touched it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_cues.h"

namespace powers {

struct HeroHighlightCue {
  uint32_t vtable;
  uint32_t registryLinks;
  uint32_t owner;     // +8 ObjectHandle, the hero character
  int32_t ticks;      // +12
  int32_t duration;   // +16
  float colour[3];    // +20 lowest byte first
  uint32_t spare[6];  // +32, cleared and not read
  PowerCue cue;       // +56

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t unused);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(HeroHighlightCue) == 104 && offsetof(HeroHighlightCue, colour) == 20 &&
              offsetof(HeroHighlightCue, cue) == 56);

inline constexpr uint32_t kHeroHighlightCueVtable = 0x1BDAC4;
inline constexpr uint32_t kHeroHighlightCueTypeId = 0x1E3AC0;

uint8_t AttachHeroHighlightCue(X86Context& c, uint32_t hero);

struct DelayedEffectTrigger {
  uint32_t vtable;
  uint32_t registryLinks;
  uint32_t owner;    // +8 ObjectHandle
  uint32_t target;   // +12 the same object, as a pointer
  int32_t steps;     // +16
  int32_t delay;     // +20
  int32_t endStep;   // +24 delay + length
  float value;       // +28

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t target, int32_t delay, int32_t length,
                            float value);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t unused);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(DelayedEffectTrigger) == 32 && offsetof(DelayedEffectTrigger, value) == 28);

inline constexpr uint32_t kDelayedEffectTriggerVtable = 0x1BD82C;

uint8_t AttachDelayedEffectTrigger(X86Context& c, uint32_t target, int32_t delay, int32_t length, float value);

}  // namespace powers
