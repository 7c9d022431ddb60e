#pragma once
// The 16-bit lane conversion routines: two rows per call in steps of four (or eight) source
// pixels, colour by the saturating lane kernel packed by run-time shift counts, into 4-4-4-4
// with alpha or into 1-5-5-5; grey by a lane kernel of its own or through the grey table.
// All take n (steps of four source pixels per row) and pop it; the Odd members serve runs
// that start on an odd column.

#include <cstdint>

namespace video {

void ConvertYuv16PairSimd(uint32_t n);
void ConvertYuv16PairSimdOdd(uint32_t n);
void ConvertYuvAlpha4444PairSimd(uint32_t n);
void ConvertYuvAlpha4444PairSimdOdd(uint32_t n);
void ConvertYuvAlpha1555PairSimd(uint32_t n);
void ConvertYuvAlpha1555PairSimdOdd(uint32_t n);
void ConvertYuv16X2PairSimd(uint32_t n);
void ConvertYuv16X2PairSimdOdd(uint32_t n);
void ConvertGrey16PairSimd(uint32_t n);
void ConvertGrey16X2PairSimd(uint32_t n);
void ConvertGrey16PairLookup(uint32_t n);

}  // namespace video
