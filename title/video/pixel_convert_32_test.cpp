#include "title/video/pixel_convert_32.h"

#include <cstdint>

#include "host/testing/guest_test.h"
#include "title/video/pixel_convert.h"
#include "title/video/test_pixel_convert.h"

namespace video {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using video_testing::Lay;
using video_testing::PlantChromaLane;
using video_testing::PlantLanes;
using video_testing::Scl;
using video_testing::Src;
using video_testing::TableMember;

const TableMember kTable32Members[] = {
    {"ConvertGrey32X2", 0x1A4080, Src::kGrey, Lay::k32, Scl::kX2, false, false},
    {"ConvertGrey32X2Pair", 0x1A40D0, Src::kGrey, Lay::k32, Scl::kX2, true, true},
    {"ConvertGrey32Y2", 0x1A4160, Src::kGrey, Lay::k32, Scl::kY2, false, false},
    {"ConvertGrey32Y2Pair", 0x1A41C0, Src::kGrey, Lay::k32, Scl::kY2, true, true},
    {"ConvertGrey32X2Y2", 0x1A4260, Src::kGrey, Lay::k32, Scl::kX2Y2, false, false},
    {"ConvertGrey32X2Y2Pair", 0x1A42D0, Src::kGrey, Lay::k32, Scl::kX2Y2, true, true},
    {"ConvertYuv32X2", 0x1A43A0, Src::kYuv, Lay::k32, Scl::kX2, false, false},
    {"ConvertYuv32X2Pair", 0x1A4470, Src::kYuv, Lay::k32, Scl::kX2, true, true},
    {"ConvertYuv32Y2", 0x1A4570, Src::kYuv, Lay::k32, Scl::kY2, false, false},
    {"ConvertYuv32Y2Pair", 0x1A4640, Src::kYuv, Lay::k32, Scl::kY2, true, true},
    {"ConvertYuv32X2Y2", 0x1A4760, Src::kYuv, Lay::k32, Scl::kX2Y2, false, false},
    {"ConvertYuv32X2Y2Pair", 0x1A4850, Src::kYuv, Lay::k32, Scl::kX2Y2, true, true},
    {"ConvertGrey32", 0x1A49A0, Src::kGrey, Lay::k32, Scl::kNone, false, false},
    {"ConvertGrey32Pair", 0x1A49F0, Src::kGrey, Lay::k32, Scl::kNone, true, true},
    {"ConvertYuv32", 0x1A4A80, Src::kYuv, Lay::k32, Scl::kNone, false, false},
    {"ConvertYuv32Pair", 0x1A4B40, Src::kYuv, Lay::k32, Scl::kNone, true, true},
    {"ConvertGreyAlpha32X2", 0x1A5160, Src::kGreyAlpha, Lay::k32, Scl::kX2, false, false},
    {"ConvertGreyAlpha32X2Pair", 0x1A51D0, Src::kGreyAlpha, Lay::k32, Scl::kX2, true, true},
    {"ConvertGreyAlpha32Y2", 0x1A5290, Src::kGreyAlpha, Lay::k32, Scl::kY2, false, false},
    {"ConvertGreyAlpha32Y2Pair", 0x1A5300, Src::kGreyAlpha, Lay::k32, Scl::kY2, true, true},
    {"ConvertGreyAlpha32X2Y2", 0x1A53C0, Src::kGreyAlpha, Lay::k32, Scl::kX2Y2, false, false},
    {"ConvertGreyAlpha32X2Y2Pair", 0x1A5450, Src::kGreyAlpha, Lay::k32, Scl::kX2Y2, true, true},
    {"ConvertYuvAlpha32X2", 0x1A5550, Src::kYuvAlpha, Lay::k32, Scl::kX2, false, false},
    {"ConvertYuvAlpha32X2Pair", 0x1A5630, Src::kYuvAlpha, Lay::k32, Scl::kX2, true, true},
    {"ConvertYuvAlpha32Y2", 0x1A5760, Src::kYuvAlpha, Lay::k32, Scl::kY2, false, false},
    {"ConvertYuvAlpha32Y2Pair", 0x1A5850, Src::kYuvAlpha, Lay::k32, Scl::kY2, true, true},
    {"ConvertYuvAlpha32X2Y2", 0x1A5990, Src::kYuvAlpha, Lay::k32, Scl::kX2Y2, false, false},
    {"ConvertYuvAlpha32X2Y2Pair", 0x1A5A90, Src::kYuvAlpha, Lay::k32, Scl::kX2Y2, true, true},
    {"ConvertGreyAlpha32", 0x1A5C00, Src::kGreyAlpha, Lay::k32, Scl::kNone, false, false},
    {"ConvertGreyAlpha32Pair", 0x1A5C70, Src::kGreyAlpha, Lay::k32, Scl::kNone, true, true},
    {"ConvertYuvAlpha32", 0x1A5D30, Src::kYuvAlpha, Lay::k32, Scl::kNone, false, false},
    {"ConvertYuvAlpha32Pair", 0x1A5E10, Src::kYuvAlpha, Lay::k32, Scl::kNone, true, true},
};

class PixelConvert32Test : public video_testing::PixelConvertFixture {
 protected:
  uint32_t D0(uint32_t offset) { return memory::Load32(dest0 + offset); }
  uint32_t D1(uint32_t offset) { return memory::Load32(dest1 + offset); }
  void Lanes(uint32_t n, uint32_t at) {
    Call<Stdcall, void(uint32_t)>(at, n);
    EXPECT_EQ(c.esp, kStackTop);
  }
  // Offset 16, scale 0x4000 (the scaled luma is then the luma less 16) and bias 0x7F00 in
  // every lane, and chroma contributions of four samples per plane.
  void PlantColourLanes() {
    PlantLanes(*this, SimdLumaOffset, 16);
    PlantLanes(*this, SimdLumaScale, 0x4000);
    PlantLanes(*this, SimdBias, 0x7F00);
    for (uint8_t k = 0; k < 4; ++k) {
      memory::Store8(chromaU + k, uint8_t(0x31 + k));
      memory::Store8(chromaV + k, uint8_t(0x41 + k));
      PlantChromaLane(*this, SimdUBlue, uint8_t(0x31 + k), int16_t(2 * k + 1), int16_t(2 * k + 2));
    }
    PlantChromaLane(*this, SimdUGreen, 0x31, -20, 30);
    PlantChromaLane(*this, SimdVGreen, 0x41, 40, -5);
    PlantChromaLane(*this, SimdVRed, 0x41, 100, 200);
    PlantChromaLane(*this, SimdVRed, 0x42, -50, 0);
    PlantChromaLane(*this, SimdVRed, 0x43, 9, 9);
    PlantChromaLane(*this, SimdVRed, 0x44, 1, 1);
    const uint8_t row0[8] = {26, 36, 46, 56, 66, 76, 86, 96};
    const uint8_t row1[8] = {116, 16, 0, 255, 17, 18, 19, 20};
    for (uint32_t i = 0; i < 8; ++i) memory::Store8(luma0 + i, row0[i]), memory::Store8(luma1 + i, row1[i]);
  }
};

TEST_F(PixelConvert32Test, EveryTableMemberWalksScalesAndLooksUpAsItsGroupSays) {
  PlantTables();
  struct Run {
    uint32_t x, count;
  } runs[] = {{0, 5}, {7, 4}, {2, 0}};
  for (const TableMember& m : kTable32Members) {
    for (const Run& r : runs) {
      SCOPED_TRACE(testing::Message() << "x " << r.x << " count " << r.count);
      CheckTableMember(m, r.x, r.count);
    }
  }
}

TEST_F(PixelConvert32Test, ColourWalkFromAnOddColumn) {
  uint32_t channel = Alloc(4 * 512);
  for (uint32_t i = 0; i < 256; ++i) {
    memory::Store32(channel + 4 * i, i);
    PlantU32(LumaClampBase32 + 4 * i, channel);
  }
  PlantU32(ChromaUBlueOffset + 4 * 0x21, 0x10);
  PlantU32(ChromaUBlueOffset + 4 * 0x2A, 0x20);
  PlantU32(ChromaVRedOffset + 4 * 0xDC, 0x1FF);  // red of the second sample: spills into the alpha byte
  memory::Store32(channel + 4 * 0x1FF, 0x1FF);
  Call<Cdecl, void(uint32_t, uint32_t)>(0x1A4A80, 1u, 3u);  // ConvertYuv32 (x 1, count 3)
  EXPECT_EQ(D0(0), 0x10u);
  EXPECT_EQ(D0(4), 0x01FF0020u);
  EXPECT_EQ(D0(8), 0x01FF0020u);
  EXPECT_EQ(D0(12), 0xEEEEEEEEu);
  EXPECT_EQ(ChromaU, chromaU + 2);
  EXPECT_EQ(ChromaV, chromaV + 2);
}

TEST_F(PixelConvert32Test, PairsAnswerCountPlusX) {
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(0x1A49F0, 5u, 2u)), 7u);  // ConvertGrey32Pair
  PointState();
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(0x1A5E10, 5u, 2u)), 7u);  // ConvertYuvAlpha32Pair
  EXPECT_EQ(AlphaRow1, alpha1 + 5);
}

TEST_F(PixelConvert32Test, AlphaIsOredOverTheTableTopByte) {
  PlantU32(GreyPixelTable32 + 4 * 0x11, 0xFF000000);
  PlantU32(GreyPixelTable32 + 4 * 0x18, 0x00345678);
  memory::Store8(alpha0, 0x12);
  memory::Store8(alpha0 + 1, 0x9A);
  Call<Cdecl, void(uint32_t, uint32_t)>(0x1A5C00, 0u, 2u);  // ConvertGreyAlpha32
  EXPECT_EQ(D0(0), 0xFF000000u);
  EXPECT_EQ(D0(4), 0x9A345678u);
}

TEST_F(PixelConvert32Test, ColourLanesTwoStepsBothRowsOnTheSameChroma) {
  PlantColourLanes();
  Lanes(2, 0x1A4C30);  // ConvertYuv32PairSimd
  const uint32_t row0[8] = {0x006E1E0B, 0x00DC2D16, 0x00001E21, 0x0028282C,
                            0x003B3237, 0x00453C42, 0x0047464D, 0x00515058};
  const uint32_t row1[8] = {0x00C87865, 0x00C81902, 0x00000003, 0x00EFEFF3,
                            0x000A0106, 0x000B0208, 0x0004030A, 0x0005040C};
  for (uint32_t j = 0; j < 8; ++j) {
    EXPECT_EQ(D0(4 * j), row0[j]) << j;
    EXPECT_EQ(D1(4 * j), row1[j]) << j;
  }
  EXPECT_EQ(D0(32), 0xEEEEEEEEu);
  EXPECT_EQ(D1(32), 0xEEEEEEEEu);
  EXPECT_EQ(ReadState(), (State{dest0 + 32, dest1 + 32, luma0 + 8, luma1 + 8, chromaU + 4, chromaV + 4, alpha0, alpha1, kPitch}));
}

TEST_F(PixelConvert32Test, AlphaColourLanesAddTheAlphaByte) {
  PlantColourLanes();
  Lanes(1, 0x1A5F40);  // ConvertYuvAlpha32PairSimd
  EXPECT_EQ(D0(0), 0x056E1E0Bu);
  EXPECT_EQ(D0(12), 0x2C28282Cu);
  EXPECT_EQ(D1(4), 0xE9C81902u);
  EXPECT_EQ(D0(16), 0xEEEEEEEEu);
  EXPECT_EQ(AlphaRow0, alpha0 + 4);
  EXPECT_EQ(AlphaRow1, alpha1 + 4);
  EXPECT_EQ(ChromaU, chromaU + 2);
}

TEST_F(PixelConvert32Test, DoubledColourLanesEvenAndOdd) {
  PlantColourLanes();
  Lanes(1, 0x1AB7A0);  // ConvertYuv32X2PairSimd
  const uint32_t even[4] = {0x006E1E0B, 0x00DC2D16, 0x00001E21, 0x0028282C};
  for (uint32_t j = 0; j < 8; ++j) EXPECT_EQ(D0(4 * j), even[j / 2]) << j;
  EXPECT_EQ(D1(4), 0x00C87865u);
  EXPECT_EQ(D0(32), 0xEEEEEEEEu);
  EXPECT_EQ(ReadState(), (State{dest0 + 32, dest1 + 32, luma0 + 4, luma1 + 4, chromaU + 2, chromaV + 2, alpha0, alpha1, kPitch}));

  PointState();
  Lanes(1, 0x1ABA19);  // ConvertYuv32X2PairSimdOdd: high half of the first sample, then the next two
  const uint32_t odd[4] = {0x00D2230C, 0x00001417, 0x001E1E22, 0x0031282D};
  for (uint32_t j = 0; j < 8; ++j) EXPECT_EQ(D0(4 * j), odd[j / 2]) << j;
  EXPECT_EQ(ChromaU, chromaU + 2);
  EXPECT_EQ(DestRow1, dest1 + 32);
}

TEST_F(PixelConvert32Test, GreyLanesTwoMultipliersPerColumnParity) {
  PlantLanes(*this, SimdLumaOffset, 0, 0, 0x30, 0);  // lane 2 takes 0x30 off
  PlantLanes(*this, SimdLumaScale, 0x4000);
  PlantLanes(*this, SimdBias, 0x7F00);
  PlantLanes(*this, SimdGreyFactors32, 1, 2, 3, 4);
  PlantLanes(*this, SimdGreyFactors32X2, 0x0101, 1, 0x0101, 1);
  const uint8_t y[8] = {0x20, 0x10, 0x40, 0x7F, 0x02, 0xFF, 0x30, 0x11};
  for (uint32_t i = 0; i < 8; ++i) memory::Store8(luma0 + i, y[i]), memory::Store8(luma1 + i, uint8_t(y[i] + 1));
  Lanes(1, 0x1ABD40);  // ConvertGrey32PairSimd
  const uint32_t row0[8] = {0x00400020, 0x00400030, 0x00200010, 0x01FC017D,
                            0x00040002, 0x03FC02FD, 0x00000000, 0x00440033};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(D0(4 * i), row0[i]) << i;
  EXPECT_EQ(D1(0), 0x00420021u);
  EXPECT_EQ(D0(32), 0xEEEEEEEEu);
  EXPECT_EQ(ReadState(), (State{dest0 + 32, dest1 + 32, luma0 + 8, luma1 + 8, chromaU, chromaV, alpha0, alpha1, kPitch}));

  for (uint32_t n : {2u, 3u}) {
    PointState();
    Lanes(n, 0x1ABD40);
    EXPECT_EQ(DestRow0, dest0 + (n == 2 ? 32 : 64)) << n;
    EXPECT_EQ(LumaRow1, luma1 + (n == 2 ? 8 : 16)) << n;
  }

  PointState();
  memory::FillGuest(dest0, kFill, kDestBytes);
  Lanes(1, 0x1AB5E0);  // ConvertGrey32X2PairSimd: every pixel c x 0x010101, twice
  for (uint32_t i = 0; i < 16; ++i) {
    uint32_t c = i / 2 == 2 ? 0x10 : i / 2 == 6 ? 0 : y[i / 2];
    EXPECT_EQ(D0(4 * i), c * 0x00010101u) << i;
  }
  EXPECT_EQ(D0(64), 0xEEEEEEEEu);
  EXPECT_EQ(DestRow1, dest1 + 64);
}

}  // namespace
}  // namespace video
