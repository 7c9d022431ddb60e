/*
 * Produces 32-bit pixels from luma, chroma and alpha rows by two routes. The table route gives
 * ConvertTableRow or ConvertTablePair a policy type whose Make looks one pixel up in guest tables.
 * The lane route computes colours through the SimdColourPair and SimdGreyPair helpers and leaves
 * this code to pack channel lanes, or multiply a grey value, into a pixel. Both depend on tables
 * or constants in guest memory that must be set up beforehand. The two routes also bind
 * differently: table members are Cdecl and lane members Stdcall.
 */
#include "title/video/pixel_convert_32.h"

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/video/pixel_convert.h"

namespace video {
namespace {

// The luma picks the address of its channel entry; the chroma offsets pick entries around
// it. Entries are shifted into place and ORed unmasked: a value above 255 spills into the
// next channel.
uint32_t ChannelPixel32(uint8_t y, const ChromaOffsets& k) {
  // The entry is itself a guest address, and all three channels read around it, unlike the 16-bit
  // code, which has a table for each channel. It must be filled for the luma in use, as it is
  // followed unchecked.
  uint32_t base = memory::Load32(LumaClampBase32 + 4 * y);
  // The cast lets a negative offset wrap to an address below base: an offset of -2 reads the word
  // at base - 8.
  uint32_t blue = memory::Load32(base + 4 * uint32_t(k.blue));
  uint32_t green = memory::Load32(base + 4 * uint32_t(k.green));
  uint32_t red = memory::Load32(base + 4 * uint32_t(k.red));
  // Channel values 0x30 red, 0x20 green and 0x10 blue make 0x00302010. A red value of 0x100 would
  // reach bit 24, inside the top byte.
  return (red << 16) | (green << 8) | blue;
}

// The entry is the complete pixel, top byte included, so whatever the table holds there is stored
// as it is.
struct Grey32 {
  using Pixel = uint32_t;
  static constexpr bool kChroma = false, kAlpha = false;
  static Pixel Make(uint8_t y, const ChromaOffsets&, uint8_t) { return memory::Load32(GreyPixelTable32 + 4 * y); }
};
// The top byte stays zero as long as the red entry is at most 255.
struct Yuv32 {
  using Pixel = uint32_t;
  static constexpr bool kChroma = true, kAlpha = false;
  static Pixel Make(uint8_t y, const ChromaOffsets& k, uint8_t) { return ChannelPixel32(y, k); }
};
// The alpha byte is ORed over the table value's top byte, which is not cleared first.
struct GreyAlpha32 {
  using Pixel = uint32_t;
  static constexpr bool kChroma = false, kAlpha = true;
  // Entry 0x00404040 with alpha 0x80 gives 0x80404040. If the table's top byte were 0xFF, the
  // result would have 0xFF there for any alpha.
  static Pixel Make(uint8_t y, const ChromaOffsets& k, uint8_t a) { return (uint32_t(a) << 24) | Grey32::Make(y, k, a); }
};
// A red entry above 255 would mix into the alpha byte here, since the two are ORed.
struct YuvAlpha32 {
  using Pixel = uint32_t;
  static constexpr bool kChroma = true, kAlpha = true;
  static Pixel Make(uint8_t y, const ChromaOffsets& k, uint8_t a) { return (uint32_t(a) << 24) | ChannelPixel32(y, k); }
};

// Lane packing: clamped values are not saturated to 255, so a larger one spills upwards.
uint32_t PackLanes32(const ColourLanes& l, uint32_t j, uint8_t a) {
  // The alpha parameter plays no part; it is there so that this function and PackLanesAlpha32 have
  // one signature and either can be passed to SimdColourPair.
  return uint32_t(l.blue[j]) | (uint32_t(l.green[j]) << 8) | (uint32_t(l.red[j]) << 16);
}
uint32_t PackLanesAlpha32(const ColourLanes& l, uint32_t j, uint8_t a) {
  return PackLanes32(l, j, a) | (uint32_t(a) << 24);
}

// The grey lane kernel: the colour kernel's luma term and clamp, then two 16-bit multipliers
// per column parity make the two halves of the pixel.
uint32_t GreyLane32(uint8_t y, uint32_t position, uint32_t factors) {
  // Bias and luma term depend on the column within a group of four, the multipliers on its parity:
  // position 6 uses lane 2 and the even pair, position 7 lane 3 and the odd pair.
  const uint32_t lane = position & 3, p = position & 1;
  uint16_t c = SimdClamp(SimdLumaTerm(y, lane), memory::Load16(SimdBias + 2 * lane));
  // The products keep their low 16 bits, so nothing carries from the low half into the high one.
  // With c 0x40 and multipliers 0x0101 and 0x0001, the halves are 0x4040 and 0x0040 and the pixel
  // is 0x00404040.
  uint16_t low = uint16_t(c * memory::Load16(factors + 4 * p));
  // A multiplier pair takes 4 bytes, low half first, so the factor block spans 8 bytes for the two
  // parities.
  uint16_t high = uint16_t(c * memory::Load16(factors + 4 * p + 2));
  return uint32_t(low) | (uint32_t(high) << 16);
}

}  // namespace

// As in the 16-bit set, rows take (x, count) and pairs take (count, x), with nothing in the types
// to catch a swap.
void ConvertGrey32X2(uint32_t x, uint32_t count) { ConvertTableRow<Grey32, ConvertScale::kX2>(x, count); }
GUEST_ROUTINE(0x1A4080, ConvertGrey32X2, guest::Cdecl);
uint32_t ConvertGrey32X2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<Grey32, ConvertScale::kX2>(count, x); }
GUEST_ROUTINE(0x1A40D0, ConvertGrey32X2Pair, guest::Cdecl);
void ConvertGrey32Y2(uint32_t x, uint32_t count) { ConvertTableRow<Grey32, ConvertScale::kY2>(x, count); }
GUEST_ROUTINE(0x1A4160, ConvertGrey32Y2, guest::Cdecl);
uint32_t ConvertGrey32Y2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<Grey32, ConvertScale::kY2>(count, x); }
GUEST_ROUTINE(0x1A41C0, ConvertGrey32Y2Pair, guest::Cdecl);
void ConvertGrey32X2Y2(uint32_t x, uint32_t count) { ConvertTableRow<Grey32, ConvertScale::kX2Y2>(x, count); }
GUEST_ROUTINE(0x1A4260, ConvertGrey32X2Y2, guest::Cdecl);
uint32_t ConvertGrey32X2Y2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<Grey32, ConvertScale::kX2Y2>(count, x); }
GUEST_ROUTINE(0x1A42D0, ConvertGrey32X2Y2Pair, guest::Cdecl);
void ConvertYuv32X2(uint32_t x, uint32_t count) { ConvertTableRow<Yuv32, ConvertScale::kX2>(x, count); }
GUEST_ROUTINE(0x1A43A0, ConvertYuv32X2, guest::Cdecl);
// The 32-bit colour pairs pass the helper's result on, where the 16-bit ones return void, so the
// two families cannot share one declaration pattern.
uint32_t ConvertYuv32X2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<Yuv32, ConvertScale::kX2>(count, x); }
GUEST_ROUTINE(0x1A4470, ConvertYuv32X2Pair, guest::Cdecl);
void ConvertYuv32Y2(uint32_t x, uint32_t count) { ConvertTableRow<Yuv32, ConvertScale::kY2>(x, count); }
GUEST_ROUTINE(0x1A4570, ConvertYuv32Y2, guest::Cdecl);
uint32_t ConvertYuv32Y2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<Yuv32, ConvertScale::kY2>(count, x); }
GUEST_ROUTINE(0x1A4640, ConvertYuv32Y2Pair, guest::Cdecl);
void ConvertYuv32X2Y2(uint32_t x, uint32_t count) { ConvertTableRow<Yuv32, ConvertScale::kX2Y2>(x, count); }
GUEST_ROUTINE(0x1A4760, ConvertYuv32X2Y2, guest::Cdecl);
uint32_t ConvertYuv32X2Y2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<Yuv32, ConvertScale::kX2Y2>(count, x); }
GUEST_ROUTINE(0x1A4850, ConvertYuv32X2Y2Pair, guest::Cdecl);
void ConvertGrey32(uint32_t x, uint32_t count) { ConvertTableRow<Grey32, ConvertScale::kNone>(x, count); }
GUEST_ROUTINE(0x1A49A0, ConvertGrey32, guest::Cdecl);
uint32_t ConvertGrey32Pair(uint32_t count, uint32_t x) { return ConvertTablePair<Grey32, ConvertScale::kNone>(count, x); }
GUEST_ROUTINE(0x1A49F0, ConvertGrey32Pair, guest::Cdecl);
void ConvertYuv32(uint32_t x, uint32_t count) { ConvertTableRow<Yuv32, ConvertScale::kNone>(x, count); }
GUEST_ROUTINE(0x1A4A80, ConvertYuv32, guest::Cdecl);
uint32_t ConvertYuv32Pair(uint32_t count, uint32_t x) { return ConvertTablePair<Yuv32, ConvertScale::kNone>(count, x); }
GUEST_ROUTINE(0x1A4B40, ConvertYuv32Pair, guest::Cdecl);
// From here on the policies set kAlpha, so alpha rows must be pointed at valid data as well as
// luma.
void ConvertGreyAlpha32X2(uint32_t x, uint32_t count) { ConvertTableRow<GreyAlpha32, ConvertScale::kX2>(x, count); }
GUEST_ROUTINE(0x1A5160, ConvertGreyAlpha32X2, guest::Cdecl);
uint32_t ConvertGreyAlpha32X2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<GreyAlpha32, ConvertScale::kX2>(count, x); }
GUEST_ROUTINE(0x1A51D0, ConvertGreyAlpha32X2Pair, guest::Cdecl);
void ConvertGreyAlpha32Y2(uint32_t x, uint32_t count) { ConvertTableRow<GreyAlpha32, ConvertScale::kY2>(x, count); }
GUEST_ROUTINE(0x1A5290, ConvertGreyAlpha32Y2, guest::Cdecl);
uint32_t ConvertGreyAlpha32Y2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<GreyAlpha32, ConvertScale::kY2>(count, x); }
GUEST_ROUTINE(0x1A5300, ConvertGreyAlpha32Y2Pair, guest::Cdecl);
void ConvertGreyAlpha32X2Y2(uint32_t x, uint32_t count) { ConvertTableRow<GreyAlpha32, ConvertScale::kX2Y2>(x, count); }
GUEST_ROUTINE(0x1A53C0, ConvertGreyAlpha32X2Y2, guest::Cdecl);
uint32_t ConvertGreyAlpha32X2Y2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<GreyAlpha32, ConvertScale::kX2Y2>(count, x); }
GUEST_ROUTINE(0x1A5450, ConvertGreyAlpha32X2Y2Pair, guest::Cdecl);
void ConvertYuvAlpha32X2(uint32_t x, uint32_t count) { ConvertTableRow<YuvAlpha32, ConvertScale::kX2>(x, count); }
GUEST_ROUTINE(0x1A5550, ConvertYuvAlpha32X2, guest::Cdecl);
uint32_t ConvertYuvAlpha32X2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<YuvAlpha32, ConvertScale::kX2>(count, x); }
GUEST_ROUTINE(0x1A5630, ConvertYuvAlpha32X2Pair, guest::Cdecl);
void ConvertYuvAlpha32Y2(uint32_t x, uint32_t count) { ConvertTableRow<YuvAlpha32, ConvertScale::kY2>(x, count); }
GUEST_ROUTINE(0x1A5760, ConvertYuvAlpha32Y2, guest::Cdecl);
uint32_t ConvertYuvAlpha32Y2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<YuvAlpha32, ConvertScale::kY2>(count, x); }
GUEST_ROUTINE(0x1A5850, ConvertYuvAlpha32Y2Pair, guest::Cdecl);
void ConvertYuvAlpha32X2Y2(uint32_t x, uint32_t count) { ConvertTableRow<YuvAlpha32, ConvertScale::kX2Y2>(x, count); }
GUEST_ROUTINE(0x1A5990, ConvertYuvAlpha32X2Y2, guest::Cdecl);
uint32_t ConvertYuvAlpha32X2Y2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<YuvAlpha32, ConvertScale::kX2Y2>(count, x); }
GUEST_ROUTINE(0x1A5A90, ConvertYuvAlpha32X2Y2Pair, guest::Cdecl);
void ConvertGreyAlpha32(uint32_t x, uint32_t count) { ConvertTableRow<GreyAlpha32, ConvertScale::kNone>(x, count); }
GUEST_ROUTINE(0x1A5C00, ConvertGreyAlpha32, guest::Cdecl);
uint32_t ConvertGreyAlpha32Pair(uint32_t count, uint32_t x) { return ConvertTablePair<GreyAlpha32, ConvertScale::kNone>(count, x); }
GUEST_ROUTINE(0x1A5C70, ConvertGreyAlpha32Pair, guest::Cdecl);
// Colour and alpha use separate samples: chroma moves on with column parity while alpha is taken
// per pixel.
void ConvertYuvAlpha32(uint32_t x, uint32_t count) { ConvertTableRow<YuvAlpha32, ConvertScale::kNone>(x, count); }
GUEST_ROUTINE(0x1A5D30, ConvertYuvAlpha32, guest::Cdecl);
uint32_t ConvertYuvAlpha32Pair(uint32_t count, uint32_t x) { return ConvertTablePair<YuvAlpha32, ConvertScale::kNone>(count, x); }
GUEST_ROUTINE(0x1A5E10, ConvertYuvAlpha32Pair, guest::Cdecl);


// Lane members.
void ConvertYuv32PairSimd(uint32_t n) { SimdColourPair<uint32_t, 1, false>(n, false, PackLanes32); }
// Stdcall makes the routine remove its one argument itself. Binding it as Cdecl would leave the
// guest stack pointer off by 4 bytes after a call.
GUEST_ROUTINE(0x1A4C30, ConvertYuv32PairSimd, guest::Stdcall);
// The true template argument and the alpha packer belong together: the packer needs the alpha byte
// that this setting asks for.
void ConvertYuvAlpha32PairSimd(uint32_t n) { SimdColourPair<uint32_t, 1, true>(n, false, PackLanesAlpha32); }
GUEST_ROUTINE(0x1A5F40, ConvertYuvAlpha32PairSimd, guest::Stdcall);
// The 2 asks for horizontal doubling; the packer is the same as for the undoubled routine because
// it sees one pixel at a time.
void ConvertYuv32X2PairSimd(uint32_t n) { SimdColourPair<uint32_t, 2, false>(n, false, PackLanes32); }
GUEST_ROUTINE(0x1AB7A0, ConvertYuv32X2PairSimd, guest::Stdcall);
// Differs from the routine before it just in the true argument, which selects the odd variant. The
// two have separate guest addresses, so the caller makes the choice by the address it calls.
void ConvertYuv32X2PairSimdOdd(uint32_t n) { SimdColourPair<uint32_t, 2, false>(n, true, PackLanes32); }
GUEST_ROUTINE(0x1ABA19, ConvertYuv32X2PairSimdOdd, guest::Stdcall);
// The lambda fixes the factor block, so that SimdGreyPair can call the kernel with just a luma
// byte and a position.
void ConvertGrey32PairSimd(uint32_t n) {
  SimdGreyPair<uint32_t, 1>(n, [](uint8_t y, uint32_t i) { return GreyLane32(y, i, SimdGreyFactors32); });
}
GUEST_ROUTINE(0x1ABD40, ConvertGrey32PairSimd, guest::Stdcall);
// The doubled form reads its own factor block, SimdGreyFactors32X2. Changing the multipliers for
// one width therefore leaves the other as it was, and both blocks must be set up if both routines
// are used.
void ConvertGrey32X2PairSimd(uint32_t n) {
  SimdGreyPair<uint32_t, 2>(n, [](uint8_t y, uint32_t i) { return GreyLane32(y, i, SimdGreyFactors32X2); });
}
GUEST_ROUTINE(0x1AB5E0, ConvertGrey32X2PairSimd, guest::Stdcall);

}  // namespace video
