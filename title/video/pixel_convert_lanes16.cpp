#include "title/video/pixel_convert_lanes16.h"

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/video/pixel_convert.h"

namespace video {
namespace {

// A 16-bit lane shift by a 64-bit count: a count above 15 shifts every bit out.
uint16_t ShiftRight16(uint16_t v, uint64_t count) { return count > 15 ? 0 : uint16_t(v >> count); }
uint16_t ShiftLeft16(uint16_t v, uint64_t count) { return count > 15 ? 0 : uint16_t(v << count); }

uint16_t PlaceChannel(uint16_t v, uint32_t right, uint32_t left) {
  return ShiftLeft16(ShiftRight16(v, memory::Load64(right)), memory::Load64(left));
}

uint16_t PackShifts(const ColourLanes& l, uint32_t j, uint8_t) {
  return uint16_t(PlaceChannel(l.blue[j], SimdBlueShiftRight, SimdBlueShiftLeft) |
                  PlaceChannel(l.green[j], SimdGreenShiftRight, SimdGreenShiftLeft) |
                  PlaceChannel(l.red[j], SimdRedShiftRight, SimdRedShiftLeft));
}

// The top four bits of each channel and of the alpha byte; no masking beyond these steps.
uint16_t Pack4444(const ColourLanes& l, uint32_t j, uint8_t a) {
  return uint16_t((l.blue[j] >> 4) | (l.green[j] & 0xFFF0) | (((l.red[j] >> 4) << 8) & 0xFFFF) | ((a & 0xF0) << 8));
}

// The top five bits of each channel under the alpha bit. A channel above 255 reaches into
// its neighbours' bits through the masks, all ORed.
uint16_t Pack1555(const ColourLanes& l, uint32_t j, uint8_t a) {
  return uint16_t(((l.red[j] << 7) & 0xFC00) | ((l.green[j] << 2) & 0xFFE0) | ((l.blue[j] >> 3) & 0x1FFF) |
                  (a >= 128 ? 0x8000 : 0));
}

// The grey lane kernel: offset, scale (no pre-shift), the two-step clamp and a multiplier
// that spreads the grey value over the pixel's fields.
uint16_t GreyLane16(uint8_t y, uint32_t position) {
  const uint32_t lane = position & 3;
  uint16_t offset = memory::Load16(SimdLumaOffset + 2 * lane);
  uint16_t yl = y > offset ? uint16_t(y - offset) : 0;
  int16_t scale = int16_t(memory::Load16(SimdGreyScale16 + 2 * lane));
  int16_t s = int16_t((int32_t(int16_t(yl)) * scale) >> 16);
  uint16_t c = SimdClamp(s, memory::Load16(SimdGreyBias16 + 2 * lane));
  return uint16_t(c * memory::Load16(SimdGreyFactors16 + 2 * lane));
}

}  // namespace

void ConvertYuv16PairSimd(uint32_t n) { SimdColourPair<uint16_t, 1, false>(n, false, PackShifts); }
GUEST_ROUTINE(0x1A7190, ConvertYuv16PairSimd, guest::Stdcall);
void ConvertYuv16PairSimdOdd(uint32_t n) { SimdColourPair<uint16_t, 1, false>(n, true, PackShifts); }
GUEST_ROUTINE(0x1A73D2, ConvertYuv16PairSimdOdd, guest::Stdcall);
void ConvertYuvAlpha4444PairSimd(uint32_t n) { SimdColourPair<uint16_t, 1, true>(n, false, Pack4444); }
GUEST_ROUTINE(0x1A85A0, ConvertYuvAlpha4444PairSimd, guest::Stdcall);
void ConvertYuvAlpha4444PairSimdOdd(uint32_t n) { SimdColourPair<uint16_t, 1, true>(n, true, Pack4444); }
GUEST_ROUTINE(0x1A87F6, ConvertYuvAlpha4444PairSimdOdd, guest::Stdcall);
void ConvertYuvAlpha1555PairSimd(uint32_t n) { SimdColourPair<uint16_t, 1, true>(n, false, Pack1555); }
GUEST_ROUTINE(0x1A9A00, ConvertYuvAlpha1555PairSimd, guest::Stdcall);
void ConvertYuvAlpha1555PairSimdOdd(uint32_t n) { SimdColourPair<uint16_t, 1, true>(n, true, Pack1555); }
GUEST_ROUTINE(0x1A9C55, ConvertYuvAlpha1555PairSimdOdd, guest::Stdcall);
void ConvertYuv16X2PairSimd(uint32_t n) { SimdColourPair<uint16_t, 2, false>(n, false, PackShifts); }
GUEST_ROUTINE(0x1AAE80, ConvertYuv16X2PairSimd, guest::Stdcall);
void ConvertYuv16X2PairSimdOdd(uint32_t n) { SimdColourPair<uint16_t, 2, false>(n, true, PackShifts); }
GUEST_ROUTINE(0x1AB0E0, ConvertYuv16X2PairSimdOdd, guest::Stdcall);
void ConvertGrey16PairSimd(uint32_t n) { SimdGreyPair<uint16_t, 1>(n, GreyLane16); }
GUEST_ROUTINE(0x1AB3E0, ConvertGrey16PairSimd, guest::Stdcall);
void ConvertGrey16X2PairSimd(uint32_t n) { SimdGreyPair<uint16_t, 2>(n, GreyLane16); }
GUEST_ROUTINE(0x1AAD40, ConvertGrey16X2PairSimd, guest::Stdcall);

// Grey through the table, four pixels a step as two 32-bit stores of whole entries: the upper
// half of an even pixel's entry is ORed into the pixel after it. n = 0 would loop 2^32 times
// and does nothing.
void ConvertGrey16PairLookup(uint32_t n) {
  if (n == 0) return;
  auto entry = [](uint32_t luma, uint32_t i) { return memory::Load32(GreyPixelTable16 + 4 * memory::Load8(luma + i)); };
  auto row = [&](uint32_t& dest, uint32_t& luma) {
    for (uint32_t step = 0; step < n; ++step) {
      memory::Store32(dest, entry(luma, 0) | (entry(luma, 1) << 16));
      memory::Store32(dest + 4, entry(luma, 2) | (entry(luma, 3) << 16));
      luma += 4;
      dest += 8;
    }
  };
  ConvertBothRows(row);
}
GUEST_ROUTINE(0x1AB4E4, ConvertGrey16PairLookup, guest::Stdcall);

}  // namespace video
