/*
 * Checks the 16-bit conversion routines by calling them through their guest addresses and
 * comparing stored pixels, moved row pointers and answers. A table-driven test runs the listed
 * members through a shared checker, and the tests after it plant a few table entries by hand to
 * pin down one rule at a time. The fixture supplies the sample rows, the destinations and the
 * helpers that fill tables or reset pointers. Since a conversion moves the guest's row pointers, a
 * test that converts again from the start has to reset them first.
 */
#include "title/video/pixel_convert_16.h"

#include <cstdint>

#include "host/testing/guest_test.h"
#include "title/video/pixel_convert.h"
#include "title/video/test_pixel_convert.h"

namespace video {
namespace {

using guest::Cdecl;
using video_testing::Lay;
using video_testing::Scl;
using video_testing::Src;
using video_testing::TableMember;

// Rows follow address order, 16 to a layout. The first flag is true for the Pair members and the
// second for those pairs that answer count + x, which are the grey-source ones. A member left out
// of this list is not covered by the table-driven test, and an address here must match its
// GUEST_ROUTINE binding.
const TableMember kTable16Members[] = {
    {"ConvertGrey16Y2", 0x1A6520, Src::kGrey, Lay::k16, Scl::kY2, false, false},
    {"ConvertGrey16Y2Pair", 0x1A6580, Src::kGrey, Lay::k16, Scl::kY2, true, true},
    {"ConvertGrey16X2", 0x1A6620, Src::kGrey, Lay::k16, Scl::kX2, false, false},
    {"ConvertGrey16X2Pair", 0x1A6670, Src::kGrey, Lay::k16, Scl::kX2, true, true},
    {"ConvertGrey16X2Y2", 0x1A6700, Src::kGrey, Lay::k16, Scl::kX2Y2, false, false},
    {"ConvertGrey16X2Y2Pair", 0x1A6770, Src::kGrey, Lay::k16, Scl::kX2Y2, true, true},
    {"ConvertYuv16Y2", 0x1A6850, Src::kYuv, Lay::k16, Scl::kY2, false, false},
    {"ConvertYuv16Y2Pair", 0x1A6930, Src::kYuv, Lay::k16, Scl::kY2, true, false},
    {"ConvertYuv16X2", 0x1A6A60, Src::kYuv, Lay::k16, Scl::kX2, false, false},
    {"ConvertYuv16X2Pair", 0x1A6B40, Src::kYuv, Lay::k16, Scl::kX2, true, false},
    {"ConvertYuv16X2Y2", 0x1A6C70, Src::kYuv, Lay::k16, Scl::kX2Y2, false, false},
    {"ConvertYuv16X2Y2Pair", 0x1A6D70, Src::kYuv, Lay::k16, Scl::kX2Y2, true, false},
    {"ConvertGrey16", 0x1A6EE0, Src::kGrey, Lay::k16, Scl::kNone, false, false},
    {"ConvertGrey16Pair", 0x1A6F30, Src::kGrey, Lay::k16, Scl::kNone, true, true},
    {"ConvertYuv16", 0x1A6FB0, Src::kYuv, Lay::k16, Scl::kNone, false, false},
    {"ConvertYuv16Pair", 0x1A7080, Src::kYuv, Lay::k16, Scl::kNone, true, false},
    {"ConvertGreyAlpha4444Y2", 0x1A76C0, Src::kGreyAlpha, Lay::k4444, Scl::kY2, false, false},
    {"ConvertGreyAlpha4444Y2Pair", 0x1A7730, Src::kGreyAlpha, Lay::k4444, Scl::kY2, true, true},
    {"ConvertGreyAlpha4444X2", 0x1A7810, Src::kGreyAlpha, Lay::k4444, Scl::kX2, false, false},
    {"ConvertGreyAlpha4444X2Pair", 0x1A7880, Src::kGreyAlpha, Lay::k4444, Scl::kX2, true, true},
    {"ConvertGreyAlpha4444X2Y2", 0x1A7950, Src::kGreyAlpha, Lay::k4444, Scl::kX2Y2, false, false},
    {"ConvertGreyAlpha4444X2Y2Pair", 0x1A79E0, Src::kGreyAlpha, Lay::k4444, Scl::kX2Y2, true, true},
    {"ConvertYuvAlpha4444Y2", 0x1A7AF0, Src::kYuvAlpha, Lay::k4444, Scl::kY2, false, false},
    {"ConvertYuvAlpha4444Y2Pair", 0x1A7BE0, Src::kYuvAlpha, Lay::k4444, Scl::kY2, true, false},
    {"ConvertYuvAlpha4444X2", 0x1A7D40, Src::kYuvAlpha, Lay::k4444, Scl::kX2, false, false},
    {"ConvertYuvAlpha4444X2Pair", 0x1A7E30, Src::kYuvAlpha, Lay::k4444, Scl::kX2, true, false},
    {"ConvertYuvAlpha4444X2Y2", 0x1A7F90, Src::kYuvAlpha, Lay::k4444, Scl::kX2Y2, false, false},
    {"ConvertYuvAlpha4444X2Y2Pair", 0x1A80A0, Src::kYuvAlpha, Lay::k4444, Scl::kX2Y2, true, false},
    {"ConvertGreyAlpha4444", 0x1A8240, Src::kGreyAlpha, Lay::k4444, Scl::kNone, false, false},
    {"ConvertGreyAlpha4444Pair", 0x1A82A0, Src::kGreyAlpha, Lay::k4444, Scl::kNone, true, true},
    {"ConvertYuvAlpha4444", 0x1A8360, Src::kYuvAlpha, Lay::k4444, Scl::kNone, false, false},
    {"ConvertYuvAlpha4444Pair", 0x1A8450, Src::kYuvAlpha, Lay::k4444, Scl::kNone, true, false},
    {"ConvertGreyAlpha1555Y2", 0x1A8AE0, Src::kGreyAlpha, Lay::k1555, Scl::kY2, false, false},
    {"ConvertGreyAlpha1555Y2Pair", 0x1A8B50, Src::kGreyAlpha, Lay::k1555, Scl::kY2, true, true},
    {"ConvertGreyAlpha1555X2", 0x1A8C30, Src::kGreyAlpha, Lay::k1555, Scl::kX2, false, false},
    {"ConvertGreyAlpha1555X2Pair", 0x1A8CA0, Src::kGreyAlpha, Lay::k1555, Scl::kX2, true, true},
    {"ConvertGreyAlpha1555X2Y2", 0x1A8D70, Src::kGreyAlpha, Lay::k1555, Scl::kX2Y2, false, false},
    {"ConvertGreyAlpha1555X2Y2Pair", 0x1A8E00, Src::kGreyAlpha, Lay::k1555, Scl::kX2Y2, true, true},
    {"ConvertYuvAlpha1555Y2", 0x1A8F10, Src::kYuvAlpha, Lay::k1555, Scl::kY2, false, false},
    {"ConvertYuvAlpha1555Y2Pair", 0x1A9000, Src::kYuvAlpha, Lay::k1555, Scl::kY2, true, false},
    {"ConvertYuvAlpha1555X2", 0x1A9180, Src::kYuvAlpha, Lay::k1555, Scl::kX2, false, false},
    {"ConvertYuvAlpha1555X2Pair", 0x1A9270, Src::kYuvAlpha, Lay::k1555, Scl::kX2, true, false},
    {"ConvertYuvAlpha1555X2Y2", 0x1A93E0, Src::kYuvAlpha, Lay::k1555, Scl::kX2Y2, false, false},
    {"ConvertYuvAlpha1555X2Y2Pair", 0x1A94F0, Src::kYuvAlpha, Lay::k1555, Scl::kX2Y2, true, false},
    {"ConvertGreyAlpha1555", 0x1A96A0, Src::kGreyAlpha, Lay::k1555, Scl::kNone, false, false},
    {"ConvertGreyAlpha1555Pair", 0x1A9700, Src::kGreyAlpha, Lay::k1555, Scl::kNone, true, true},
    {"ConvertYuvAlpha1555", 0x1A97B0, Src::kYuvAlpha, Lay::k1555, Scl::kNone, false, false},
    {"ConvertYuvAlpha1555Pair", 0x1A98A0, Src::kYuvAlpha, Lay::k1555, Scl::kNone, true, false},
};

// Adds 16-bit reads of the output to the shared fixture.
class PixelConvert16Test : public video_testing::PixelConvertFixture {
 protected:
  // Offsets are in bytes from the fixed start of the row, so pixel i is at 2 * i. The guest's
  // DestRow0 is no substitute, because it has moved on after a call.
  uint16_t D0(uint32_t offset) { return memory::Load16(dest0 + offset); }
  uint16_t D1(uint32_t offset) { return memory::Load16(dest1 + offset); }
};

TEST_F(PixelConvert16Test, EveryMemberWalksScalesAndLooksUpAsItsGroupSays) {
  // The tables have to be filled before the loop, as the expected pixels depend on their contents.
  PlantTables();
  // The runs cover an even start with an odd count, an odd start, where chroma steps after the
  // first pixel, and a count of zero.
  struct Run {
    uint32_t x, count;
  } runs[] = {{0, 5}, {7, 4}, {2, 0}};
  for (const TableMember& m : kTable16Members) {
    for (const Run& r : runs) {
      // Adds the start and count to a failure message, since one member is checked with several
      // runs.
      SCOPED_TRACE(testing::Message() << "x " << r.x << " count " << r.count);
      CheckTableMember(m, r.x, r.count);
    }
  }
}

TEST_F(PixelConvert16Test, AColourPixelOrsItsThreeChannelEntries) {
  // Luma 0x40 maps to index 5. The blue offset is 2, the green one -3 + 7 = 4 and the red one -6,
  // which leads to blue entry 7, green entry 9 and red entry -1.
  PlantU32(LumaIndex16 + 4 * 0x40, 5);
  PlantU32(ChromaUBlueOffset + 4 * 0x30, 2);
  PlantU32(ChromaUGreenOffset + 4 * 0x30, uint32_t(-3));
  PlantU32(ChromaVGreenOffset + 4 * 0x90, 7);
  PlantU32(ChromaVRedOffset + 4 * 0x90, uint32_t(-6));
  PlantU32(BlueTable16 + 4 * 7, 0xAB00001F);
  PlantU32(GreenTable16 + 4 * 9, 0xCD0007E1);  // bit 0 also set by blue: it stays set
  // Index -1 lies one word before the table, which proves that offsets are applied as signed
  // values.
  PlantU32(RedTable16 - 4 * 1, 0xEF00F800);
  memory::Store8(luma0, 0x40);
  memory::Store8(chromaU, 0x30);
  memory::Store8(chromaV, 0x90);
  Call<Cdecl, void(uint32_t, uint32_t)>(0x1A6FB0, 0u, 1u);  // ConvertYuv16
  // 0x001F, 0x07E1 and 0xF800 ORed give 0xFFFF. Adding them would carry through to 0x0000, and the
  // high halves 0xAB00, 0xCD00 and 0xEF00 must not appear.
  EXPECT_EQ(D0(0), 0xFFFF);
  // 0xEEEE is what untouched destination memory reads as, so a count of 1 stored one pixel.
  EXPECT_EQ(D0(2), 0xEEEE);
  EXPECT_EQ(ChromaU, chromaU);  // column 0 is even
}

TEST_F(PixelConvert16Test, OnlyTheLowHalfOfAGreyEntryIsStored) {
  PlantU32(GreyPixelTable16 + 4 * 0x11, 0x12345678);
  Call<Cdecl, void(uint32_t, uint32_t)>(0x1A6EE0, 9u, 1u);  // ConvertGrey16
  EXPECT_EQ(D0(0), 0x5678);
  EXPECT_EQ(D0(2), 0xEEEE);
  // One 16-bit pixel moves the destination pointer by 2 bytes; the odd start x of 9 does not shift
  // it.
  EXPECT_EQ(DestRow0, dest0 + 2);
}

TEST_F(PixelConvert16Test, GreyPairAnswersCountPlusXAndLeavesTheChroma) {
  // For grey sources x enters the answer, 10 + 7, but not the walk: chroma stays put and the
  // destinations move by 10 pixels, or 20 bytes.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(0x1A6F30, 10u, 7u)), 17u);  // ConvertGrey16Pair
  EXPECT_EQ(ChromaU, chromaU);
  EXPECT_EQ(ChromaV, chromaV);
  EXPECT_EQ(DestRow0, dest0 + 20);
  EXPECT_EQ(DestRow1, dest1 + 20);
  EXPECT_EQ(LumaRow1, luma1 + 10);
}

TEST_F(PixelConvert16Test, YuvPairGivesBothRowsTheSameChroma) {
  // Channel entries by luma only: luma index = luma, offsets 0 except a blue offset per U.
  for (uint32_t i = 0; i < 256; ++i) {
    // With the index equal to the luma and the blue offset equal to U, a pixel is simply luma + U,
    // so its value shows which samples were used.
    PlantU32(LumaIndex16 + 4 * i, i);
    PlantU32(ChromaUBlueOffset + 4 * i, i);
  }
  // The largest sum is 255 + 255 = 510, so 512 entries cover it.
  for (uint32_t i = 0; i < 512; ++i) PlantU32(BlueTable16 + 4 * i, i);
  memory::Store8(luma0, 1), memory::Store8(luma0 + 1, 2), memory::Store8(luma0 + 2, 3);
  memory::Store8(luma1, 0x21), memory::Store8(luma1 + 1, 0x22), memory::Store8(luma1 + 2, 0x23);
  memory::Store8(chromaU, 0x40), memory::Store8(chromaU + 1, 0x80), memory::Store8(chromaU + 2, 0xC0);
  Call<Cdecl, void(uint32_t, uint32_t)>(0x1A7080, 3u, 1u);  // ConvertYuv16Pair (count 3, x 1)
  // Column 1 uses the first sample, columns 2 and 3 the next.
  EXPECT_EQ(D0(0), 0x41);
  // Row 1 has luma 0x21 and the same U of 0x40 as row 0, which makes 0x61.
  EXPECT_EQ(D1(0), 0x61);
  EXPECT_EQ(D0(2), 0x82);
  EXPECT_EQ(D1(2), 0xA2);
  // Column 3 still uses U 0x80, giving 3 + 0x80. Moving on too early would pick up 0xC0 and give
  // 0xC3.
  EXPECT_EQ(D0(4), 0x83);
  EXPECT_EQ(D1(4), 0xA3);
  // Chroma steps after the odd columns 1 and 3, hence twice for three pixels.
  EXPECT_EQ(ChromaU, chromaU + 2);
  EXPECT_EQ(ChromaV, chromaV + 2);
}

TEST_F(PixelConvert16Test, DoubledBothWaysMakesFourStoresAPixel) {
  PlantU32(GreyPixelTable16 + 4 * 0x11, 0x1234);
  PlantU32(GreyPixelTable16 + 4 * 0x18, 0x5678);
  Call<Cdecl, void(uint32_t, uint32_t)>(0x1A6700, 5u, 2u);  // ConvertGrey16X2Y2
  // The second pass looks one pitch further down, where the vertical doubling must have left the
  // same pixels.
  for (uint32_t row : {0u, kPitch}) {
    EXPECT_EQ(D0(row + 0), 0x1234);
    EXPECT_EQ(D0(row + 2), 0x1234);
    EXPECT_EQ(D0(row + 4), 0x5678);
    EXPECT_EQ(D0(row + 6), 0x5678);
    EXPECT_EQ(D0(row + 8), 0xEEEE);
  }
  // Two pixels, doubled across, of 2 bytes make 8. The pointer stays on its own row although the
  // row below was written too.
  EXPECT_EQ(DestRow0, dest0 + 8);
  EXPECT_EQ(LumaRow0, luma0 + 2);
}

TEST_F(PixelConvert16Test, AlphaTableTermIsOredAndEachRowReadsItsAlpha) {
  PlantU32(GreyPixelTable16 + 4 * 0x11, 0x0F0F);
  PlantU32(GreyPixelTable16 + 4 * 0xF3, 0x0123);
  PlantU32(AlphaTable16 + 4 * 0x05, 0x7777A100);  // bit 8 also in the grey entry
  PlantU32(AlphaTable16 + 4 * 0xFA, 0xF000);
  // ConvertGreyAlpha4444Pair (count 4, x 1)
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(0x1A82A0, 4u, 1u)), 5u);
  // 0x0F0F ORed with 0xA100 is 0xAF0F; an addition would carry out of the shared bit 8 and give
  // 0xB00F.
  EXPECT_EQ(D0(0), 0xAF0F);
  // Row 1 finds alpha 0xFA and so 0xF000. Reusing the alpha of row 0 would give 0xA123.
  EXPECT_EQ(D1(0), 0xF123);
  EXPECT_EQ(AlphaRow0, alpha0 + 4);
  EXPECT_EQ(AlphaRow1, alpha1 + 4);
  EXPECT_EQ(ChromaU, chromaU);
}

TEST_F(PixelConvert16Test, OneBitAlphaIsBitSevenOfTheAlphaByte) {
  PlantU32(GreyPixelTable16 + 4 * 0x11, 0x1234);
  PlantU32(GreyPixelTable16 + 4 * 0x18, 0x9234);  // bit 15 of the entry survives any alpha
  // The values sit on both sides of the 128 threshold and at both ends of the byte range.
  struct Case {
    uint8_t alpha;
    uint16_t first, second;
  } cases[] = {{127, 0x1234, 0x9234}, {128, 0x9234, 0x9234}, {255, 0x9234, 0x9234}, {0, 0x1234, 0x9234}};
  for (const Case& k : cases) {
    // The previous call moved the pointers, so they go back before the alpha bytes are stored and
    // read again.
    PointState();
    memory::Store8(alpha0, k.alpha);
    memory::Store8(alpha0 + 1, k.alpha);
    Call<Cdecl, void(uint32_t, uint32_t)>(0x1A96A0, 0u, 2u);  // ConvertGreyAlpha1555
    EXPECT_EQ(D0(0), k.first) << int(k.alpha);
    EXPECT_EQ(D0(2), k.second) << int(k.alpha);
  }
  PointState();
  // ConvertGreyAlpha1555Pair (count 3, x 5)
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(0x1A9700, 3u, 5u)), 8u);
  EXPECT_EQ(AlphaRow0, alpha0 + 3);
  EXPECT_EQ(AlphaRow1, alpha1 + 3);
  EXPECT_EQ(DestRow1, dest1 + 6);
  EXPECT_EQ(ChromaV, chromaV);
  PointState();
  // ConvertGreyAlpha1555X2Y2Pair (count 2, x 0): 16 values, alpha pointers +2, answer 2.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(0x1A8E00, 2u, 0u)), 2u);
  // Both offsets belong to the second pixel: its first copy on the upper row and its second copy
  // on the row below.
  EXPECT_EQ(D0(kPitch + 6), D0(4));
  EXPECT_EQ(D0(8), 0xEEEE);
  EXPECT_EQ(AlphaRow1, alpha1 + 2);
}

TEST_F(PixelConvert16Test, YuvOneBitAlphaWalksTheChromaFromAnOddColumn) {
  PlantTables();
  // ConvertYuvAlpha1555 (x 1, count 2): the first pixel uses the first sample, the second the next.
  Call<Cdecl, void(uint32_t, uint32_t)>(0x1A97B0, 1u, 2u);
  EXPECT_EQ(D0(0), ModelPixel(Lay::k1555, Src::kYuvAlpha, 0x11, 0x21, 0xE7, 0x05));
  EXPECT_EQ(D0(2), ModelPixel(Lay::k1555, Src::kYuvAlpha, 0x18, 0x2A, 0xDC, 0x12));
  // Column 1 is odd and steps the chroma, column 2 is even and does not, so two pixels move it by
  // one sample.
  EXPECT_EQ(ChromaU, chromaU + 1);
  EXPECT_EQ(ChromaV, chromaV + 1);
}

}  // namespace
}  // namespace video
