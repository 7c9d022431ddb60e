#include "title/components/timed_held_sounds.h"

#include <cstddef>

#include "title/components/attach.h"
#include "title/components/sound_name_components.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/core/missing_items.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kSoundsOwnerDead = 0x800000;
constexpr uint32_t kSoundsFindMode = 1;
constexpr int32_t kSoundsNone = -1;

PositionalSoundComponent& TimedSoundOf(uint32_t self) { return memory::Ref<PositionalSoundComponent>(self); }
NamedSoundComponent& HeldSoundOf(uint32_t self) { return memory::Ref<NamedSoundComponent>(self); }

uint32_t SoundsOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
}

bool EndTimedSound(X86Context& c, uint32_t self) {
  DeleteComponent(c, self);
  return false;
}

}  // namespace

// Waiting (delay > 0), then playing (the handle kept, the duration counting down); a one-shot
// sound (hold byte 0) ends the component the moment it starts, leaving the sound to play on.
bool TimedSoundComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  if (TimedSoundOf(self).soundFlagB && (uint32_t(core::kGetStateMask(c, SoundsOwner(c, self))) & kSoundsOwnerDead)) {
    if (TimedSoundOf(self).sound != kSoundsNone) script::kStopSound(c, TimedSoundOf(self).sound);
    TimedSoundOf(self).sound = kSoundsNone;
    return EndTimedSound(c, self);
  }
  if (TimedSoundOf(self).sound == kSoundsNone) {
    if (TimedSoundOf(self).soundTicksA != 0) {
      TimedSoundOf(self).soundTicksA -= 1;
      return true;
    }
    const uint32_t item = core::FindExpectedSample(c, "components", TimedSoundOf(self).packName,
                                                   TimedSoundOf(self).soundName, kSoundsFindMode);
    int32_t handle;
    if (TimedSoundOf(self).hasPosition) {
      const math::Vec3f p = TimedSoundOf(self).position;
      handle = audio::kPlaySoundAtAt6C759(c, item, p.x, p.y, p.z, 1.0f);
    } else {
      handle = script::kPlaySound(c, item, SoundsOwner(c, self), 1.0f);
    }
    TimedSoundOf(self).sound = handle;
    if (handle == kSoundsNone) return EndTimedSound(c, self);
    if (TimedSoundOf(self).soundFlagA == 0) {
      TimedSoundOf(self).sound = kSoundsNone;
      return EndTimedSound(c, self);
    }
    script::kHoldSound(c, handle);
    return true;
  }
  if (TimedSoundOf(self).soundTicksB == 0) {
    script::kStopSound(c, TimedSoundOf(self).sound);
    TimedSoundOf(self).sound = kSoundsNone;
    return EndTimedSound(c, self);
  }
  TimedSoundOf(self).soundTicksB -= 1;
  return true;
}
GUEST_ROUTINE(0x2BB00, TimedSoundComponentUpdate, Thiscall);

// Starts the held sound whenever none is held and the loading display is not up. The byte
// +12 has one meaning, the one its constructor gives it: non-zero plays at the owner's
// position captured at construction (+84), 0 plays without a position.
bool HeldSoundComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  if (HeldSoundOf(self).sound != kSoundsNone || state::StreamingWaitCount != 0) return true;
  const uint32_t item = core::FindExpectedSample(c, "components", self + offsetof(NamedSoundComponent, packName),
                                                 self + offsetof(NamedSoundComponent, soundName), kSoundsFindMode);
  int32_t handle;
  if (HeldSoundOf(self).atOwner) {
    const math::Vec3f p = HeldSoundOf(self).position;
    handle = audio::kPlaySoundAtAt6C759(c, item, p.x, p.y, p.z, 1.0f);
  } else {
    handle = script::kPlaySound(c, item, 0, 1.0f);
  }
  HeldSoundOf(self).sound = handle;
  script::kHoldSound(c, handle);
  return true;
}
GUEST_ROUTINE(0x2BCDB, HeldSoundComponentUpdate, Thiscall);

// The newer instance hands its sound over, so that it can be deleted without stopping it.
bool HeldSoundComponentTakeOver(X86Context& c, uint32_t self, uint32_t other) {
  script::kStopSound(c, HeldSoundOf(self).sound);
  HeldSoundOf(self).sound = HeldSoundOf(other).sound;
  HeldSoundOf(other).sound = kSoundsNone;
  return false;
}
GUEST_ROUTINE(0x2BD53, HeldSoundComponentTakeOver, Thiscall);

}  // namespace components
