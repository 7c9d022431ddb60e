#pragma once
// The sound bank's samples: a table of the registered wave items within a fixed budget of
// resident bytes, and the 48 buffer slots they play on.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/core/packs.h"

namespace audio {

inline constexpr uint32_t kSampleCapacity = 384;
inline constexpr uint32_t kSampleBudget = 0x210000;
inline constexpr uint32_t kSoundBufferSlotCount = 48;
inline constexpr uint8_t kXboxAdpcmTag = 0x69;

// The first 48 bytes of a wave item as registration leaves them.
struct SampleHeader {
  uint32_t index;      // +0  was "RIFF"
  float duration;      // +4  seconds
  uint32_t pad8;
  uint32_t dataSize;   // +12
  uint32_t rate;       // +16 copied from +24
  uint16_t formatTag;  // +20
  uint16_t channels;
  uint32_t fileRate;   // +24
  uint32_t bytesPerSecond;  // +28
  uint32_t pad32[3];
  uint32_t dataChunkSize;   // +44
};
static_assert(sizeof(SampleHeader) == 48 && offsetof(SampleHeader, rate) == 16 &&
              offsetof(SampleHeader, bytesPerSecond) == 28 && offsetof(SampleHeader, dataChunkSize) == 44);

struct SoundSample {
  uint32_t name;
  uint32_t header;
  uint32_t residentSize;
  int8_t level;
  uint8_t looping;
  uint16_t pad;
};
static_assert(sizeof(SoundSample) == 16);

struct SoundBufferSlot {
  uint16_t flags;  // kSlot* bits
  int16_t ownerVoice;
  int16_t ownerSequence;
  uint16_t pad;
  float volume;
};
static_assert(sizeof(SoundBufferSlot) == 12);
inline constexpr uint16_t kSlotHeld = 0x01;
inline constexpr uint16_t kSlotOverlayPaused = 0x02;
inline constexpr uint16_t kSlotPlaying = 0x04;
inline constexpr uint16_t kSlotUnpausable = 0x08;
inline constexpr uint16_t kSlotLooping = 0x10;

GUEST_UNLOCATED_DATA(kSoundSamples, 13, 0x90000, kSampleCapacity * sizeof(SoundSample));
GUEST_UNLOCATED_DATA(kSampleData, 13, 0x91800, kSampleCapacity * 4);
GUEST_UNLOCATED_GLOBAL(uint32_t, SampleCount, 13, 0x91E00, 0u);
GUEST_UNLOCATED_GLOBAL(uint32_t, SampleBytesHeld, 13, 0x91E04, 0u);
GUEST_UNLOCATED_GLOBAL(uint8_t, SampleDuplicateCheck, 13, 0x91E08, uint8_t(1));
GUEST_UNLOCATED_GLOBAL(uint8_t, SampleRemovalEnabled, 13, 0x91E09, uint8_t(0));
// A dot and the samples' extension.
struct SampleNameEnding {
  char text[sizeof(core::kSampleItemExtension) + 1];
};
constexpr SampleNameEnding MakeSampleNameEnding() {
  SampleNameEnding e{};
  e.text[0] = '.';
  for (size_t i = 0; i < sizeof(core::kSampleItemExtension); ++i) e.text[i + 1] = core::kSampleItemExtension[i];
  return e;
}
inline constexpr SampleNameEnding kSampleNameEnding = MakeSampleNameEnding();

// The name ending every registered sample takes, and the part of a name that makes it loop
// (stand-ins for the image's texts).
GUEST_STAND_IN_TEXT(kSampleExtension, 13, 0x91E10, kSampleNameEnding.text);
// Found in the image: the extension RegisterSample copies over the name's last four characters
// (memcpy, guest 0x162920, its second argument).
GUEST_LOCATE(kSampleExtension, 0, guest::CallArgument(0x6C318, 0x162920, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kSampleLoopMarker, 13, 0x91E18, "loop");
// Found in the image: the other address RegisterSample pushes, the part it looks for in the name.
GUEST_LOCATE(kSampleLoopMarker, 0, guest::PushedAddress(0x6C318, 1).OtherThan(guest::AddressOf(kSampleExtension)).Of(1));
GUEST_UNLOCATED_DATA(kSoundBufferSlots, 13, 0x91E20, kSoundBufferSlotCount * sizeof(SoundBufferSlot));
GUEST_UNLOCATED_DATA(kSoundBuffers, 13, 0x92060, kSoundBufferSlotCount * 4);
// The volume the options screens set (shared with the music) and its scale (a stand-in).
GUEST_GLOBAL(float, SoundVolumeSetting, 0x1DF47C);
GUEST_STAND_IN_VALUE(float, kSoundVolumeScale, 13, 0x92124, 1.0f);
// Found in the image: the one float SetSlotLevels multiplies the volume setting by, in the one
// routine PlaySampleBuffer calls that calls SetMixBins.
GUEST_LOCATE(kSoundVolumeScale, 0,
             guest::FloatRead(0x6CE7F, 1).For(guest::kMultiplied).By(guest::kByFixedWord).OfDistinct(1).Within(0.0, 100.0)
                 .ThroughCallThatCalls(0x191EE2, 1));
// Natural logarithm to base 10 and base 2, and the rate pitches are relative to.
GUEST_FIXED_VALUE(float, kLnToLog10, 13, 0x92128, 0.4342944819f, "1 / ln 10, a constant of arithmetic");
GUEST_FIXED_VALUE(float, kLnToLog2, 13, 0x9212C, 1.4426950409f, "1 / ln 2, a constant of arithmetic");
GUEST_FIXED_VALUE(float, kPitchBaseRate, 13, 0x92130, 48000.0f,
                  "the console's output rate, 48,000 frames a second, that a sample's rate is taken against");

int32_t RegisterSample(X86Context& c, uint32_t name, uint32_t header, uint32_t skip, uint32_t residentSize);
void RemoveSample(X86Context& c, uint32_t header);
uint32_t FindSample(X86Context& c, uint32_t name);
void RaiseSampleLevels(int32_t level);
int32_t SoundMemoryFree();
void SetSampleDuplicateCheck(uint32_t flag);
void SetSampleRemovalEnabled(uint32_t flag);
void SetSlotLevels(X86Context& c, uint32_t slot, float left, float right);

// Hundredths of a decibel for a linear gain (-4900 for exactly 0), limited to -10000..0.
int32_t SampleLevel(const X86Context& c, float gain);
// 1/4096 octave relative to 48 kHz, limited to -32767..8191.
int32_t SamplePitch(const X86Context& c, float pitchFactor, uint32_t rate);

}  // namespace audio

namespace audio {

// A sample started later: kept until its frame comes.
struct DelayedSample {
  uint32_t header;
  float position[3];
  float pitchFactor;
  float volume;       // already scaled by the voice's volume
  uint32_t dueFrame;  // 0 = free record
  int32_t ownerVoice;
  uint8_t hasPosition;
  uint8_t pad[3];
};
static_assert(sizeof(DelayedSample) == 36);
inline constexpr uint32_t kDelayedSampleCount = 32;

GUEST_DATA(kDelayedSamples, 0x436818, kDelayedSampleCount * sizeof(DelayedSample));
GUEST_UNLOCATED_GLOBAL(uint32_t, SampleStartSuppression, 13, 0x92700, 0u);
GUEST_UNLOCATED_GLOBAL(uint8_t, SamplesOverlayPaused, 13, 0x92704, uint8_t(0));
GUEST_UNLOCATED_GLOBAL(uint32_t, AudioFrameCounter, 13, 0x92708, 0u);
// Frames per second, and the factor from a delay in seconds to the frames subtracted from
// the counter (negative: the start lies ahead); both stand in for the image's values.
GUEST_STAND_IN_VALUE(float, kAudioFrameRate, 13, 0x9270C, 60.0f);
GUEST_STAND_IN_VALUE(float, kSampleDelayScale, 13, 0x92710, -60.0f);

void StereoGains(X86Context& c, uint32_t position, float nearDistance, float farDistance, float* left, float* right);
int32_t PlaySampleBuffer(X86Context& c, uint32_t header, uint32_t position, float pitchFactor, float volume,
                         float delay);
void StartDelayedSamples(X86Context& c);
void PauseForOverlay(X86Context& c);
void SuppressSampleStarts(X86Context& c, float seconds);

}  // namespace audio
