#pragma once
// The kit's sound system over the title's DirectSound library: each track plays through a
// looping buffer of about 600 ms in kit memory that starts once its prefill is written,
// keeps its write position a guard behind the play cursor and covers an underrun with
// silence. Also the entry that loads or releases the kit's parts of the image's code.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace video {

// The output's state in its track record, from +124.
struct SoundOutputState {
  uint32_t buffer;
  uint32_t memory;
  uint32_t bufferBytes;
  uint32_t chunk;
  uint32_t rate;
  uint32_t bits;
  uint32_t channels;
  uint32_t level;
  uint32_t factor;
  uint32_t playing;
  uint32_t paused;
  uint32_t writePosition;
  uint32_t grant;
  uint32_t prefill;
  uint32_t writeCursor;
  uint32_t playCursor;
  uint32_t underrunLimit;
  uint32_t cursorTime;
  uint32_t gapLimit;
  uint32_t lockBytes1;
  uint32_t lockAddress1;
  uint32_t lockBytes2;
  uint32_t lockAddress2;
  uint32_t mixBinCount;
  uint32_t levelBinCount;
  uint32_t mixBins[8];
  uint32_t levelBins[8];
  int32_t binVolumes[8];
};
static_assert(sizeof(SoundOutputState) == 196 && offsetof(SoundOutputState, playing) == 36 &&
              offsetof(SoundOutputState, lockAddress2) == 88 && offsetof(SoundOutputState, binVolumes) == 164);
inline constexpr uint32_t kTrackOutputOffset = 124;

GUEST_UNLOCATED_GLOBAL(uint32_t, SoundDevice, 31, 0x5A000, 0xFFFFFFFFu);
GUEST_UNLOCATED_GLOBAL(uint32_t, OwnSoundDevice, 31, 0x5A004, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, SoundDeviceCreate, 31, 0x5A008, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, SoundDeviceUsers, 31, 0x5A00C, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, OpenOutputCount, 31, 0x5A010, 0);

GUEST_IMAGE_VALUE(float, kOutputVolumeK1, 0x1B99C0);
GUEST_IMAGE_VALUE(float, kOutputVolumeK2, 0x1CD870);
GUEST_IMAGE_DATA(CodeSectionPrefix, 0x1CB624, 5);
GUEST_IMAGE_DATA(CodeSectionNames, 0x4ACF70, 64);
GUEST_IMAGE_DATA(CodeSectionShortSuffix, 0x1CD8C0, 2);
GUEST_IMAGE_DATA(CodeSectionLongSuffix, 0x1CD8C4, 3);

inline constexpr guest::EntryAddress<0x192BB5, guest::Stdcall, uint32_t(uint32_t guid, uint32_t device, uint32_t outer)>
    kDirectSoundCreateAt;
inline constexpr int32_t kSilentVolume = -10000;

uint32_t DirectSoundAttach(X86Context& c, uint32_t device);
uint32_t DirectSoundTrackOpen(X86Context& c, uint32_t track, uint32_t rate, uint32_t bits, uint32_t channels,
                              uint32_t flags, uint32_t movie);
uint32_t OutputCanTakeData(X86Context& c, uint32_t track);
uint32_t OutputBeginWrite(X86Context& c, uint32_t track, uint32_t destinationOut, uint32_t bytesOut);
uint32_t OutputEndWrite(X86Context& c, uint32_t track, uint32_t bytes);
uint32_t SetOutputVolume(X86Context& c, uint32_t track, int32_t level);
uint32_t StoreOutputFactor(X86Context& c, uint32_t track, int32_t value);
uint32_t PauseOutput(X86Context& c, uint32_t track, uint32_t flag);
uint32_t StartStopOutput(X86Context& c, uint32_t track, uint32_t flag);
uint32_t CloseOutput(X86Context& c, uint32_t track);
uint32_t SetOutputMixBins(X86Context& c, uint32_t track, uint32_t bins, uint32_t count);
uint32_t SetOutputMixBinLevels(X86Context& c, uint32_t track, uint32_t bins, uint32_t levels, uint32_t count);
uint32_t VideoKitLoadCodeSection(X86Context& c, uint32_t flags, uint32_t load);

// Hundredths of a decibel for a linear level.
int32_t OutputVolume(int32_t level);

}  // namespace video
