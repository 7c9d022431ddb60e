#pragma once
// Decoding of one picture plane from its bit stream into a destination plane, against the
// same plane of the previous picture: rows of 8x8 blocks, each of one of ten kinds, with
// every value taken from the nine value lists refilled at the start of each block row.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace video {

GUEST_IMAGE_DATA(ScanOrderTable, 0x1CFF68, 16 * 64);
GUEST_IMAGE_DATA(PatternMasksFirst, 0x1CDD30, 64);
GUEST_IMAGE_DATA(PatternMasksSecond, 0x1CDCF0, 64);
GUEST_IMAGE_DATA(ScaledPatternMasksFirst, 0x1CDD80, 16);
GUEST_IMAGE_DATA(ScaledPatternMasksSecond, 0x1CDD70, 16);

// The end of the frame's bytes, which the frame decode sets before it decodes the planes:
// a plane's reader reads zeros past it. 0 leaves the readers unbounded.
GUEST_UNLOCATED_GLOBAL(uint32_t, PictureDataEnd, 31, 0x12000, 0);

enum BlockType : uint8_t {
  kSkipBlock = 0,
  kScaledBlock = 1,
  kMotionBlock = 2,
  kRunBlock = 3,
  kResidueBlock = 4,
  kIntraBlock = 5,
  kFillBlock = 6,
  kInterBlock = 7,
  kPatternBlock = 8,
  kRawBlock = 9,
};

// The bit-count rule of a list that one block row can need n values of.
uint32_t ListCountBits(uint32_t n);

// Decodes the plane; returns the reader's word pointer after it.
uint32_t DecodePlaneFrom(X86Context& c, uint32_t data, uint32_t dest, uint32_t previous, uint32_t width,
                         uint32_t height, uint32_t pitch, uint32_t changeMap, uint32_t mapPitch, uint32_t mapStep,
                         uint32_t listBuffers, uint32_t flags, uint32_t skipCount);

// The guest form: the data address comes in eax.
uint32_t DecodePlane(X86Context& c, uint32_t data, uint32_t dest, uint32_t previous, uint32_t width, uint32_t height,
                     uint32_t pitch, uint32_t changeMap, uint32_t mapPitch, uint32_t mapStep, uint32_t listBuffers,
                     uint32_t flags, uint32_t skipCount);

}  // namespace video
