#pragma once
// The 16-bit table conversion routines: every bit of a pixel comes from a table entry's low
// half, so the layout is whatever the tables hold. Three groups: without alpha, with an
// alpha table (4444), and with bit 7 of the alpha byte as bit 15 (1555). Each has members
// for every source, scaling and row count.

#include <cstdint>

namespace video {

// One row (x, count); two rows (count, x), the grey-source ones answering count + x.
void ConvertGrey16Y2(uint32_t x, uint32_t count);
uint32_t ConvertGrey16Y2Pair(uint32_t count, uint32_t x);
void ConvertGrey16X2(uint32_t x, uint32_t count);
uint32_t ConvertGrey16X2Pair(uint32_t count, uint32_t x);
void ConvertGrey16X2Y2(uint32_t x, uint32_t count);
uint32_t ConvertGrey16X2Y2Pair(uint32_t count, uint32_t x);
void ConvertYuv16Y2(uint32_t x, uint32_t count);
void ConvertYuv16Y2Pair(uint32_t count, uint32_t x);
void ConvertYuv16X2(uint32_t x, uint32_t count);
void ConvertYuv16X2Pair(uint32_t count, uint32_t x);
void ConvertYuv16X2Y2(uint32_t x, uint32_t count);
void ConvertYuv16X2Y2Pair(uint32_t count, uint32_t x);
void ConvertGrey16(uint32_t x, uint32_t count);
uint32_t ConvertGrey16Pair(uint32_t count, uint32_t x);
void ConvertYuv16(uint32_t x, uint32_t count);
void ConvertYuv16Pair(uint32_t count, uint32_t x);
void ConvertGreyAlpha4444Y2(uint32_t x, uint32_t count);
uint32_t ConvertGreyAlpha4444Y2Pair(uint32_t count, uint32_t x);
void ConvertGreyAlpha4444X2(uint32_t x, uint32_t count);
uint32_t ConvertGreyAlpha4444X2Pair(uint32_t count, uint32_t x);
void ConvertGreyAlpha4444X2Y2(uint32_t x, uint32_t count);
uint32_t ConvertGreyAlpha4444X2Y2Pair(uint32_t count, uint32_t x);
void ConvertYuvAlpha4444Y2(uint32_t x, uint32_t count);
void ConvertYuvAlpha4444Y2Pair(uint32_t count, uint32_t x);
void ConvertYuvAlpha4444X2(uint32_t x, uint32_t count);
void ConvertYuvAlpha4444X2Pair(uint32_t count, uint32_t x);
void ConvertYuvAlpha4444X2Y2(uint32_t x, uint32_t count);
void ConvertYuvAlpha4444X2Y2Pair(uint32_t count, uint32_t x);
void ConvertGreyAlpha4444(uint32_t x, uint32_t count);
uint32_t ConvertGreyAlpha4444Pair(uint32_t count, uint32_t x);
void ConvertYuvAlpha4444(uint32_t x, uint32_t count);
void ConvertYuvAlpha4444Pair(uint32_t count, uint32_t x);
void ConvertGreyAlpha1555Y2(uint32_t x, uint32_t count);
uint32_t ConvertGreyAlpha1555Y2Pair(uint32_t count, uint32_t x);
void ConvertGreyAlpha1555X2(uint32_t x, uint32_t count);
uint32_t ConvertGreyAlpha1555X2Pair(uint32_t count, uint32_t x);
void ConvertGreyAlpha1555X2Y2(uint32_t x, uint32_t count);
uint32_t ConvertGreyAlpha1555X2Y2Pair(uint32_t count, uint32_t x);
void ConvertYuvAlpha1555Y2(uint32_t x, uint32_t count);
void ConvertYuvAlpha1555Y2Pair(uint32_t count, uint32_t x);
void ConvertYuvAlpha1555X2(uint32_t x, uint32_t count);
void ConvertYuvAlpha1555X2Pair(uint32_t count, uint32_t x);
void ConvertYuvAlpha1555X2Y2(uint32_t x, uint32_t count);
void ConvertYuvAlpha1555X2Y2Pair(uint32_t count, uint32_t x);
void ConvertGreyAlpha1555(uint32_t x, uint32_t count);
uint32_t ConvertGreyAlpha1555Pair(uint32_t count, uint32_t x);
void ConvertYuvAlpha1555(uint32_t x, uint32_t count);
void ConvertYuvAlpha1555Pair(uint32_t count, uint32_t x);

}  // namespace video
