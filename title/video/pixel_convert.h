#pragma once
// The kit's pixel conversion routines share one set of pointers (the conversion state) and
// the lookup tables and lane constants of the image. A routine converts one run of a 4:2:0
// picture (luma, half-size U and V, optional alpha) into packed pixels and leaves every
// pointer it used just past what it read or wrote, so a run split over several calls gives
// what one call gives. Nothing of the program sets the state or calls a routine: callers
// reach the routines through addresses held in the image's data.
//
// Three shapes of routine:
// - one row, (x, count), caller pops: count source pixels; only x's parity is used (the chroma
//   walk); count 0 does nothing;
// - two rows (Pair), (count, x), caller pops: both rows over the same columns and the same
//   chroma bytes;
// - lane routines (Simd), (n), callee pops: four- or eight-pixel steps of two rows,
//   computed on four signed 16-bit lanes with saturating steps.

#include <cstdint>

#include "host/runtime/globals.h"
#include "host/runtime/memory.h"

namespace video {

// The conversion state.
GUEST_GLOBAL(uint32_t, DestRow0, 0x4B4590);
GUEST_GLOBAL(uint32_t, DestRow1, 0x4B4594);
GUEST_GLOBAL(uint32_t, LumaRow0, 0x4B4598);
GUEST_GLOBAL(uint32_t, LumaRow1, 0x4B459C);
GUEST_GLOBAL(uint32_t, ChromaU, 0x4B45A0);
GUEST_GLOBAL(uint32_t, ChromaV, 0x4B45A4);
GUEST_GLOBAL(uint32_t, AlphaRow0, 0x4B45A8);
GUEST_GLOBAL(uint32_t, AlphaRow1, 0x4B45AC);
GUEST_GLOBAL(uint32_t, DestPitch, 0x4B45B0);

// Chroma offset tables (256 x i32, indexed by a chroma byte): offsets counted in 4-byte
// entries of a channel table.
GUEST_IMAGE_DATA(ChromaUBlueOffset, 0x4B45B8, 1024);
GUEST_IMAGE_DATA(ChromaVGreenOffset, 0x4B49B8, 1024);
GUEST_IMAGE_DATA(ChromaUGreenOffset, 0x4B4DB8, 1024);
GUEST_IMAGE_DATA(ChromaVRedOffset, 0x4B51B8, 1024);

// 32-bit tables: the finished grey pixel, and per luma the address of its channel entry (the
// channel table lies wherever those addresses point, and extends on both sides of each).
GUEST_IMAGE_DATA(GreyPixelTable32, 0x4B4190, 1024);
GUEST_IMAGE_DATA(LumaClampBase32, 0x4B0540, 1024);

// 16-bit tables: the grey pixel, the luma's share of a channel index, and the three channel
// tables (low halves of their entries are the channel's bits in place). The channel tables
// fill the bytes from the end of LumaIndex16 to AlphaTable16, 772 entries each with the base
// 260 entries in, so they are declared as one block.
GUEST_IMAGE_DATA(GreyPixelTable16, 0x4B3990, 1024);
GUEST_IMAGE_DATA(LumaIndex16, 0x4AD8F0, 1024);
GUEST_IMAGE_DATA(ChannelTables16, 0x4AD8F0 + 1024, 3 * 3088);  // from the end of LumaIndex16
inline constexpr uint32_t BlueTable16 = 0x4AE100;
inline constexpr uint32_t GreenTable16 = 0x4AED10;
inline constexpr uint32_t RedTable16 = 0x4AF920;
GUEST_IMAGE_DATA(AlphaTable16, 0x4B0130, 1024);

// Lane constants, four 16-bit lanes each (lane 0 lowest).
GUEST_IMAGE_DATA(SimdGreyFactors32X2, 0x1E96B0, 8);
GUEST_IMAGE_DATA(SimdGreyFactors32, 0x1E96C0, 8);
GUEST_IMAGE_DATA(SimdLumaOffset, 0x1E96D8, 8);
GUEST_IMAGE_DATA(SimdLumaScale, 0x1E96E0, 8);
GUEST_IMAGE_DATA(SimdBias, 0x1E96E8, 8);
GUEST_IMAGE_DATA(SimdGreyFactors16, 0x1E96F0, 8);
GUEST_IMAGE_DATA(SimdGreyScale16, 0x1E96F8, 8);
GUEST_IMAGE_DATA(SimdGreyBias16, 0x1E9700, 8);
GUEST_IMAGE_DATA(SimdGreyChroma, 0x1E9708, 8);

// Lane chroma tables (256 x {i16 even column, i16 odd column}, indexed by a chroma byte).
GUEST_IMAGE_DATA(SimdUBlue, 0x4B55B8, 1024);
GUEST_IMAGE_DATA(SimdVGreen, 0x4B59B8, 1024);
GUEST_IMAGE_DATA(SimdUGreen, 0x4B5DB8, 1024);
GUEST_IMAGE_DATA(SimdVRed, 0x4B61B8, 1024);

// Shift counts of the layout-free 16-bit lane routines (u64 each).
GUEST_IMAGE_DATA(SimdShiftCounts, 0x4B65B8, 48);
inline constexpr uint32_t SimdBlueShiftLeft = 0x4B65B8;
inline constexpr uint32_t SimdGreenShiftLeft = 0x4B65C0;
inline constexpr uint32_t SimdRedShiftLeft = 0x4B65C8;
inline constexpr uint32_t SimdBlueShiftRight = 0x4B65D0;
inline constexpr uint32_t SimdGreenShiftRight = 0x4B65D8;
inline constexpr uint32_t SimdRedShiftRight = 0x4B65E0;

// ---- Table-driven routines ----

enum class ConvertScale { kNone, kX2, kY2, kX2Y2 };

// The chroma offsets of one column, read afresh for every pixel.
struct ChromaOffsets {
  int32_t blue = 0;
  int32_t green = 0;
  int32_t red = 0;
};
inline ChromaOffsets ReadChromaOffsets(uint32_t u, uint32_t v) {
  uint8_t cu = memory::Load8(u), cv = memory::Load8(v);
  ChromaOffsets k;
  k.blue = int32_t(memory::Load32(ChromaUBlueOffset + 4 * cu));
  k.green = int32_t(memory::Load32(ChromaUGreenOffset + 4 * cu) + memory::Load32(ChromaVGreenOffset + 4 * cv));
  k.red = int32_t(memory::Load32(ChromaVRedOffset + 4 * cv));
  return k;
}

// Stores one pixel with a scaling's pattern; returns the destination moved on.
template <ConvertScale kScale, class Pixel>
uint32_t StoreScaled(uint32_t dest, uint32_t pitch, Pixel p) {
  constexpr uint32_t s = sizeof(Pixel);
  memory::Store<Pixel>(dest, p);
  if constexpr (kScale == ConvertScale::kX2 || kScale == ConvertScale::kX2Y2) memory::Store<Pixel>(dest + s, p);
  if constexpr (kScale == ConvertScale::kY2 || kScale == ConvertScale::kX2Y2) memory::Store<Pixel>(dest + pitch, p);
  if constexpr (kScale == ConvertScale::kX2Y2) memory::Store<Pixel>(dest + pitch + s, p);
  return dest + ((kScale == ConvertScale::kX2 || kScale == ConvertScale::kX2Y2) ? 2 * s : s);
}

// A table format F gives: Pixel (uint32_t or uint16_t), kChroma, kAlpha, and
// Pixel Make(uint8_t luma, const ChromaOffsets&, uint8_t alpha).
template <class F, ConvertScale kScale>
void ConvertTableRow(uint32_t x, uint32_t count) {
  if (count == 0) return;
  uint32_t dest = DestRow0, luma = LumaRow0, alpha = AlphaRow0, u = ChromaU, v = ChromaV;
  const uint32_t pitch = DestPitch;
  for (uint32_t i = 0; i < count; ++i, ++x) {
    ChromaOffsets k;
    if constexpr (F::kChroma) k = ReadChromaOffsets(u, v);
    uint8_t a = 0;
    if constexpr (F::kAlpha) a = memory::Load8(alpha++);
    dest = StoreScaled<kScale>(dest, pitch, F::Make(memory::Load8(luma++), k, a));
    if constexpr (F::kChroma) {
      if (x & 1) ++u, ++v;
    }
  }
  DestRow0 = dest;
  LumaRow0 = luma;
  if constexpr (F::kAlpha) AlphaRow0 = alpha;
  if constexpr (F::kChroma) ChromaU = u, ChromaV = v;
}

// Two rows over the same columns; returns count + x. Count 0 is outside the contract (the
// loop would run 2^32 times): it converts nothing and answers x.
template <class F, ConvertScale kScale>
uint32_t ConvertTablePair(uint32_t count, uint32_t x) {
  if (count == 0) return x;
  uint32_t dest0 = DestRow0, dest1 = DestRow1, luma0 = LumaRow0, luma1 = LumaRow1;
  uint32_t alpha0 = AlphaRow0, alpha1 = AlphaRow1, u = ChromaU, v = ChromaV;
  const uint32_t pitch = DestPitch;
  uint32_t column = x;
  for (uint32_t i = 0; i < count; ++i, ++column) {
    ChromaOffsets k;
    if constexpr (F::kChroma) k = ReadChromaOffsets(u, v);
    uint8_t a0 = 0, a1 = 0;
    if constexpr (F::kAlpha) a0 = memory::Load8(alpha0++);
    dest0 = StoreScaled<kScale>(dest0, pitch, F::Make(memory::Load8(luma0++), k, a0));
    if constexpr (F::kAlpha) a1 = memory::Load8(alpha1++);
    dest1 = StoreScaled<kScale>(dest1, pitch, F::Make(memory::Load8(luma1++), k, a1));
    if constexpr (F::kChroma) {
      if (column & 1) ++u, ++v;
    }
  }
  DestRow0 = dest0;
  DestRow1 = dest1;
  LumaRow0 = luma0;
  LumaRow1 = luma1;
  if constexpr (F::kAlpha) AlphaRow0 = alpha0, AlphaRow1 = alpha1;
  if constexpr (F::kChroma) ChromaU = u, ChromaV = v;
  return count + x;
}

// ---- Lane routines ----

// The clamped channel values of one four-pixel step, lane j for pixel j.
struct ColourLanes {
  uint16_t blue[4];
  uint16_t green[4];
  uint16_t red[4];
};

// Luma term of the colour kernel: (y - offset, saturated at 0) times 4, times the lane's
// scale, high half of the product.
int16_t SimdLumaTerm(uint8_t y, uint32_t lane);
// Adds the bias with signed saturation, then takes it away again with unsigned saturation at 0.
uint16_t SimdClamp(int16_t s, uint16_t bias);
// One step of the colour kernel: four luma bytes at `luma`; the step's chroma samples start
// at u and v. The odd phase pairs the samples one column later (three samples a step).
ColourLanes SimdColourStep(uint32_t luma, uint32_t u, uint32_t v, bool odd);

// Two rows of colour lane steps. Each step converts four pixels of a row into
// 4 x kCopies pixels of kPixelBytes; Pack(lanes, j, alpha) makes pixel j. Row 0 runs all
// its steps, then row 1 with the same chroma samples; the chroma moves on by 2 per step
// once. n = 0 is outside the contract and does nothing.
template <class Pixel, uint32_t kCopies, bool kAlpha, class Pack>
void SimdColourPair(uint32_t n, bool odd, Pack pack) {
  if (n == 0) return;
  constexpr uint32_t kStep = 4 * kCopies * uint32_t(sizeof(Pixel));
  const uint32_t u = ChromaU, v = ChromaV;
  auto row = [&](uint32_t start, uint32_t& luma, uint32_t& alpha) {
    const uint32_t end = start + kStep * n;
    uint32_t d = start, k = 0;
    do {
      ColourLanes lanes = SimdColourStep(luma, u + k, v + k, odd);
      luma += 4;
      for (uint32_t j = 0; j < 4; ++j) {
        uint8_t a = 0;
        if constexpr (kAlpha) a = memory::Load8(alpha + j);
        Pixel p = Pixel(pack(lanes, j, a));
        for (uint32_t copy = 0; copy < kCopies; ++copy) memory::Store<Pixel>(d + (kCopies * j + copy) * sizeof(Pixel), p);
      }
      if constexpr (kAlpha) alpha += 4;
      d += kStep;
      k += 2;
    } while (d < end);
    return end;
  };
  uint32_t luma = LumaRow0, alpha = AlphaRow0;
  uint32_t start = DestRow0;
  DestRow0 = start + kStep * n;
  row(start, luma, alpha);
  LumaRow0 = luma;
  if constexpr (kAlpha) AlphaRow0 = alpha;
  luma = LumaRow1, alpha = AlphaRow1;
  start = DestRow1;
  DestRow1 = start + kStep * n;
  row(start, luma, alpha);
  LumaRow1 = luma;
  if constexpr (kAlpha) AlphaRow1 = alpha;
  ChromaU = u + 2 * n;
  ChromaV = v + 2 * n;
}

// Runs row(dest, luma) over row 0 and then row 1, leaving each row's pointers where it
// left them.
template <class Row>
void ConvertBothRows(Row row) {
  uint32_t dest = DestRow0, luma = LumaRow0;
  row(dest, luma);
  DestRow0 = dest;
  LumaRow0 = luma;
  dest = DestRow1, luma = LumaRow1;
  row(dest, luma);
  DestRow1 = dest;
  LumaRow1 = luma;
}

// Two rows of grey lane steps of eight source pixels; Kernel(luma, position) makes the
// pixel of the step's position 0..7. A row ends after the step that takes its destination to
// start + kStep / 2 x n or past it: ceil(n / 2) steps. n = 0 does nothing.
template <class Pixel, uint32_t kCopies, class Kernel>
void SimdGreyPair(uint32_t n, Kernel kernel) {
  if (n == 0) return;
  constexpr uint32_t kStep = 8 * kCopies * uint32_t(sizeof(Pixel));
  auto row = [&](uint32_t& dest, uint32_t& luma) {
    const uint32_t end = dest + kStep / 2 * n;
    do {
      for (uint32_t i = 0; i < 8; ++i) {
        Pixel p = Pixel(kernel(memory::Load8(luma + i), i));
        for (uint32_t copy = 0; copy < kCopies; ++copy) memory::Store<Pixel>(dest + (kCopies * i + copy) * sizeof(Pixel), p);
      }
      luma += 8;
      dest += kStep;
    } while (dest < end);
  };
  ConvertBothRows(row);
}

}  // namespace video
