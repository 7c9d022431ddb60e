#pragma once
// The 32-bit conversion routines: blue in bits 0-7, green 8-15, red 16-23, and the alpha byte
// (or what the tables hold) in 24-31. Table members for every source, scaling and row count;
// lane members for colour, grey and doubled widths.

#include <cstdint>

namespace video {

// Table members: one row (x, count), two rows (count, x) answering count + x.
void ConvertGrey32X2(uint32_t x, uint32_t count);
uint32_t ConvertGrey32X2Pair(uint32_t count, uint32_t x);
void ConvertGrey32Y2(uint32_t x, uint32_t count);
uint32_t ConvertGrey32Y2Pair(uint32_t count, uint32_t x);
void ConvertGrey32X2Y2(uint32_t x, uint32_t count);
uint32_t ConvertGrey32X2Y2Pair(uint32_t count, uint32_t x);
void ConvertYuv32X2(uint32_t x, uint32_t count);
uint32_t ConvertYuv32X2Pair(uint32_t count, uint32_t x);
void ConvertYuv32Y2(uint32_t x, uint32_t count);
uint32_t ConvertYuv32Y2Pair(uint32_t count, uint32_t x);
void ConvertYuv32X2Y2(uint32_t x, uint32_t count);
uint32_t ConvertYuv32X2Y2Pair(uint32_t count, uint32_t x);
void ConvertGrey32(uint32_t x, uint32_t count);
uint32_t ConvertGrey32Pair(uint32_t count, uint32_t x);
void ConvertYuv32(uint32_t x, uint32_t count);
uint32_t ConvertYuv32Pair(uint32_t count, uint32_t x);
void ConvertGreyAlpha32X2(uint32_t x, uint32_t count);
uint32_t ConvertGreyAlpha32X2Pair(uint32_t count, uint32_t x);
void ConvertGreyAlpha32Y2(uint32_t x, uint32_t count);
uint32_t ConvertGreyAlpha32Y2Pair(uint32_t count, uint32_t x);
void ConvertGreyAlpha32X2Y2(uint32_t x, uint32_t count);
uint32_t ConvertGreyAlpha32X2Y2Pair(uint32_t count, uint32_t x);
void ConvertYuvAlpha32X2(uint32_t x, uint32_t count);
uint32_t ConvertYuvAlpha32X2Pair(uint32_t count, uint32_t x);
void ConvertYuvAlpha32Y2(uint32_t x, uint32_t count);
uint32_t ConvertYuvAlpha32Y2Pair(uint32_t count, uint32_t x);
void ConvertYuvAlpha32X2Y2(uint32_t x, uint32_t count);
uint32_t ConvertYuvAlpha32X2Y2Pair(uint32_t count, uint32_t x);
void ConvertGreyAlpha32(uint32_t x, uint32_t count);
uint32_t ConvertGreyAlpha32Pair(uint32_t count, uint32_t x);
void ConvertYuvAlpha32(uint32_t x, uint32_t count);
uint32_t ConvertYuvAlpha32Pair(uint32_t count, uint32_t x);

// Lane members (n steps, callee pops).
void ConvertYuv32PairSimd(uint32_t n);
void ConvertYuvAlpha32PairSimd(uint32_t n);
void ConvertYuv32X2PairSimd(uint32_t n);
void ConvertYuv32X2PairSimdOdd(uint32_t n);
void ConvertGrey32PairSimd(uint32_t n);
void ConvertGrey32X2PairSimd(uint32_t n);

}  // namespace video
