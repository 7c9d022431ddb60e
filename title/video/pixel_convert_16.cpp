/*
 * Turns rows of luma, chroma and alpha samples into 16-bit pixels by looking them up in tables
 * held in guest memory. Table16 joins a colour source, either one grey lookup or three channel
 * lookups, with an alpha rule, and its Make builds one pixel from one set of samples.
 * ConvertTableRow and ConvertTablePair take that type together with a scaling mode and walk the
 * columns of one or two rows. The public functions are the combinations of these choices, bound to
 * guest addresses. Nothing here fills the tables, so that has to be done before a conversion runs.
 */
#include "title/video/pixel_convert_16.h"

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/video/pixel_convert.h"

namespace video {
namespace {

// Entries lie 4 bytes apart although just the low half is kept: 0x12345678 yields 0x5678. The
// index is signed, and the unsigned arithmetic wraps, so index -1 reads the word at table - 4.
// There is no range check; the caller's index has to stay within what is laid out around the
// table.
uint16_t TableEntry16(uint32_t table, int32_t index) { return uint16_t(memory::Load32(table + 4 * uint32_t(index))); }

// The three channel entries are ORed as they stand: nothing masks one against another.
uint16_t ChannelPixel16(uint8_t y, const ChromaOffsets& k) {
  // The loaded value is a starting index, not a colour, and the chroma offsets move it separately
  // for each channel. With an index of 5 and offsets of 2 for blue, 4 for green and -6 for red,
  // the reads are blue entry 7, green entry 9 and red entry -1, the word before that table.
  int32_t l = int32_t(memory::Load32(LumaIndex16 + 4 * y));
  // No shift is applied, so the entries must already hold their channel at its final bit position.
  return uint16_t(TableEntry16(GreenTable16, l + k.green) | TableEntry16(RedTable16, l + k.red) |
                  TableEntry16(BlueTable16, l + k.blue));
}

// A zero term leaves the colour unchanged under the OR in Table16::Make, including bit 15 if the
// colour entry sets it.
struct NoAlpha16 {
  static constexpr bool kAlpha = false;
  static uint16_t Term(uint8_t) { return 0; }
};
// The whole low half of the alpha entry reaches the pixel, so bits outside the alpha field would
// alter the colour: entry 0x7777A100 over colour 0x0F0F gives 0xAF0F.
struct AlphaTable4444 {
  static constexpr bool kAlpha = true;
  static uint16_t Term(uint8_t a) { return TableEntry16(AlphaTable16, a); }
};
// Needs no table: alpha 127 adds nothing and alpha 128 adds 0x8000. The OR can set bit 15 but not
// clear it, so a colour entry that already has it keeps it even at alpha 0.
struct AlphaBit1555 {
  static constexpr bool kAlpha = true;
  static uint16_t Term(uint8_t a) { return a >= 128 ? 0x8000 : 0; }
};

// The pixel policy handed to the row and pair templates. Make takes the same three inputs in each
// instance so that the templates can call it uniformly, while kChroma and kAlpha state which of
// them count. The flags must agree with what Make uses.
template <bool kYuv, class Alpha>
struct Table16 {
  using Pixel = uint16_t;
  static constexpr bool kChroma = kYuv, kAlpha = Alpha::kAlpha;
  static Pixel Make(uint8_t y, const ChromaOffsets& k, uint8_t a) {
    // kYuv is fixed at compile time: a grey instance does a single lookup by luma and ignores k.
    uint16_t colour = kYuv ? ChannelPixel16(y, k) : TableEntry16(GreyPixelTable16, y);
    return uint16_t(colour | Alpha::Term(a));
  }
};
using Grey16 = Table16<false, NoAlpha16>;
using Yuv16 = Table16<true, NoAlpha16>;
using GreyAlpha4444 = Table16<false, AlphaTable4444>;
using YuvAlpha4444 = Table16<true, AlphaTable4444>;
using GreyAlpha1555 = Table16<false, AlphaBit1555>;
using YuvAlpha1555 = Table16<true, AlphaBit1555>;

}  // namespace

// Row functions take (x, count) but Pair functions take (count, x). Both arguments are uint32_t,
// so a swapped call still compiles.
void ConvertGrey16Y2(uint32_t x, uint32_t count) { ConvertTableRow<Grey16, ConvertScale::kY2>(x, count); }
// The address is the name under which guest code and the tests reach the routine. Cdecl leaves the
// two arguments on the stack for the caller to remove.
GUEST_ROUTINE(0x1A6520, ConvertGrey16Y2, guest::Cdecl);
// The helper's result is part of the contract: a grey pair answers count + x, for example 17 for
// count 10 and x 7.
uint32_t ConvertGrey16Y2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<Grey16, ConvertScale::kY2>(count, x); }
GUEST_ROUTINE(0x1A6580, ConvertGrey16Y2Pair, guest::Cdecl);
void ConvertGrey16X2(uint32_t x, uint32_t count) { ConvertTableRow<Grey16, ConvertScale::kX2>(x, count); }
GUEST_ROUTINE(0x1A6620, ConvertGrey16X2, guest::Cdecl);
uint32_t ConvertGrey16X2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<Grey16, ConvertScale::kX2>(count, x); }
GUEST_ROUTINE(0x1A6670, ConvertGrey16X2Pair, guest::Cdecl);
// Doubling both ways stores a pixel four times, twice across and again on the row below, so two
// pixels advance the destination by 8 bytes.
void ConvertGrey16X2Y2(uint32_t x, uint32_t count) { ConvertTableRow<Grey16, ConvertScale::kX2Y2>(x, count); }
GUEST_ROUTINE(0x1A6700, ConvertGrey16X2Y2, guest::Cdecl);
uint32_t ConvertGrey16X2Y2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<Grey16, ConvertScale::kX2Y2>(count, x); }
GUEST_ROUTINE(0x1A6770, ConvertGrey16X2Y2Pair, guest::Cdecl);
void ConvertYuv16Y2(uint32_t x, uint32_t count) { ConvertTableRow<Yuv16, ConvertScale::kY2>(x, count); }
GUEST_ROUTINE(0x1A6850, ConvertYuv16Y2, guest::Cdecl);
// The 16-bit colour pairs discard the helper's result and return void, unlike the grey pairs.
void ConvertYuv16Y2Pair(uint32_t count, uint32_t x) { ConvertTablePair<Yuv16, ConvertScale::kY2>(count, x); }
GUEST_ROUTINE(0x1A6930, ConvertYuv16Y2Pair, guest::Cdecl);
void ConvertYuv16X2(uint32_t x, uint32_t count) { ConvertTableRow<Yuv16, ConvertScale::kX2>(x, count); }
GUEST_ROUTINE(0x1A6A60, ConvertYuv16X2, guest::Cdecl);
void ConvertYuv16X2Pair(uint32_t count, uint32_t x) { ConvertTablePair<Yuv16, ConvertScale::kX2>(count, x); }
GUEST_ROUTINE(0x1A6B40, ConvertYuv16X2Pair, guest::Cdecl);
void ConvertYuv16X2Y2(uint32_t x, uint32_t count) { ConvertTableRow<Yuv16, ConvertScale::kX2Y2>(x, count); }
GUEST_ROUTINE(0x1A6C70, ConvertYuv16X2Y2, guest::Cdecl);
void ConvertYuv16X2Y2Pair(uint32_t count, uint32_t x) { ConvertTablePair<Yuv16, ConvertScale::kX2Y2>(count, x); }
GUEST_ROUTINE(0x1A6D70, ConvertYuv16X2Y2Pair, guest::Cdecl);
void ConvertGrey16(uint32_t x, uint32_t count) { ConvertTableRow<Grey16, ConvertScale::kNone>(x, count); }
GUEST_ROUTINE(0x1A6EE0, ConvertGrey16, guest::Cdecl);
uint32_t ConvertGrey16Pair(uint32_t count, uint32_t x) { return ConvertTablePair<Grey16, ConvertScale::kNone>(count, x); }
GUEST_ROUTINE(0x1A6F30, ConvertGrey16Pair, guest::Cdecl);
void ConvertYuv16(uint32_t x, uint32_t count) { ConvertTableRow<Yuv16, ConvertScale::kNone>(x, count); }
GUEST_ROUTINE(0x1A6FB0, ConvertYuv16, guest::Cdecl);
void ConvertYuv16Pair(uint32_t count, uint32_t x) { ConvertTablePair<Yuv16, ConvertScale::kNone>(count, x); }
GUEST_ROUTINE(0x1A7080, ConvertYuv16Pair, guest::Cdecl);
// This group also consumes alpha, one byte per source pixel however often that pixel is stored.
void ConvertGreyAlpha4444Y2(uint32_t x, uint32_t count) { ConvertTableRow<GreyAlpha4444, ConvertScale::kY2>(x, count); }
GUEST_ROUTINE(0x1A76C0, ConvertGreyAlpha4444Y2, guest::Cdecl);
uint32_t ConvertGreyAlpha4444Y2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<GreyAlpha4444, ConvertScale::kY2>(count, x); }
GUEST_ROUTINE(0x1A7730, ConvertGreyAlpha4444Y2Pair, guest::Cdecl);
void ConvertGreyAlpha4444X2(uint32_t x, uint32_t count) { ConvertTableRow<GreyAlpha4444, ConvertScale::kX2>(x, count); }
GUEST_ROUTINE(0x1A7810, ConvertGreyAlpha4444X2, guest::Cdecl);
uint32_t ConvertGreyAlpha4444X2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<GreyAlpha4444, ConvertScale::kX2>(count, x); }
GUEST_ROUTINE(0x1A7880, ConvertGreyAlpha4444X2Pair, guest::Cdecl);
void ConvertGreyAlpha4444X2Y2(uint32_t x, uint32_t count) { ConvertTableRow<GreyAlpha4444, ConvertScale::kX2Y2>(x, count); }
GUEST_ROUTINE(0x1A7950, ConvertGreyAlpha4444X2Y2, guest::Cdecl);
uint32_t ConvertGreyAlpha4444X2Y2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<GreyAlpha4444, ConvertScale::kX2Y2>(count, x); }
GUEST_ROUTINE(0x1A79E0, ConvertGreyAlpha4444X2Y2Pair, guest::Cdecl);
void ConvertYuvAlpha4444Y2(uint32_t x, uint32_t count) { ConvertTableRow<YuvAlpha4444, ConvertScale::kY2>(x, count); }
GUEST_ROUTINE(0x1A7AF0, ConvertYuvAlpha4444Y2, guest::Cdecl);
void ConvertYuvAlpha4444Y2Pair(uint32_t count, uint32_t x) { ConvertTablePair<YuvAlpha4444, ConvertScale::kY2>(count, x); }
GUEST_ROUTINE(0x1A7BE0, ConvertYuvAlpha4444Y2Pair, guest::Cdecl);
void ConvertYuvAlpha4444X2(uint32_t x, uint32_t count) { ConvertTableRow<YuvAlpha4444, ConvertScale::kX2>(x, count); }
GUEST_ROUTINE(0x1A7D40, ConvertYuvAlpha4444X2, guest::Cdecl);
void ConvertYuvAlpha4444X2Pair(uint32_t count, uint32_t x) { ConvertTablePair<YuvAlpha4444, ConvertScale::kX2>(count, x); }
GUEST_ROUTINE(0x1A7E30, ConvertYuvAlpha4444X2Pair, guest::Cdecl);
void ConvertYuvAlpha4444X2Y2(uint32_t x, uint32_t count) { ConvertTableRow<YuvAlpha4444, ConvertScale::kX2Y2>(x, count); }
GUEST_ROUTINE(0x1A7F90, ConvertYuvAlpha4444X2Y2, guest::Cdecl);
void ConvertYuvAlpha4444X2Y2Pair(uint32_t count, uint32_t x) { ConvertTablePair<YuvAlpha4444, ConvertScale::kX2Y2>(count, x); }
GUEST_ROUTINE(0x1A80A0, ConvertYuvAlpha4444X2Y2Pair, guest::Cdecl);
void ConvertGreyAlpha4444(uint32_t x, uint32_t count) { ConvertTableRow<GreyAlpha4444, ConvertScale::kNone>(x, count); }
GUEST_ROUTINE(0x1A8240, ConvertGreyAlpha4444, guest::Cdecl);
uint32_t ConvertGreyAlpha4444Pair(uint32_t count, uint32_t x) { return ConvertTablePair<GreyAlpha4444, ConvertScale::kNone>(count, x); }
GUEST_ROUTINE(0x1A82A0, ConvertGreyAlpha4444Pair, guest::Cdecl);
// Beyond the chroma offsets, a pixel here takes five table reads: the luma index, three channels
// and the alpha term.
void ConvertYuvAlpha4444(uint32_t x, uint32_t count) { ConvertTableRow<YuvAlpha4444, ConvertScale::kNone>(x, count); }
GUEST_ROUTINE(0x1A8360, ConvertYuvAlpha4444, guest::Cdecl);
void ConvertYuvAlpha4444Pair(uint32_t count, uint32_t x) { ConvertTablePair<YuvAlpha4444, ConvertScale::kNone>(count, x); }
GUEST_ROUTINE(0x1A8450, ConvertYuvAlpha4444Pair, guest::Cdecl);
// From here on alpha comes from a comparison, so AlphaTable16 need not be filled for these
// members.
void ConvertGreyAlpha1555Y2(uint32_t x, uint32_t count) { ConvertTableRow<GreyAlpha1555, ConvertScale::kY2>(x, count); }
GUEST_ROUTINE(0x1A8AE0, ConvertGreyAlpha1555Y2, guest::Cdecl);
uint32_t ConvertGreyAlpha1555Y2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<GreyAlpha1555, ConvertScale::kY2>(count, x); }
GUEST_ROUTINE(0x1A8B50, ConvertGreyAlpha1555Y2Pair, guest::Cdecl);
void ConvertGreyAlpha1555X2(uint32_t x, uint32_t count) { ConvertTableRow<GreyAlpha1555, ConvertScale::kX2>(x, count); }
GUEST_ROUTINE(0x1A8C30, ConvertGreyAlpha1555X2, guest::Cdecl);
uint32_t ConvertGreyAlpha1555X2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<GreyAlpha1555, ConvertScale::kX2>(count, x); }
GUEST_ROUTINE(0x1A8CA0, ConvertGreyAlpha1555X2Pair, guest::Cdecl);
void ConvertGreyAlpha1555X2Y2(uint32_t x, uint32_t count) { ConvertTableRow<GreyAlpha1555, ConvertScale::kX2Y2>(x, count); }
GUEST_ROUTINE(0x1A8D70, ConvertGreyAlpha1555X2Y2, guest::Cdecl);
uint32_t ConvertGreyAlpha1555X2Y2Pair(uint32_t count, uint32_t x) { return ConvertTablePair<GreyAlpha1555, ConvertScale::kX2Y2>(count, x); }
GUEST_ROUTINE(0x1A8E00, ConvertGreyAlpha1555X2Y2Pair, guest::Cdecl);
void ConvertYuvAlpha1555Y2(uint32_t x, uint32_t count) { ConvertTableRow<YuvAlpha1555, ConvertScale::kY2>(x, count); }
GUEST_ROUTINE(0x1A8F10, ConvertYuvAlpha1555Y2, guest::Cdecl);
void ConvertYuvAlpha1555Y2Pair(uint32_t count, uint32_t x) { ConvertTablePair<YuvAlpha1555, ConvertScale::kY2>(count, x); }
GUEST_ROUTINE(0x1A9000, ConvertYuvAlpha1555Y2Pair, guest::Cdecl);
void ConvertYuvAlpha1555X2(uint32_t x, uint32_t count) { ConvertTableRow<YuvAlpha1555, ConvertScale::kX2>(x, count); }
GUEST_ROUTINE(0x1A9180, ConvertYuvAlpha1555X2, guest::Cdecl);
void ConvertYuvAlpha1555X2Pair(uint32_t count, uint32_t x) { ConvertTablePair<YuvAlpha1555, ConvertScale::kX2>(count, x); }
GUEST_ROUTINE(0x1A9270, ConvertYuvAlpha1555X2Pair, guest::Cdecl);
void ConvertYuvAlpha1555X2Y2(uint32_t x, uint32_t count) { ConvertTableRow<YuvAlpha1555, ConvertScale::kX2Y2>(x, count); }
GUEST_ROUTINE(0x1A93E0, ConvertYuvAlpha1555X2Y2, guest::Cdecl);
void ConvertYuvAlpha1555X2Y2Pair(uint32_t count, uint32_t x) { ConvertTablePair<YuvAlpha1555, ConvertScale::kX2Y2>(count, x); }
GUEST_ROUTINE(0x1A94F0, ConvertYuvAlpha1555X2Y2Pair, guest::Cdecl);
void ConvertGreyAlpha1555(uint32_t x, uint32_t count) { ConvertTableRow<GreyAlpha1555, ConvertScale::kNone>(x, count); }
GUEST_ROUTINE(0x1A96A0, ConvertGreyAlpha1555, guest::Cdecl);
uint32_t ConvertGreyAlpha1555Pair(uint32_t count, uint32_t x) { return ConvertTablePair<GreyAlpha1555, ConvertScale::kNone>(count, x); }
GUEST_ROUTINE(0x1A9700, ConvertGreyAlpha1555Pair, guest::Cdecl);
// The parity of x matters for colour sources: starting at x 1 with count 2, the first pixel uses
// the first chroma sample and the second pixel the next one.
void ConvertYuvAlpha1555(uint32_t x, uint32_t count) { ConvertTableRow<YuvAlpha1555, ConvertScale::kNone>(x, count); }
GUEST_ROUTINE(0x1A97B0, ConvertYuvAlpha1555, guest::Cdecl);
// The two rows share their chroma samples but read separate luma and alpha bytes.
void ConvertYuvAlpha1555Pair(uint32_t count, uint32_t x) { ConvertTablePair<YuvAlpha1555, ConvertScale::kNone>(count, x); }
GUEST_ROUTINE(0x1A98A0, ConvertYuvAlpha1555Pair, guest::Cdecl);


}  // namespace video
