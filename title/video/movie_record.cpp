/*
 * Checks a movie header and derives the open record's sizes, flags and rates from it.
 * FillMovieFromHeader calls the flag and rate helpers but does no validation, so MovieHeaderUsable
 * has to pass first. The helpers keep no state, and the fill writes only the header-derived words.
 */
#include "title/video/movie_record.h"

#include <algorithm>
#include <bit>

#include "host/runtime/memory.h"

namespace video {
namespace {

constexpr uint32_t kMovieSignatureBase = 0x664B4942;  // "BIKf"
constexpr uint32_t kMovieScaleSuppressed = 0x70000000;

}  // namespace

bool MovieSignatureAccepted(uint32_t signature) {
  // The rotation moves the version letter's difference to the low byte and any other mismatch
  // above it: 'i' gives 3, while 'C' in first place gives 0x100.
  return std::rotl(signature - kMovieSignatureBase, 8) <= 3;
}

uint32_t MovieVersionFlags(uint32_t signature) {
  switch (signature >> 24) {
    case 'f':
    case 'g':
      return kMovieNoLumaLength | kMovieOldVersion;
    case 'h':
      return kMovieNoLumaLength;
    default:
      return 0;
  }
}

bool MovieHeaderUsable(const MovieHeader& header) {
  return MovieSignatureAccepted(header.signature) && header.frameCount != 0 &&
         header.frameCount <= header.indexSize && header.rateNumerator != 0 && header.rateDivisor != 0;
}

uint32_t MovieFrameIndexOffset(uint32_t trackCount) { return kMovieTrackTableOffset + 12 * trackCount; }

uint32_t MovieEffectiveFlags(uint32_t openFlags, const MovieHeader& header) {
  // Clears the scale mode but keeps bit 31.
  uint32_t f = (openFlags | (header.flags & kMovieNoChroma)) & 0x8FFFFFFF;
  if (!(header.flags & kMovieHasAlpha)) f &= ~kMovieHasAlpha;
  uint32_t mode = openFlags & kMovieScaleModeMask;
  // Mode 7 in the open flags also shuts out the header's mode.
  if (mode != kMovieScaleSuppressed) {
    if (mode == 0) mode = header.flags & kMovieScaleModeMask;
    f |= mode;
  }
  return f | MovieVersionFlags(header.signature);
}

uint32_t MovieRoundedRate(uint32_t numerator, uint32_t divisor) {
  if (divisor == 0) return 1;
  // 30000/1001 gives 30500 / 1001 = 30.
  return std::max(1u, (numerator + divisor / 2) / divisor);
}

void FillMovieFromHeader(uint32_t movie, const MovieHeader& header, uint32_t openFlags) {
  VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
  m.flags = MovieEffectiveFlags(openFlags, header);
  uint32_t mode = (m.flags & kMovieScaleModeMask) >> 28;
  bool doubleWidth = mode == 3 || mode == 4 || mode == 5;
  bool doubleHeight = mode == 1 || mode == 2 || mode == 4 || mode == 5;
  m.width = doubleWidth ? header.width * 2 : header.width;
  m.height = doubleHeight ? header.height * 2 : header.height;
  m.pictureWidth = header.width;
  m.pictureHeight = header.height;
  m.frameCount = header.frameCount;
  m.headerFlags = header.flags;
  m.sizeLess8 = header.sizeLess8;
  m.largestFrame = header.largestFrame;
  m.indexSize = header.indexSize;
  m.fileTrackCount = header.trackCount;
  m.blockColumns = (header.width + 15) / 16;
  // Rows use the output height, so m.height must be set by now: 320x240 gives 20 * 15 = 300
  // blocks, or 20 * 30 = 600 with doubled height.
  m.blockCount = m.blockColumns * ((m.height + 15) / 16);
  m.blockQuarter = m.blockCount / 4;
  m.headerRateNumerator = header.rateNumerator;
  m.headerRateDivisor = header.rateDivisor;
  m.roundedRate = MovieRoundedRate(header.rateNumerator, header.rateDivisor);
}

}  // namespace video
