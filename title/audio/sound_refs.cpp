/*
 * Resolves a sound from a pack name and an item name and starts it, either handing the handle to
 * the caller or keeping it in a SoundRef inside guest memory. A SoundRef stores just the two names
 * when it is built; the pack is searched when Play runs. The stored handle then decides what
 * happens: -1 lets Play start a sound and makes Stop return, and another value does the reverse.
 */
#include "title/audio/sound_refs.h"

#include <string>

#include "title/audio/entries.h"
#include "title/core/missing_items.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace audio {
namespace {

using guest::Cdecl;

// The names are copied cut to the record's 31 characters, so a long name cannot spill into
// the rest of the owner.
void CopyName(uint32_t to, uint32_t from) {
  std::string name = memory::ReadGuestCString(from, 31);
  for (size_t i = 0; i < name.size(); ++i) memory::Store8(to + uint32_t(i), uint8_t(name[i]));
  // The terminator lands at offset 31 at the latest, the last byte of the 32-byte field.
  memory::Store8(to + uint32_t(name.size()), 0);
}

// A sound named by its pack and item: one the pack does not hold plays as silence, and is named.
uint32_t FindSoundItem(X86Context& c, uint32_t packName, uint32_t soundName) {
  return core::FindExpectedPackItem(c, "sounds", "sample", packName, soundName);
}

}  // namespace

uint32_t SoundRef::Construct(X86Context&, uint32_t self, uint32_t packName, uint32_t soundName) {
  memory::Store32(self + offsetof(SoundRef, handle), uint32_t(-1));
  CopyName(self + offsetof(SoundRef, packName), packName);
  CopyName(self + offsetof(SoundRef, soundName), soundName);
  return self;
}
GUEST_ROUTINE(0x6B45E, SoundRef::Construct, guest::Thiscall);

void SoundRef::Play(X86Context& c, uint32_t self, uint32_t emitter) {
  Ptr<SoundRef> r = self;
  if (r->handle != -1) return;
  uint32_t sound = FindSoundItem(c, self + offsetof(SoundRef, packName), self + offsetof(SoundRef, soundName));
  int32_t handle = script::kPlaySound(c, sound, emitter, 1.0f);
  // If the start returns -1, the reference still counts as not playing, so the next Play searches
  // the pack and tries again.
  r->handle = handle;
  script::kHoldSound(c, handle);
}
GUEST_ROUTINE(0x6CBEE, SoundRef::Play, guest::Thiscall);

void SoundRef::Stop(X86Context& c, uint32_t self) {
  Ptr<SoundRef> r = self;
  if (r->handle == -1) return;
  script::kStopSound(c, r->handle);
  // Without this reset a second Stop would stop the same handle again, and Play would refuse to
  // restart.
  r->handle = -1;
}
GUEST_ROUTINE(0x6CC26, SoundRef::Stop, guest::Thiscall);

void SoundRef::StopForwarded(X86Context& c, uint32_t self) { Stop(c, self); }
GUEST_ROUTINE(dispatch::TitleEntry(13, 0x905), SoundRef::StopForwarded, guest::Thiscall);

int32_t PlaySoundByName(X86Context& c, uint32_t packName, uint32_t soundName, uint32_t emitter, float volume) {
  return script::kPlaySound(c, FindSoundItem(c, packName, soundName), emitter, volume);
}
GUEST_ROUTINE(0x6CBC6, PlaySoundByName, guest::Cdecl);

int32_t PlaySoundByNameAt(X86Context& c, uint32_t packName, uint32_t soundName, float x, float y, float z,
                          float volume) {
  return kPlaySoundAtAt6C759(c, FindSoundItem(c, packName, soundName), x, y, z, volume);
}
GUEST_ROUTINE(0x6CB92, PlaySoundByNameAt, guest::Cdecl);

}  // namespace audio
