#pragma once
// A movie's audio tracks: their choice and set-up at open, the rings of decoded samples and
// their feeding into the sound outputs, the two background jobs and the reader's lock
// hooks, and the lookup, level, mix-bin and start/stop steps over the opened tracks.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace video {

struct VideoKitTrack {
  uint32_t canTakeData;  // the sound driver's ten operations
  uint32_t beginWrite;
  uint32_t endWrite;
  uint32_t setVolume;
  uint32_t storeFactor;
  uint32_t pause;
  uint32_t startStop;
  uint32_t close;
  uint32_t setMixBins;
  uint32_t setMixBinLevels;
  uint32_t ringSize;
  uint32_t ringStart;  // 0: the track is not usable
  uint32_t ringEnd;
  uint32_t writePosition;
  uint32_t readPosition;
  uint32_t decoder;
  uint32_t waiting;  // bytes in the ring
  uint32_t eightBit;
  uint32_t lastBlockFrame;
  uint32_t prefill;
  uint32_t unknown80;
  uint32_t lowWater;
  uint32_t blockMask;
  uint32_t underrun;
  uint32_t unknown96;  // nonzero: the output pulls its own data
  uint32_t armed;
  uint32_t latency;
  uint32_t speed;  // 16.16
  uint32_t outputRate;
  uint32_t outputBits;
  uint32_t outputChannels;
  uint8_t output[256];
};
static_assert(sizeof(VideoKitTrack) == 380 && offsetof(VideoKitTrack, ringSize) == 40 &&
              offsetof(VideoKitTrack, waiting) == 64 && offsetof(VideoKitTrack, lowWater) == 84 &&
              offsetof(VideoKitTrack, unknown96) == 96 && offsetof(VideoKitTrack, speed) == 108 &&
              offsetof(VideoKitTrack, outputChannels) == 120);

// Track format bits.
inline constexpr uint32_t kTrackCosineKind = 0x10000000;
inline constexpr uint32_t kTrackPlayable = 0x80000000;
inline constexpr uint32_t kTrackStereo = 0x20000000;
inline constexpr uint32_t kTrackSixteenBit = 0x40000000;
inline constexpr uint32_t kTrackNominalSpeed = 0x10000;
// The prefill keeps this much ahead of an output of no latency.
inline constexpr uint32_t kTrackPrefillMs = 750;

void SetUpMovieTracks(X86Context& c, uint32_t movie);
uint32_t SoundJobUrgency(uint32_t job, uint32_t stamp);
uint32_t SoundJobRun(X86Context& c, uint32_t job, uint32_t stamp);
uint32_t ReaderJobUrgency(uint32_t job, uint32_t stamp);
uint32_t ReaderJobRun(X86Context& c, uint32_t job, uint32_t stamp);
void FeedSoundTracks(X86Context& c, uint32_t movie);
uint32_t PadTrackWithSilence(uint32_t track);
uint32_t ReaderHookLock(X86Context& c, uint32_t reader);
uint32_t ReaderHookTryLock(X86Context& c, uint32_t reader);
uint32_t ReaderHookUnlock(X86Context& c, uint32_t reader);
uint32_t ReaderHookYield(X86Context& c, uint32_t reader);

int32_t FindTrackById(uint32_t movie, uint32_t id);
uint32_t VideoKitSetTrackLevel(X86Context& c, uint32_t movie, uint32_t id, uint32_t level);
uint32_t VideoKitSetTrackMixBins(X86Context& c, uint32_t movie, uint32_t id, uint32_t list, uint32_t count);
uint32_t TrackSync(X86Context& c, uint32_t movie, uint32_t flag);

}  // namespace video
