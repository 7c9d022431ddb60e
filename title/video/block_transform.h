#pragma once
// The inverse transform of transform-coded 8x8 blocks: dequantisation by a table chosen by
// the block's quantiser index, a separable integer inverse DCT (11 fraction bits, a final
// shift by 8, outputs wrapping modulo 256) and the store: plain, doubled, or added to a
// prediction.

#include <cstdint>

#include "host/runtime/globals.h"

namespace video {

GUEST_IMAGE_DATA(IntraDequantTables, 0x1CDEE0, 16 * 256);
GUEST_IMAGE_DATA(InterDequantTables, 0x1CEF00, 16 * 256);

void BlockIdctPut(uint32_t dest, uint32_t pitch, uint32_t coefficients, uint32_t q);
void BlockIdctPutDoubled(uint32_t dest, uint32_t pitch, uint32_t coefficients, uint32_t q);
void BlockIdctAdd(uint32_t dest, uint32_t pitch, uint32_t coefficients, uint32_t q, uint32_t prediction);

}  // namespace video
