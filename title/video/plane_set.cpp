/*
 * Decodes a frame's planes in stream order, alpha, luma, then two chroma, each against the same
 * plane of the set current on entry. When the other set has no luma buffer, the picture is decoded
 * in place over its own reference.
 */
#include "title/video/plane_set.h"

#include "title/video/entries.h"
#include "title/video/frame_buffers.h"
#include "title/video/movie_record.h"
#include "title/video/plane_decoder.h"

namespace video {

uint32_t DecodePlaneSet(X86Context& c, uint32_t info, uint32_t changeMap, uint32_t mapPitch, uint32_t data,
                        uint32_t /*keyFrame*/, uint32_t listBuffers, uint32_t movieFlags, uint32_t headerFlags) {
  VideoKitFrameBufferInfo& d = memory::Ref<VideoKitFrameBufferInfo>(info);
  const uint32_t old = d.currentSet & 1;
  uint32_t fresh = old;
  if (d.planes[old ^ 1][kPlaneLuma].buffer != 0) {
    fresh = old ^ 1;
    d.currentSet = fresh;
  }
  guest::StackFrame frame(c);
  const uint32_t counter = frame.Alloc(4);
  auto plane = [&](uint32_t stream, uint32_t p, uint32_t step) {
    const VideoKitPlane& to = d.planes[fresh][p];
    const VideoKitPlane& from = d.planes[old][p];
    const bool chroma = p == kPlaneChromaA || p == kPlaneChromaB;
    // One pitch, the reference plane's, serves both planes, so the two sets must share it.
    return DecodePlaneFrom(c, stream, to.buffer, from.buffer, chroma ? d.chromaWidth : d.lumaWidth,
                           chroma ? d.chromaHeight : d.lumaHeight, from.pitch, changeMap, mapPitch, step, listBuffers,
                           movieFlags, counter);
  };
  // The header flag says alpha data is present, the movie flag whether to decode it. Its first
  // word counts itself, so 104 steps over 100 bytes of data either way.
  if (headerFlags & kMovieHasAlpha) {
    if (movieFlags & kMovieHasAlpha) plane(data + 4, kPlaneAlpha, 1);
    data += memory::Load32(data);
  }
  uint32_t lengthWord = 0;
  const bool hasLength = !(movieFlags & kMovieNoLumaLength);
  if (hasLength) {
    lengthWord = data;
    data += 4;
  }
  memory::Store32(counter, 0);
  uint32_t end = plane(data, kPlaneLuma, 1);
  if (movieFlags & kMovieNoChroma) return memory::Load32(counter) >> 2;
  // The length is measured from its own word, so padding after the luma bits is stepped over.
  uint32_t chroma = hasLength ? lengthWord + memory::Load32(lengthWord) : end;
  end = plane(chroma, kPlaneChromaA, 2);
  memory::Store32(counter, 0);
  plane(end, kPlaneChromaB, 2);
  return memory::Load32(counter);
}
GUEST_ROUTINE(kDecodePlaneSetAt, DecodePlaneSet, guest::Stdcall);

}  // namespace video
