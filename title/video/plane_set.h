#pragma once
// The decode of a frame's picture: the plane set that receives it (the one not holding the
// newest picture, when there are two) and one plane decode for each coded plane.

#include <cstdint>

#include "host/runtime/bind.h"

namespace video {

uint32_t DecodePlaneSet(X86Context& c, uint32_t info, uint32_t changeMap, uint32_t mapPitch, uint32_t data,
                        uint32_t keyFrame, uint32_t listBuffers, uint32_t movieFlags, uint32_t headerFlags);

}  // namespace video
