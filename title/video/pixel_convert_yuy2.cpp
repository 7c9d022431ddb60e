#include "title/video/pixel_convert_yuy2.h"

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/video/pixel_convert.h"

namespace video {
namespace {

constexpr uint8_t kYuy2GreyChroma = 0x80;

uint32_t Yuy2Word(uint8_t left, uint8_t u, uint8_t right, uint8_t v) {
  return uint32_t(left) | (uint32_t(u) << 8) | (uint32_t(right) << 16) | (uint32_t(v) << 24);
}

// Stores one source pair with a scaling's pattern; returns the destination moved on.
template <ConvertScale kScale>
uint32_t StoreYuy2Pair(uint32_t dest, uint32_t pitch, uint8_t y0, uint8_t y1, uint8_t u, uint8_t v) {
  constexpr bool kWide = kScale == ConvertScale::kX2 || kScale == ConvertScale::kX2Y2;
  constexpr bool kTall = kScale == ConvertScale::kY2 || kScale == ConvertScale::kX2Y2;
  const uint32_t first = kWide ? Yuy2Word(y0, u, y0, v) : Yuy2Word(y0, u, y1, v);
  const uint32_t second = Yuy2Word(y1, u, y1, v);
  memory::Store32(dest, first);
  if constexpr (kWide) memory::Store32(dest + 4, second);
  if constexpr (kTall) memory::Store32(dest + pitch, first);
  if constexpr (kWide && kTall) memory::Store32(dest + pitch + 4, second);
  return dest + (kWide ? 8 : 4);
}

// count / 2 pairs; a count below 2 (as a signed number) does nothing, and an odd count
// leaves its last pixel for the next call.
template <bool kYuv, ConvertScale kScale>
void Yuy2Row(uint32_t count) {
  if (int32_t(count - 2) < 0) return;
  uint32_t dest = DestRow0, luma = LumaRow0, u = ChromaU, v = ChromaV;
  const uint32_t pitch = DestPitch;
  for (uint32_t i = count / 2; i != 0; --i) {
    uint8_t cu = kYuy2GreyChroma, cv = kYuy2GreyChroma;
    if constexpr (kYuv) cu = memory::Load8(u++), cv = memory::Load8(v++);
    dest = StoreYuy2Pair<kScale>(dest, pitch, memory::Load8(luma), memory::Load8(luma + 1), cu, cv);
    luma += 2;
  }
  DestRow0 = dest;
  LumaRow0 = luma;
  if constexpr (kYuv) ChromaU = u, ChromaV = v;
}

// (count + 1) / 2 pairs per row, at least one: an odd count converts one pixel more, and
// count 0 converts one pair. Answers count + x.
template <bool kYuv, ConvertScale kScale>
uint32_t Yuy2Pair(uint32_t count, uint32_t x) {
  uint32_t pairs = (count + 1) / 2;
  if (pairs == 0) pairs = 1;
  uint32_t dest0 = DestRow0, dest1 = DestRow1, luma0 = LumaRow0, luma1 = LumaRow1, u = ChromaU, v = ChromaV;
  const uint32_t pitch = DestPitch;
  for (; pairs != 0; --pairs) {
    uint8_t cu = kYuy2GreyChroma, cv = kYuy2GreyChroma;
    if constexpr (kYuv) cu = memory::Load8(u++), cv = memory::Load8(v++);
    dest0 = StoreYuy2Pair<kScale>(dest0, pitch, memory::Load8(luma0), memory::Load8(luma0 + 1), cu, cv);
    dest1 = StoreYuy2Pair<kScale>(dest1, pitch, memory::Load8(luma1), memory::Load8(luma1 + 1), cu, cv);
    luma0 += 2;
    luma1 += 2;
  }
  DestRow0 = dest0;
  DestRow1 = dest1;
  LumaRow0 = luma0;
  LumaRow1 = luma1;
  if constexpr (kYuv) ChromaU = u, ChromaV = v;
  return count + x;
}

// Four doubled source pixels of one row: Y0 C0 Y0 C1 Y1 C2 Y1 C3 ..., chroma(i) giving the
// i-th chroma byte of the 16.
template <class Chroma>
void StoreDoubledStep(uint32_t dest, uint32_t luma, Chroma chroma) {
  for (uint32_t i = 0; i < 8; ++i) {
    uint8_t y = memory::Load8(luma + i / 2);
    memory::Store8(dest + 2 * i, y);
    memory::Store8(dest + 2 * i + 1, chroma(i));
  }
}

// Both rows within each step, row 1's bytes first; n steps of four source pixels.
template <class Chroma>
void Yuy2DoubledPair(uint32_t n, bool yuv, Chroma chroma) {
  if (n == 0) return;
  uint32_t dest0 = DestRow0, dest1 = DestRow1, luma0 = LumaRow0, luma1 = LumaRow1, k = 0;
  for (uint32_t step = 0; step < n; ++step, k += 2) {
    StoreDoubledStep(dest1, luma1, [&](uint32_t i) { return chroma(k, i); });
    StoreDoubledStep(dest0, luma0, [&](uint32_t i) { return chroma(k, i); });
    dest0 += 16, dest1 += 16, luma0 += 4, luma1 += 4;
  }
  DestRow0 = dest0;
  DestRow1 = dest1;
  LumaRow0 = luma0;
  LumaRow1 = luma1;
  if (yuv) ChromaU = ChromaU + 2 * n, ChromaV = ChromaV + 2 * n;
}

}  // namespace

void ConvertGreyYuy2X2Y2(uint32_t x, uint32_t count) { Yuy2Row<false, ConvertScale::kX2Y2>(count); }
GUEST_ROUTINE(0x1A9F60, ConvertGreyYuy2X2Y2, guest::Cdecl);
uint32_t ConvertGreyYuy2X2Y2Pair(uint32_t count, uint32_t x) { return Yuy2Pair<false, ConvertScale::kX2Y2>(count, x); }
GUEST_ROUTINE(0x1A9FF0, ConvertGreyYuy2X2Y2Pair, guest::Cdecl);
void ConvertGreyYuy2X2(uint32_t x, uint32_t count) { Yuy2Row<false, ConvertScale::kX2>(count); }
GUEST_ROUTINE(0x1AA100, ConvertGreyYuy2X2, guest::Cdecl);
uint32_t ConvertGreyYuy2X2Pair(uint32_t count, uint32_t x) { return Yuy2Pair<false, ConvertScale::kX2>(count, x); }
GUEST_ROUTINE(0x1AA170, ConvertGreyYuy2X2Pair, guest::Cdecl);
void ConvertGreyYuy2Y2(uint32_t x, uint32_t count) { Yuy2Row<false, ConvertScale::kY2>(count); }
GUEST_ROUTINE(0x1AA240, ConvertGreyYuy2Y2, guest::Cdecl);
uint32_t ConvertGreyYuy2Y2Pair(uint32_t count, uint32_t x) { return Yuy2Pair<false, ConvertScale::kY2>(count, x); }
GUEST_ROUTINE(0x1AA2A0, ConvertGreyYuy2Y2Pair, guest::Cdecl);
void ConvertYuvYuy2X2Y2(uint32_t x, uint32_t count) { Yuy2Row<true, ConvertScale::kX2Y2>(count); }
GUEST_ROUTINE(0x1AA350, ConvertYuvYuy2X2Y2, guest::Cdecl);
uint32_t ConvertYuvYuy2X2Y2Pair(uint32_t count, uint32_t x) { return Yuy2Pair<true, ConvertScale::kX2Y2>(count, x); }
GUEST_ROUTINE(0x1AA410, ConvertYuvYuy2X2Y2Pair, guest::Cdecl);
void ConvertYuvYuy2X2(uint32_t x, uint32_t count) { Yuy2Row<true, ConvertScale::kX2>(count); }
GUEST_ROUTINE(0x1AA540, ConvertYuvYuy2X2, guest::Cdecl);
uint32_t ConvertYuvYuy2X2Pair(uint32_t count, uint32_t x) { return Yuy2Pair<true, ConvertScale::kX2>(count, x); }
GUEST_ROUTINE(0x1AA5E0, ConvertYuvYuy2X2Pair, guest::Cdecl);
void ConvertYuvYuy2Y2(uint32_t x, uint32_t count) { Yuy2Row<true, ConvertScale::kY2>(count); }
GUEST_ROUTINE(0x1AA6E0, ConvertYuvYuy2Y2, guest::Cdecl);
uint32_t ConvertYuvYuy2Y2Pair(uint32_t count, uint32_t x) { return Yuy2Pair<true, ConvertScale::kY2>(count, x); }
GUEST_ROUTINE(0x1AA760, ConvertYuvYuy2Y2Pair, guest::Cdecl);
void ConvertGreyYuy2(uint32_t x, uint32_t count) { Yuy2Row<false, ConvertScale::kNone>(count); }
GUEST_ROUTINE(0x1AA840, ConvertGreyYuy2, guest::Cdecl);
uint32_t ConvertGreyYuy2Pair(uint32_t count, uint32_t x) { return Yuy2Pair<false, ConvertScale::kNone>(count, x); }
GUEST_ROUTINE(0x1AA890, ConvertGreyYuy2Pair, guest::Cdecl);
void ConvertYuvYuy2(uint32_t x, uint32_t count) { Yuy2Row<true, ConvertScale::kNone>(count); }
GUEST_ROUTINE(0x1AA920, ConvertYuvYuy2, guest::Cdecl);
uint32_t ConvertYuvYuy2Pair(uint32_t count, uint32_t x) { return Yuy2Pair<true, ConvertScale::kNone>(count, x); }
GUEST_ROUTINE(0x1AA990, ConvertYuvYuy2Pair, guest::Cdecl);


// Eight pixels a step, row 0's steps then row 1's over the same chroma. A row runs until its
// destination has reached start + 8 x n - 16, at least once: ceil(n / 2) steps.
void ConvertYuvYuy2PairSimd(uint32_t n) {
  if (n == 0) return;
  const uint32_t u = ChromaU, v = ChromaV;
  uint32_t chromaRead = 0;
  auto row = [&](uint32_t& dest, uint32_t& luma) {
    const uint32_t end = dest + 8 * n - 16;
    uint32_t k = 0;
    bool more;
    do {
      for (uint32_t j = 0; j < 4; ++j) {
        uint32_t word = Yuy2Word(memory::Load8(luma + 2 * j), memory::Load8(u + k + j), memory::Load8(luma + 2 * j + 1),
                                 memory::Load8(v + k + j));
        memory::Store32(dest + 4 * j, word);
      }
      luma += 8;
      k += 4;
      more = dest < end;
      dest += 16;
    } while (more);
    chromaRead = k;
  };
  ConvertBothRows(row);
  ChromaU = u + chromaRead;
  ChromaV = v + chromaRead;
}
GUEST_ROUTINE(0x1AAA50, ConvertYuvYuy2PairSimd, guest::Stdcall);

void ConvertGreyYuy2X2PairSimd(uint32_t n) {
  Yuy2DoubledPair(n, false, [](uint32_t, uint32_t i) { return memory::Load8(SimdGreyChroma + i); });
}
GUEST_ROUTINE(0x1AAB40, ConvertGreyYuy2X2PairSimd, guest::Stdcall);

void ConvertYuvYuy2X2PairSimd(uint32_t n) {
  const uint32_t u = ChromaU, v = ChromaV;
  // Byte i of a step's 16 holds U for even i, V for odd i, of sample i / 4.
  Yuy2DoubledPair(n, true, [&](uint32_t k, uint32_t i) { return memory::Load8((i & 1 ? v : u) + k + i / 4); });
}
GUEST_ROUTINE(0x1AABE0, ConvertYuvYuy2X2PairSimd, guest::Stdcall);

// Four pixels a step with the first four grey chroma bytes; row 0's steps then row 1's.
void ConvertGreyYuy2PairSimd(uint32_t n) {
  if (n == 0) return;
  auto row = [&](uint32_t& dest, uint32_t& luma) {
    for (uint32_t step = 0; step < n; ++step) {
      for (uint32_t i = 0; i < 4; ++i) {
        memory::Store8(dest + 2 * i, memory::Load8(luma + i));
        memory::Store8(dest + 2 * i + 1, memory::Load8(SimdGreyChroma + i));
      }
      luma += 4;
      dest += 8;
    }
  };
  ConvertBothRows(row);
}
GUEST_ROUTINE(0x1AACA0, ConvertGreyYuy2PairSimd, guest::Stdcall);

}  // namespace video
