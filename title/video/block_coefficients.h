#pragma once
// Bit-plane decoding of a transform block's AC coefficients and of a residue block's small
// pixel differences: plane by plane from the most significant, over a list of coefficient
// groups that split into quads and single coefficients as they become significant.

#include <cstdint>

#include "title/video/bit_reader.h"

namespace video {

// Decode index k to its row-major position in the block.
inline constexpr uint8_t kBlockScanOrder[64] = {
    0,  1,  8,  9,  2,  3,  10, 11, 4,  5,  12, 13, 6,  7,  14, 15, 20, 21, 28, 29, 22, 23,
    30, 31, 16, 17, 24, 25, 32, 33, 40, 41, 34, 35, 42, 43, 48, 49, 56, 57, 50, 51, 58, 59,
    18, 19, 26, 27, 36, 37, 44, 45, 38, 39, 46, 47, 52, 53, 60, 61, 54, 55, 62, 63};

void DecodeCoefficientsFrom(BitReader& r, uint32_t coefficients);
void DecodeResidueFrom(BitReader& r, int8_t* residue, uint32_t limit);
void DecodeResidueAddFrom(BitReader& r, uint32_t dest, uint32_t pitch, uint32_t limit, uint32_t prediction);

void DecodeBlockCoefficients(uint32_t coefficients, uint32_t reader);
void DecodeBlockResidue(uint32_t residue, uint32_t reader, uint32_t limit);
void DecodeResidueAdd(uint32_t dest, uint32_t pitch, uint32_t reader, uint32_t limit, uint32_t prediction);

}  // namespace video
