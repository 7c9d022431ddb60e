#pragma once
// Sound effects: timelines of the sound bank played on 32 voices under per-category limits.
// A started sound is known by its handle: 0x8000 | sequence << 8 | voice for a voice, a raw
// buffer-slot index for a sample started directly, -1 for none.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/core/packs.h"

namespace audio {

inline constexpr uint32_t kVoiceCount = 32;
inline constexpr uint32_t kSoundCategoryCount = 102;  // 0..101; 0 is never limited
inline constexpr uint32_t kVoiceHandleBit = 0x8000;

struct SoundVoice {
  // The embedded animation player with room for one track.
  uint32_t playerOwner;
  uint8_t trackCount;  // non-zero while busy
  uint8_t capacity;
  uint16_t playerFlags;
  uint32_t sound;
  uint32_t instance;
  float levels[4];
  float time;
  uint16_t trackFlags;
  uint16_t eventIndex;
  // The voice.
  uint32_t emitterLinks;  // LinkList head
  float position[3];
  uint16_t sequence;
  uint8_t followsListener;
  uint8_t unpausable;
  uint8_t held;
  uint8_t pad[3];
  float volume;
  float nearDistance;
  float farDistance;
  uint32_t soundPointer;
};
static_assert(sizeof(SoundVoice) == 80 && offsetof(SoundVoice, emitterLinks) == 40 &&
              offsetof(SoundVoice, sequence) == 56 && offsetof(SoundVoice, volume) == 64 &&
              offsetof(SoundVoice, soundPointer) == 76 && offsetof(SoundVoice, trackFlags) == 36);

GUEST_DATA(kSoundVoices, 0x435E08, kVoiceCount * sizeof(SoundVoice));

// Sound record fields the audio code reads.
inline constexpr uint32_t kSoundSampleListOffset = 52;
inline constexpr uint32_t kSoundEventListOffset = 56;
inline constexpr uint32_t kSoundCategoryOffset = 60;

GUEST_DATA(kSoundCategoryLimits, 0x4340B0, kSoundCategoryCount);
GUEST_UNLOCATED_GLOBAL(uint16_t, SoundSequenceCounter, 13, 0x921B0, uint16_t(0));
GUEST_UNLOCATED_GLOBAL(int32_t, CurrentSoundVoice, 13, 0x921B4, -1);
GUEST_UNLOCATED_GLOBAL(float, CurrentSoundVolume, 13, 0x921B8, 1.0f);
// The distances of the attenuation, standing in for the image's.
GUEST_STAND_IN_VALUE(float, kSoundNearDistance, 13, 0x921BC, 10.0f);
GUEST_STAND_IN_VALUE(float, kSoundFarDistance, 13, 0x921C0, 100.0f);
// Found in the image: the two floats PlaySound keeps in the voice it starts, the near distance in
// the voice's field +68 and the far one in +72.
GUEST_LOCATE(kSoundNearDistance, 0, guest::WordRead(0x6C5E6, 1).For(guest::kStored).IntoField(68).OfDistinct(1).Within(0.0, 1.0e6));
GUEST_LOCATE(kSoundFarDistance, 0, guest::WordRead(0x6C5E6, 1).For(guest::kStored).IntoField(72).OfDistinct(1).Within(0.0, 1.0e6));

int32_t PlaySound(X86Context& c, uint32_t sound, uint32_t emitter, float volume);
int32_t PlaySoundAt(X86Context& c, uint32_t sound, float x, float y, float z, float volume);
void StopSound(X86Context& c, int32_t handle);
void HoldSound(int32_t handle);
void MakeSoundUnpausable(int32_t handle);
void DestroySoundVoice(X86Context& c, uint32_t self);  // SoundVoice::~SoundVoice
// The start-up part that fills the per-category voice limits.
void FillSoundCategoryLimits();

}  // namespace audio

namespace audio {

// Level offsets per sound category 0..100, read by the animation player's sound events.
inline constexpr uint32_t kSoundCategoryLevelCount = 101;
GUEST_DATA(kSoundCategoryLevels, 0x433FE0, kSoundCategoryLevelCount * 2);
// The start-up part that fills them.
void FillSoundCategoryLevels();

}  // namespace audio

namespace audio {

// The extension of the sound records in a pack's directory (a stand-in for the image's).
// A sample's registration names its pack entry with the samples' own extension, so the
// records are found by that extension.
GUEST_STAND_IN_TEXT(kSoundRecordExtension, 13, 0x927F0, core::kSampleItemExtension);
// Found in the image: what StopSoundsOfPack hands FindPackEntryByExtension.
GUEST_LOCATE(kSoundRecordExtension, 0, guest::CallArgument(0x6CC3E, 0x52B70, 1, 1).Of(1));

void UpdateVoices(X86Context& c);
void StopAllVoices(X86Context& c);
void StopSoundsOfPack(X86Context& c, uint32_t pack);
uint32_t ConstructSoundVoice(X86Context& c, uint32_t self);  // SoundVoice::SoundVoice

}  // namespace audio
