/*
 * Plays sound effects on a fixed table of voices, each an embedded animation player plus its
 * placement and volume. A start takes a free voice, pushes the sound onto its player and returns a
 * handle holding the voice index and a sequence number, which later calls decode to find the voice
 * again. A non-zero track count marks a voice as busy, so ending a sound means clearing that
 * count. The periodic update ends finished voices, moves the others to their emitter or the
 * listener, runs their players and then sets the levels of the buffer slots they own. Category
 * limits must be filled in before sounds start.
 */
#include "title/audio/voices.h"

#include "host/runtime/fpu.h"
#include "title/audio/entries.h"
#include "title/audio/samples.h"
#include "title/core/model_drawing.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"

namespace audio {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr Entry<0x191986, Stdcall, uint32_t(uint32_t buffer)> kVoiceStopBuffer;

// An event whose first word holds this time closes the event list.
constexpr uint32_t kEventEndTime = 0x7FFFFFFF;
constexpr uint32_t kEventSize = 28;
constexpr uint16_t kPlayerReachedEnd = 0x80;
// A link node's value word: the object the relation stands for.
constexpr uint32_t kLinkNodeValueOffset = 12;

// The emitter's list of the handles that refer to it.
constexpr uint32_t kEmitterHandleListOffset = 32;
constexpr uint32_t kEmitterPositionSlot = 1;

Ptr<SoundVoice> VoiceAt(uint32_t i) { return kSoundVoices + i * sizeof(SoundVoice); }
Ptr<SoundBufferSlot> SlotAt(uint32_t i) { return kSoundBufferSlots + i * sizeof(SoundBufferSlot); }
// Rebuilds the handle StartSound returned for the sound now on the voice: voice 31 with sequence 1
// gives 0x8000 | 0x100 | 0x1F = 0x811F.
int32_t HandleOf(uint32_t i) { return int32_t(kVoiceHandleBit | uint32_t(VoiceAt(i)->sequence) << 8 | i); }

// Calls the emitter's own method through the table its first word points at, entry 1 being at byte
// 4. The result is the address of three floats, which the callers copy.
uint32_t EmitterPosition(X86Context& c, uint32_t emitter) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(
      c, memory::Load32(memory::Load32(emitter) + 4 * kEmitterPositionSlot), emitter);
}

// Steps 1 to 5 and 7 to 10 of a start; `place` sets the position (step 6).
template <class Place>
int32_t StartSound(X86Context& c, uint32_t sound, float volume, Place place) {
  if (!sound) return -1;
  uint8_t stored = memory::Load8(sound + kSoundCategoryOffset);
  // Category bytes above 101 lie outside the limit table and fold to 0, so they start without a
  // limit.
  uint8_t category = stored > 101 ? 0 : stored;
  int32_t count = 0, chosen = -1;
  // The scan has no early exit on a free voice: it must count all busy voices of the category, and
  // the last free index seen wins, so voices are taken from 31 downwards.
  for (uint32_t i = 0; i < kVoiceCount; ++i) {
    Ptr<SoundVoice> v = VoiceAt(i);
    if (v->trackCount) {
      if (memory::Load8(v->soundPointer + kSoundCategoryOffset) != category) continue;
      ++count;
      // The limit is signed and is tested only after a busy voice has been counted. A limit of 4
      // refuses the fifth sound, while 0 or -5 still admits one, since 1 >= -5 fails only the
      // second start.
      if (category != 0 && count >= int8_t(memory::Load8(kSoundCategoryLimits + category))) return -1;
    } else {
      chosen = int32_t(i);
    }
  }
  if (chosen < 0) return -1;
  uint32_t voice = VoiceAt(uint32_t(chosen));
  Ptr<SoundVoice> v = voice;
  // UpdateVoices ends a voice whose reached-end bit is set, so the flags start from zero for the
  // new sound.
  v->playerFlags = 0;
  animation::kAnimationPlayerPush(c, voice, sound, 4, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
  // Placement runs only once a voice is certain, so a refused start leaves every emitter link
  // alone.
  place(voice);
  // A sound started while an overlay is up keeps running under it; one started before is paused.
  v->unpausable = uint8_t(core::kGetOverlayState(c));
  uint16_t sequence = SoundSequenceCounter.Get();
  v->sequence = sequence;
  // Seven bits keep the sequence in bits 8 to 14, below the voice bit: 127 is followed by 0.
  SoundSequenceCounter = uint16_t((sequence + 1) & 0x7F);
  v->volume = volume;
  v->nearDistance = kSoundNearDistance();
  v->farDistance = kSoundFarDistance();
  // A hold left by the voice's previous sound would keep UpdateVoices from ending this one.
  v->held = 0;
  v->soundPointer = sound;
  return int32_t(kVoiceHandleBit | uint32_t(sequence) << 8 | uint32_t(chosen));
}

}  // namespace

// With an emitter, the old link is released before the new one is made, and the position is copied
// at once so that it is valid before the first update. Without one, the voice is only marked as
// following the listener, and UpdateVoices fills in the position.
int32_t PlaySound(X86Context& c, uint32_t sound, uint32_t emitter, float volume) {
  return StartSound(c, sound, volume, [&](uint32_t voice) {
    Ptr<SoundVoice> v = voice;
    if (emitter) {
      math::kReleaseLinks(c, voice + offsetof(SoundVoice, emitterLinks));
      // The voice's node names the emitter, as a handle's does.
      core::kLinkPair(c, voice + offsetof(SoundVoice, emitterLinks), emitter + kEmitterHandleListOffset, emitter);
      uint32_t at = EmitterPosition(c, emitter);
      for (int k = 0; k < 3; ++k) v->position[k] = memory::LoadF32(at + 4 * k);
      v->followsListener = 0;
    } else {
      v->followsListener = 1;
    }
  });
}
GUEST_ROUTINE(0x6C5E6, PlaySound, guest::Cdecl);

// The old emitter link has to go, because UpdateVoices would otherwise overwrite the fixed
// position with that emitter's.
int32_t PlaySoundAt(X86Context& c, uint32_t sound, float x, float y, float z, float volume) {
  return StartSound(c, sound, volume, [&](uint32_t voice) {
    Ptr<SoundVoice> v = voice;
    math::kReleaseLinks(c, voice + offsetof(SoundVoice, emitterLinks));
    v->position[0] = x;
    v->position[1] = y;
    v->position[2] = z;
    v->followsListener = 0;
  });
}
GUEST_ROUTINE(0x6C759, PlaySoundAt, guest::Cdecl);

void StopSound(X86Context& c, int32_t handle) {
  // -1 has the voice bit set, so it must be turned away before the handle is decoded.
  if (handle == -1) return;
  uint32_t h = uint32_t(handle);
  if (!(h & kVoiceHandleBit)) {
    // Handles are not range-checked by the title; a slot outside the table is ignored here.
    if (h >= kSoundBufferSlotCount) return;
    SlotAt(h)->flags = 0;
    kVoiceStopBuffer(c, memory::Load32(kSoundBuffers + 4 * h));
    return;
  }
  uint32_t index = h & 0xFF;
  // The mask drops the voice bit: 0x811F >> 8 is 0x81, which leaves sequence 1.
  int16_t sequence = int16_t((h >> 8) & 0x7F);
  // The voice is freed only if it still plays the sound the handle was made for. The slot scan
  // below runs either way, so an old handle stops its own leftover samples and not the voice's
  // newer sound.
  if (index < kVoiceCount && VoiceAt(index)->sequence == uint16_t(sequence)) VoiceAt(index)->trackCount = 0;
  for (uint32_t s = 0; s < kSoundBufferSlotCount; ++s) {
    Ptr<SoundBufferSlot> slot = SlotAt(s);
    if ((slot->flags & kSlotPlaying) && slot->ownerVoice == int16_t(index) && slot->ownerSequence == sequence)
      StopSound(c, int32_t(s));
  }
}
GUEST_ROUTINE(0x6C560, StopSound, guest::Cdecl);

void HoldSound(int32_t handle) {
  if (handle == -1) return;
  uint32_t h = uint32_t(handle);
  if (h & kVoiceHandleBit) {
    uint32_t index = h & 0xFF;
    if (index >= kVoiceCount) return;
    Ptr<SoundVoice> v = VoiceAt(index);
    // While held is set, UpdateVoices skips its end tests, so the voice stays busy until it is
    // stopped by handle.
    v->held = 1;
    v->levels[0] = 1.0f;
    v->levels[1] = 0.0f;
    v->levels[2] = 1.0f;
    v->levels[3] = 0.0f;
    // Clears bit 0 and sets bit 2, leaving the others: 0x3 becomes 0x6.
    v->trackFlags = uint16_t((v->trackFlags & ~1u) | 4u);
  } else if (h < kSoundBufferSlotCount) {
    SlotAt(h)->flags = uint16_t(SlotAt(h)->flags | kSlotHeld);
  }
}
GUEST_ROUTINE(0x6B03D, HoldSound, guest::Cdecl);

void MakeSoundUnpausable(int32_t handle) {
  uint32_t h = uint32_t(handle);
  // Only voices carry the unpausable mark, so raw slot handles are ignored.
  if (handle == -1 || !(h & kVoiceHandleBit) || (h & 0xFF) >= kVoiceCount) return;
  VoiceAt(h & 0xFF)->unpausable = 1;
}
GUEST_ROUTINE(dispatch::TitleEntry(13, 0x904), MakeSoundUnpausable, guest::Cdecl);

void DestroySoundVoice(X86Context& c, uint32_t self) {
  math::kReleaseLinks(c, self + offsetof(SoundVoice, emitterLinks));
  animation::kAnimationPlayerReset(c, self);
}
GUEST_ROUTINE(0x6B4A7, DestroySoundVoice, guest::Thiscall);

// Entries 0 and 101 are not written. Category 0 is never compared with its entry; -5 is stored as
// a byte and StartSound reads it back as signed.
void FillSoundCategoryLimits() {
  struct Range { uint8_t first, last; int8_t limit; };
  static constexpr Range kLimits[] = {
      {1, 7, 4},   {8, 8, 5},   {9, 17, 4},  {18, 20, 10}, {21, 76, 4}, {77, 78, 3}, {79, 79, 6},
      {80, 80, 5}, {81, 90, 4}, {91, 91, -5}, {92, 95, 4}, {96, 96, 5}, {97, 97, 4}, {98, 98, 3},
      {99, 100, 4}};
  for (const Range& r : kLimits)
    for (uint32_t k = r.first; k <= r.last; ++k) memory::Store8(kSoundCategoryLimits + k, uint8_t(r.limit));
}

}  // namespace audio

namespace audio {

void FillSoundCategoryLevels() {
  struct Level { uint8_t category; int16_t level; };
  static constexpr Level kLevels[] = {
      {0, 0},    {1, -79},  {2, -74},  {3, -69},  {4, -72},  {5, -62},  {6, -75},  {7, -74},  {8, -80},
      {9, -79},  {10, -74}, {11, -76}, {12, -74}, {13, -71}, {14, -66}, {15, -69}, {16, -75}, {17, -77},
      {18, -41}, {19, -53}, {20, -5},  {21, 12},  {22, 14},  {23, -64}, {24, -23}, {25, -13}, {26, 0},
      {27, -74}, {28, -74}, {29, 107}, {30, -33}, {36, -21}, {37, -54}, {38, -63}, {39, -24}, {41, -74},
      {42, -26}, {43, -72}, {44, -25}, {45, -70}, {46, -73}, {47, -14}, {48, -43}, {49, -75}, {50, 37},
      {52, 96},  {53, 97},  {54, 108}, {55, 140}, {56, 82},  {57, 193}, {58, 108}, {59, 101}, {60, 166},
      {61, 103}, {62, 139}, {63, 117}, {64, 27},  {69, -47}, {71, 71},  {72, 21},  {73, 89},  {76, -3},
      {77, 19},  {78, -25}, {79, -30}, {80, -54}, {81, -70}, {82, 98},  {83, 92},  {84, -43}, {85, -35},
      {86, -24}, {87, 3},   {88, 11},  {89, -15}, {90, 12},  {91, 17},  {92, -36}, {93, -40}, {94, -39},
      {95, -52}, {96, -33}, {97, -68}, {98, -17}, {99, -30}, {100, -4}};
  // The default goes in first, since the listed levels then overwrite it; category 31, which is
  // not listed, keeps 4.
  for (uint32_t k = 0; k < kSoundCategoryLevelCount; ++k) memory::Store16(kSoundCategoryLevels + 2 * k, 4);
  for (const Level& l : kLevels) memory::Store16(kSoundCategoryLevels + 2 * l.category, uint16_t(l.level));
}

}  // namespace audio

namespace audio {

void UpdateVoices(X86Context& c) {
  int32_t overlay = core::kGetOverlayState(c);
  for (uint32_t i = 0; i < kVoiceCount; ++i) {
    uint32_t voice = VoiceAt(i);
    Ptr<SoundVoice> v = voice;
    if (!v->trackCount) continue;
    if (!v->held) {
      // The null list is tested before the event is read. Otherwise the sound is over when the
      // current event is the closing one or the player has flagged its end.
      uint32_t events = memory::Load32(v->sound + kSoundEventListOffset);
      bool ended = events == 0 || memory::Load32(events + kEventSize * v->eventIndex) == kEventEndTime ||
                   (v->playerFlags & kPlayerReachedEnd);
      if (ended) {
        v->trackCount = 0;
        // Looping samples end with the voice; one-shot samples are left to finish.
        for (uint32_t s = 0; s < kSoundBufferSlotCount; ++s) {
          Ptr<SoundBufferSlot> slot = SlotAt(s);
          if ((slot->flags & (kSlotPlaying | kSlotLooping)) == (kSlotPlaying | kSlotLooping) &&
              slot->ownerVoice == int16_t(i) && slot->ownerSequence == int16_t(v->sequence))
            StopSound(c, int32_t(s));
        }
        continue;
      }
    }
    // This comes after the end test, so a paused voice can still be ended, but its position,
    // player and slot levels stay as they were.
    if (overlay != 0 && !v->unpausable) continue;
    // If the link has been emptied, the voice keeps the last position it was given.
    if (uint32_t node = v->emitterLinks) {
      uint32_t at = EmitterPosition(c, memory::Load32(node + kLinkNodeValueOffset));
      for (uint32_t k = 0; k < 3; ++k) v->position[k] = memory::LoadF32(at + 4 * k);
    }
    if (v->followsListener)
      for (uint32_t k = 0; k < 3; ++k) v->position[k] = memory::LoadF32(core::kCameraPosition + 4 * k);
    // Published before the player runs, so that code reached from it can tell which voice and
    // volume apply.
    CurrentSoundVoice = int32_t(i);
    CurrentSoundVolume = v->volume;
    uint32_t position = voice + offsetof(SoundVoice, position);
    animation::kAnimationPlayerUpdateAtNormalSpeed(c, voice, position, 0, 0);
    for (uint32_t s = 0; s < kSoundBufferSlotCount; ++s) {
      if (SlotAt(s)->ownerVoice != int16_t(i)) continue;
      float left = 0.0f, right = 0.0f;
      StereoGains(c, position, v->nearDistance, v->farDistance, &left, &right);
      double volume = SlotAt(s)->volume;
      SetSlotLevels(c, s, float(fpu::Round(c, double(left) * volume)), float(fpu::Round(c, double(right) * volume)));
    }
  }
  // Outside the loop no voice is current, so both globals go back to their neutral values.
  CurrentSoundVoice = -1;
  CurrentSoundVolume = 1.0f;
}
GUEST_ROUTINE(kUpdateVoicesAt, UpdateVoices, guest::Cdecl);

void StopAllVoices(X86Context& c) {
  for (uint32_t i = 0; i < kVoiceCount; ++i)
    if (VoiceAt(i)->trackCount) StopSound(c, HandleOf(i));
  // Ending a voice clears its track count but leaves its emitter link, so the links are released
  // for idle voices too.
  for (uint32_t i = 0; i < kVoiceCount; ++i)
    math::kReleaseLinks(c, VoiceAt(i).address + offsetof(SoundVoice, emitterLinks));
}
GUEST_ROUTINE(kStopAllVoicesAt, StopAllVoices, guest::Cdecl);

// Asks for the pack's matching entries by rising number until the lookup returns 0. The word at +4
// of an entry is the record address, which is compared with the one each busy voice kept at its
// start.
void StopSoundsOfPack(X86Context& c, uint32_t pack) {
  for (uint32_t n = 0;; ++n) {
    uint32_t entry = core::kFindPackEntryByExtension(c, pack, kSoundRecordExtension, n);
    if (!entry) return;
    uint32_t data = memory::Load32(entry + 4);
    for (uint32_t i = 0; i < kVoiceCount; ++i)
      if (VoiceAt(i)->trackCount && VoiceAt(i)->soundPointer == data) StopSound(c, HandleOf(i));
  }
}
GUEST_ROUTINE(0x6CC3E, StopSoundsOfPack, guest::Cdecl);

uint32_t ConstructSoundVoice(X86Context& c, uint32_t self) {
  animation::kAnimationPlayerConstruct(c, self);
  Ptr<SoundVoice> v = self;
  // Set without a release, since the memory holds no valid link yet. Apart from position, the
  // voice's other own fields are left for StartSound to fill.
  v->emitterLinks = 0;
  for (float& p : v->position) p = 0.0f;
  return self;
}
GUEST_ROUTINE(kConstructSoundVoiceAt, ConstructSoundVoice, guest::Thiscall);

}  // namespace audio
