#include "title/components/timed_held_sounds.h"

#include <cstddef>

#include "title/components/attach.h"
#include "title/components/sound_name_components.h"
#include "title/state/session.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0xCE880, Cdecl, uint32_t(uint32_t handle)> kSoundsHandleGet;
constexpr Entry<0x5A26A, Thiscall, uint64_t(uint32_t self)> kSoundsGetStateMask;
constexpr Entry<0x53968, Cdecl, uint32_t(uint32_t pack, uint32_t item, uint32_t mode)> kSoundsFindPackItem;
constexpr Entry<0x6C5E6, Cdecl, int32_t(uint32_t sound, uint32_t emitter, float volume)> kSoundsPlaySound;
constexpr Entry<0x6C759, Cdecl, int32_t(uint32_t sound, float x, float y, float z, float volume)> kSoundsPlaySoundAt;
constexpr Entry<0x6B03D, Cdecl, void(int32_t handle)> kSoundsHoldSound;
constexpr Entry<0x6C560, Cdecl, void(int32_t handle)> kSoundsStopSound;

constexpr uint32_t kSoundsOwnerDead = 0x800000;
constexpr uint32_t kSoundsFindMode = 1;
constexpr int32_t kSoundsNone = -1;

PositionalSoundComponent& TimedSoundOf(uint32_t self) { return memory::Ref<PositionalSoundComponent>(self); }
NamedSoundComponent& HeldSoundOf(uint32_t self) { return memory::Ref<NamedSoundComponent>(self); }

uint32_t SoundsOwner(X86Context& c, uint32_t self) {
  return kSoundsHandleGet(c, self + offsetof(RegisteredObject, owner));
}

bool EndTimedSound(X86Context& c, uint32_t self) {
  DeleteComponent(c, self);
  return false;
}

}  // namespace

// Waiting (delay > 0), then playing (the handle kept, the duration counting down); a one-shot
// sound (hold byte 0) ends the component the moment it starts, leaving the sound to play on.
bool TimedSoundComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  if (TimedSoundOf(self).soundFlagB && (uint32_t(kSoundsGetStateMask(c, SoundsOwner(c, self))) & kSoundsOwnerDead)) {
    if (TimedSoundOf(self).sound != kSoundsNone) kSoundsStopSound(c, TimedSoundOf(self).sound);
    TimedSoundOf(self).sound = kSoundsNone;
    return EndTimedSound(c, self);
  }
  if (TimedSoundOf(self).sound == kSoundsNone) {
    if (TimedSoundOf(self).soundTicksA != 0) {
      TimedSoundOf(self).soundTicksA -= 1;
      return true;
    }
    const uint32_t item = kSoundsFindPackItem(c, TimedSoundOf(self).packName, TimedSoundOf(self).soundName, kSoundsFindMode);
    int32_t handle;
    if (TimedSoundOf(self).hasPosition) {
      const math::Vec3f p = TimedSoundOf(self).position;
      handle = kSoundsPlaySoundAt(c, item, p.x, p.y, p.z, 1.0f);
    } else {
      handle = kSoundsPlaySound(c, item, SoundsOwner(c, self), 1.0f);
    }
    TimedSoundOf(self).sound = handle;
    if (handle == kSoundsNone) return EndTimedSound(c, self);
    if (TimedSoundOf(self).soundFlagA == 0) {
      TimedSoundOf(self).sound = kSoundsNone;
      return EndTimedSound(c, self);
    }
    kSoundsHoldSound(c, handle);
    return true;
  }
  if (TimedSoundOf(self).soundTicksB == 0) {
    kSoundsStopSound(c, TimedSoundOf(self).sound);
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
  const uint32_t item = kSoundsFindPackItem(c, self + offsetof(NamedSoundComponent, packName),
                                            self + offsetof(NamedSoundComponent, soundName), kSoundsFindMode);
  int32_t handle;
  if (HeldSoundOf(self).atOwner) {
    const math::Vec3f p = HeldSoundOf(self).position;
    handle = kSoundsPlaySoundAt(c, item, p.x, p.y, p.z, 1.0f);
  } else {
    handle = kSoundsPlaySound(c, item, 0, 1.0f);
  }
  HeldSoundOf(self).sound = handle;
  kSoundsHoldSound(c, handle);
  return true;
}
GUEST_ROUTINE(0x2BCDB, HeldSoundComponentUpdate, Thiscall);

// The newer instance hands its sound over, so that it can be deleted without stopping it.
bool HeldSoundComponentTakeOver(X86Context& c, uint32_t self, uint32_t other) {
  kSoundsStopSound(c, HeldSoundOf(self).sound);
  HeldSoundOf(self).sound = HeldSoundOf(other).sound;
  HeldSoundOf(other).sound = kSoundsNone;
  return false;
}
GUEST_ROUTINE(0x2BD53, HeldSoundComponentTakeOver, Thiscall);

}  // namespace components
