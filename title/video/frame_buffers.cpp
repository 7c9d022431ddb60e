/*
 * Describes the plane sets a movie decodes into and attaches them to it. A caller can ask for the
 * description, fill in its own planes and hand it back, or AllocateKitFrameBuffers does both steps
 * with one block that holds the description and the planes.
 */
#include "title/video/frame_buffers.h"

#include "title/video/entries.h"
#include "title/video/movie_record.h"
#include "title/video/video_kit.h"

namespace video {
namespace {

uint32_t RoundUp8(uint32_t v) { return (v + 7) & ~7u; }

}  // namespace

uint32_t VideoKitGetFrameBufferInfo(uint32_t movie, uint32_t info) {
  const VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
  VideoKitFrameBufferInfo& d = memory::Ref<VideoKitFrameBufferInfo>(info);
  d.currentSet = 0;
  d.lumaWidth = RoundUp8(m.pictureWidth);
  d.lumaHeight = RoundUp8(m.pictureHeight);
  // Halves upward before rounding to 8, so an odd size keeps its last column: a width of 45 gives
  // luma 48 and chroma 23, rounded to 24.
  d.chromaWidth = RoundUp8((m.pictureWidth + 1) / 2);
  d.chromaHeight = RoundUp8((m.pictureHeight + 1) / 2);
  for (uint32_t p = 0; p < 4; ++p) {
    d.planes[0][p].allocate = p == kPlaneAlpha ? ((m.flags & kMovieHasAlpha) ? 1 : 0) : 1;
    d.planes[0][p].buffer = 0;
    d.planes[0][p].pitch = 0;
  }
  if (m.allKeyFrames != 0) {
    d.setCount = 1;
  } else {
    for (uint32_t p = 0; p < 4; ++p) d.planes[1][p] = d.planes[0][p];
    d.setCount = 2;
  }
  return 0;
}
GUEST_ROUTINE(kVideoKitGetFrameBufferInfoAt, VideoKitGetFrameBufferInfo, guest::Stdcall);

// The movie keeps the address and not a copy, so the description must stay in place while the
// movie uses it.
uint32_t VideoKitSetFrameBuffers(uint32_t movie, uint32_t info) {
  if (movie == 0) return 0;
  memory::Ref<VideoKitMovie>(movie).frameBufferInfo = info;
  return 0;
}
GUEST_ROUTINE(kVideoKitSetFrameBuffersAt, VideoKitSetFrameBuffers, guest::Stdcall);

bool AllocateKitFrameBuffers(X86Context& c, uint32_t movie) {
  guest::StackFrame frame(c);
  auto d = frame.New<VideoKitFrameBufferInfo>();
  const uint32_t info = d;
  VideoKitGetFrameBufferInfo(movie, info);
  VideoKitFrameBufferInfo& v = memory::Ref<VideoKitFrameBufferInfo>(info);
  bool planned = false;
  for (uint32_t b = 0; b < v.setCount && b < 2; ++b) {
    for (uint32_t p = 0; p < 4; ++p) {
      VideoKitPlane& plane = v.planes[b][p];
      if (plane.allocate == 0) continue;
      bool chroma = p == kPlaneChromaA || p == kPlaneChromaB;
      uint32_t width = chroma ? v.chromaWidth : v.lumaWidth;
      uint32_t height = chroma ? v.chromaHeight : v.lumaHeight;
      // Passes the guest address of this plane's buffer field: planes are 12 bytes, sets 48, and
      // buffer sits at 4, so set 1, plane 2 is 76 bytes into planes.
      KitPlanReserve(c, info + uint32_t(offsetof(VideoKitFrameBufferInfo, planes)) + 48 * b + 12 * p + 4,
                     width * height);
      plane.pitch = width;
      planned = true;
    }
  }
  for (uint32_t b = v.setCount; b < 2; ++b) {
    for (uint32_t p = kPlaneLuma; p <= kPlaneChromaB; ++p) v.planes[b][p].buffer = 0;
  }
  if (!planned) return true;
  VideoKitMovie& m = memory::Ref<VideoKitMovie>(movie);
  m.memoryTaken += KitPlanTotal() + sizeof(VideoKitFrameBufferInfo);
  uint32_t block = KitPlanAllocate(c, sizeof(VideoKitFrameBufferInfo));
  if (block == 0) return false;
  m.kitFrameBuffers = block;
  m.frameBufferInfo = block;
  // The plan was given addresses inside the stack description, so the move follows the allocation
  // to carry whatever was written there.
  memory::MoveInGuest(block, info, sizeof(VideoKitFrameBufferInfo));
  return true;
}

}  // namespace video
