#pragma once
// The movie's frame buffers: the description of one or two plane sets (luma, two
// half-size chroma planes, alpha) that the caller fills with its own planes, or that the
// open fills with planes of the kit's own block.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/platform/movie.h"

namespace video {

using VideoKitPlane = platform::MoviePlane;
using VideoKitFrameBufferInfo = platform::MovieFrameBufferInfo;
static_assert(sizeof(VideoKitFrameBufferInfo) == 120);
inline constexpr uint32_t kPlaneLuma = 0;
inline constexpr uint32_t kPlaneChromaA = 1;
inline constexpr uint32_t kPlaneChromaB = 2;
inline constexpr uint32_t kPlaneAlpha = 3;

uint32_t VideoKitGetFrameBufferInfo(uint32_t movie, uint32_t info);
uint32_t VideoKitSetFrameBuffers(uint32_t movie, uint32_t info);

// The open's kit-owned frame buffers: plans every wanted plane, allocates the description
// and its planes in one block and points the movie at it. False when the block cannot be
// had (the open then fails).
bool AllocateKitFrameBuffers(X86Context& c, uint32_t movie);

}  // namespace video
