#pragma once
// The packed 4:2:2 conversion routines: every 4 destination bytes hold two pixels as luma,
// U, luma, V. Bytes are copied, never computed: a colour source gives its chroma bytes, a
// grey source the fixed chroma 0x80 (or the image's grey chroma bytes in the lane members).
// The two-pixel members work on pixel pairs counted from the run's start, whatever its
// column; the lane members take n (steps of four source pixels per row) and pop it.

#include <cstdint>

namespace video {

// One row (x, count), x unused; two rows (count, x) answering count + x.
void ConvertGreyYuy2X2Y2(uint32_t x, uint32_t count);
uint32_t ConvertGreyYuy2X2Y2Pair(uint32_t count, uint32_t x);
void ConvertGreyYuy2X2(uint32_t x, uint32_t count);
uint32_t ConvertGreyYuy2X2Pair(uint32_t count, uint32_t x);
void ConvertGreyYuy2Y2(uint32_t x, uint32_t count);
uint32_t ConvertGreyYuy2Y2Pair(uint32_t count, uint32_t x);
void ConvertYuvYuy2X2Y2(uint32_t x, uint32_t count);
uint32_t ConvertYuvYuy2X2Y2Pair(uint32_t count, uint32_t x);
void ConvertYuvYuy2X2(uint32_t x, uint32_t count);
uint32_t ConvertYuvYuy2X2Pair(uint32_t count, uint32_t x);
void ConvertYuvYuy2Y2(uint32_t x, uint32_t count);
uint32_t ConvertYuvYuy2Y2Pair(uint32_t count, uint32_t x);
void ConvertGreyYuy2(uint32_t x, uint32_t count);
uint32_t ConvertGreyYuy2Pair(uint32_t count, uint32_t x);
void ConvertYuvYuy2(uint32_t x, uint32_t count);
uint32_t ConvertYuvYuy2Pair(uint32_t count, uint32_t x);

// Lane members.
void ConvertYuvYuy2PairSimd(uint32_t n);
void ConvertGreyYuy2X2PairSimd(uint32_t n);
void ConvertYuvYuy2X2PairSimd(uint32_t n);
void ConvertGreyYuy2PairSimd(uint32_t n);

}  // namespace video
