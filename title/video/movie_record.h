#pragma once
// The movie file's header and the record of an open movie, with the rules by which an open
// checks the header and derives the record's sizes, rates and effective flags from it.

#include <cstddef>
#include <cstdint>

namespace video {

// The first 44 bytes of a movie file (or memory image).
struct MovieHeader {
  uint32_t signature;   // 'B', 'I', 'K' and the version letter
  uint32_t sizeLess8;   // file size minus 8
  uint32_t frameCount;
  uint32_t largestFrame;
  uint32_t indexSize;   // the frame index holds indexSize + 1 entries
  uint32_t width;
  uint32_t height;
  uint32_t rateNumerator;
  uint32_t rateDivisor;
  uint32_t flags;
  uint32_t trackCount;
};
static_assert(sizeof(MovieHeader) == 44 && offsetof(MovieHeader, trackCount) == 40);

inline constexpr uint32_t kMovieTrackTableOffset = 44;
// Header flags.
inline constexpr uint32_t kMovieNoChroma = 0x20000;
inline constexpr uint32_t kMovieHasAlpha = 0x100000;
inline constexpr uint32_t kMovieScaleModeMask = 0x70000000;
// Effective flags that the version letter adds.
inline constexpr uint32_t kMovieNoLumaLength = 0x8000;
inline constexpr uint32_t kMovieOldVersion = 0x10000;

// Open flags.
inline constexpr uint32_t kOpenCallerBuffers = 0x400;
inline constexpr uint32_t kOpenRateOverride = 0x1000;
inline constexpr uint32_t kOpenWholeFile = 0x2000;
inline constexpr uint32_t kOpenTrackList = 0x4000;
inline constexpr uint32_t kOpenNoPrefill = 0x200000;
inline constexpr uint32_t kOpenSpeedOverride = 0x400000;
inline constexpr uint32_t kOpenReadAheadOverride = 0x1000000;
inline constexpr uint32_t kOpenReaderOverride = 0x2000000;
inline constexpr uint32_t kOpenMemory = 0x4000000;
inline constexpr uint32_t kOpenNoReaderJob = 0x8000000;
inline constexpr uint32_t kOpenKeepAlpha = 0x100000;

// The record of an open movie, at the start of its kit block.
struct VideoKitMovie {
  uint32_t width;  // output size, doubled by the scale mode
  uint32_t height;
  uint32_t frameCount;
  uint32_t currentFrame;
  uint32_t previousFrame;
  uint32_t rateNumerator;  // effective rate
  uint32_t rateDivisor;
  uint32_t stop;
  uint32_t flags;        // effective flags
  uint32_t headerFlags;  // header word 9
  uint32_t sizeLess8;
  uint8_t unknown44[140];
  uint32_t frameBufferInfo;
  uint32_t changeMap;
  uint32_t blockColumns;
  uint32_t blockCount;
  uint32_t largestFrame;
  uint32_t indexSize;
  uint32_t fileTrackCount;
  uint32_t largestRunBytes;
  uint32_t largestRunFirst;
  uint32_t paused;
  uint32_t unknown224;
  uint32_t frameData;
  uint32_t memoryFrames;
  uint32_t frameIndex;
  uint8_t reader[260];  // the reader record; its job at +500
  uint8_t readerJob[24];
  uint8_t readerTail[40];
  uint32_t readAheadBuffer;
  uint32_t readAheadSize;
  uint32_t pictureWidth;  // decoded size (header width and height)
  uint32_t pictureHeight;
  uint32_t openedTracks;
  uint32_t trackSizes;
  uint32_t trackFormats;
  uint32_t trackIds;
  uint32_t unknown596;
  uint32_t framesDecoded;
  uint32_t firstDecodeClock;
  uint32_t decodeStart;
  uint32_t lastDecodeEnd;  // 0 once accounted
  uint32_t clockBase;      // 0: the clock has not started
  uint32_t clockBaseCount;
  uint32_t latenessLimit;
  uint32_t gapStart;
  uint32_t largestGap;
  uint32_t largestGapFrame;
  uint32_t secondGap;
  uint32_t secondGapFrame;
  uint32_t audioRunning;
  uint32_t decodeReady;
  uint32_t memoryTaken;
  uint32_t videoTime;
  uint32_t audioTime;
  uint32_t outsideTime;
  uint32_t openTime;
  uint32_t headerRateNumerator;
  uint32_t headerRateDivisor;
  uint32_t roundedRate;
  uint32_t historyIndex;
  uint32_t statisticRings[7];
  uint32_t unknown720;
  uint32_t lastDecodedFrame;
  uint32_t firstFrameClock;
  uint32_t firstFrameLongGap;
  uint32_t lastSkipCount;
  uint32_t blockQuarter;
  uint32_t openedTrackCount;
  uint32_t resyncCount;
  uint32_t tracks;
  uint32_t unknown756;
  uint32_t stepCleared;
  uint32_t unknown764;
  uint32_t listBuffers[9];
  uint32_t unknown804;
  uint32_t skew;
  uint32_t skewStep;
  uint32_t pausedElapsed;
  uint32_t unknown820;
  uint32_t readerJobStamp;
  uint32_t soundJobStamp;
  uint8_t soundJob[24];
  uint8_t unknown856[40];
  uint32_t allKeyFrames;
  uint32_t kitFrameBuffers;
};
static_assert(sizeof(VideoKitMovie) == 904);
static_assert(offsetof(VideoKitMovie, frameBufferInfo) == 184 && offsetof(VideoKitMovie, frameIndex) == 236 &&
              offsetof(VideoKitMovie, reader) == 240 && offsetof(VideoKitMovie, readerJob) == 500 &&
              offsetof(VideoKitMovie, readAheadBuffer) == 564 && offsetof(VideoKitMovie, pictureWidth) == 572 &&
              offsetof(VideoKitMovie, framesDecoded) == 600 && offsetof(VideoKitMovie, latenessLimit) == 624 &&
              offsetof(VideoKitMovie, audioRunning) == 648 && offsetof(VideoKitMovie, memoryTaken) == 656 &&
              offsetof(VideoKitMovie, openTime) == 672 && offsetof(VideoKitMovie, roundedRate) == 684 &&
              offsetof(VideoKitMovie, statisticRings) == 692 && offsetof(VideoKitMovie, lastDecodedFrame) == 724 &&
              offsetof(VideoKitMovie, lastSkipCount) == 736 && offsetof(VideoKitMovie, blockQuarter) == 740 &&
              offsetof(VideoKitMovie, tracks) == 752 && offsetof(VideoKitMovie, stepCleared) == 760 &&
              offsetof(VideoKitMovie, listBuffers) == 768 && offsetof(VideoKitMovie, skew) == 808 &&
              offsetof(VideoKitMovie, clockBase) == 616 && offsetof(VideoKitMovie, largestGap) == 632 &&
              offsetof(VideoKitMovie, outsideTime) == 668 && offsetof(VideoKitMovie, historyIndex) == 688 &&
              offsetof(VideoKitMovie, readerJobStamp) == 824 && offsetof(VideoKitMovie, soundJob) == 832 &&
              offsetof(VideoKitMovie, allKeyFrames) == 896 && offsetof(VideoKitMovie, kitFrameBuffers) == 900);
// The record's share of the movie's block.
inline constexpr uint32_t kVideoKitMovieSpace = 928;

// "BIKf" .. "BIKh" and the letter i.
bool MovieSignatureAccepted(uint32_t signature);
// The effective-flag bits that the version letter adds.
uint32_t MovieVersionFlags(uint32_t signature);
// What an open accepts: a known signature, at least one frame, an index that holds an end
// entry for every frame, and a rate with neither word 0 (the rate is divided by both).
bool MovieHeaderUsable(const MovieHeader& header);
// File offset of the frame index, after the N-entry track table's three arrays.
uint32_t MovieFrameIndexOffset(uint32_t trackCount);
// The effective flags (+32) from the open flags, the header flags and the signature.
uint32_t MovieEffectiveFlags(uint32_t openFlags, const MovieHeader& header);
// max(1, rate rounded to whole frames), from the header's rate words.
uint32_t MovieRoundedRate(uint32_t numerator, uint32_t divisor);
// Fills the record's header-derived words: sizes (doubled by the scale mode), counts, block
// geometry, the header's rate and the effective flags.
void FillMovieFromHeader(uint32_t movie, const MovieHeader& header, uint32_t openFlags);

}  // namespace video
