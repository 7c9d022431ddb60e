#include "title/video/pixel_convert_lanes16.h"

#include <cstdint>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/video/pixel_convert.h"
#include "title/video/test_pixel_convert.h"

namespace video {
namespace {

using guest::Stdcall;
using video_testing::PlantChromaLane;
using video_testing::PlantLanes;

class PixelConvertLanes16Test : public video_testing::PixelConvertFixture {
 protected:
  uint16_t D0(uint32_t offset) { return memory::Load16(dest0 + offset); }
  uint16_t D1(uint32_t offset) { return memory::Load16(dest1 + offset); }
  void Lanes(uint32_t n, uint32_t at) {
    PointState();
    Call<Stdcall, void(uint32_t)>(at, n);
    EXPECT_EQ(c.esp, kStackTop);
  }
  void Shifts(uint64_t blueRight, uint64_t blueLeft, uint64_t greenRight, uint64_t greenLeft, uint64_t redRight,
              uint64_t redLeft) {
    const uint64_t v[6] = {blueLeft, greenLeft, redLeft, blueRight, greenRight, redRight};
    for (uint32_t i = 0; i < 6; ++i) {
      PlantU32(0x4B65B8 + 8 * i, uint32_t(v[i]));
      PlantU32(0x4B65BC + 8 * i, uint32_t(v[i] >> 32));
    }
  }
  void Row(uint32_t at, std::vector<uint8_t> bytes) { PlantBytes(at, bytes); }
  void ColourKernel(uint16_t offset) {
    PlantLanes(*this, SimdLumaOffset, offset);
    PlantLanes(*this, SimdLumaScale, 0x4000);
    PlantLanes(*this, SimdBias, 0x7F00);
  }
};

TEST_F(PixelConvertLanes16Test, LumaTermClampAndShiftPacking) {
  ColourKernel(16);
  Row(chromaU, {0x01, 0x02, 0x03});
  Row(chromaV, {0x04, 0x05, 0x06});
  PlantChromaLane(*this, SimdUBlue, 0x02, 200, -5);
  Row(luma0, {16, 255, 116, 10, 0xEE});
  Row(luma1, {116, 17, 16, 0});
  // Blue alone: green and red shifted right by 16 and by a count above 2^32 (their left
  // shifts would show anything left).
  Shifts(0, 0, 16, 8, 0x100000000ull, 4);
  Lanes(1, 0x1A7190);  // ConvertYuv16PairSimd
  const uint16_t row0[4] = {0, 239, 255, 0}, row1[4] = {100, 1, 200, 0};
  for (uint32_t j = 0; j < 4; ++j) {
    EXPECT_EQ(D0(2 * j), row0[j]) << j;
    EXPECT_EQ(D1(2 * j), row1[j]) << j;
  }
  EXPECT_EQ(D0(8), 0xEEEE);
  EXPECT_EQ(ReadState(), (State{dest0 + 8, dest1 + 8, luma0 + 4, luma1 + 4, chromaU + 2, chromaV + 2, alpha0, alpha1, kPitch}));

  // Five, six and five bits; a left shift of 16 empties a channel too.
  Shifts(3, 0, 2, 5, 3, 11);
  Lanes(1, 0x1A7190);
  EXPECT_EQ(D0(2), 0xEF7D);  // 239 in every channel
  Shifts(3, 16, 2, 5, 3, 11);
  Lanes(1, 0x1A7190);
  EXPECT_EQ(D0(2), 0xEF60);
}

TEST_F(PixelConvertLanes16Test, EvenAndOddMembersPairTheChromaHalves) {
  ColourKernel(16);
  Row(chromaU, {0x01, 0x02, 0x03});
  PlantChromaLane(*this, SimdUBlue, 0x01, 0x01, 0x10);
  PlantChromaLane(*this, SimdUBlue, 0x02, 0x20, 0x30);
  PlantChromaLane(*this, SimdUBlue, 0x03, 0x40, 0x50);
  Row(luma0, {16, 16, 16, 16});
  Row(luma1, {16, 16, 16, 16});
  Row(alpha0, {0, 0, 0, 0});
  Row(alpha1, {0, 0, 0, 0});
  struct Case {
    uint32_t at;
    uint16_t pixels[4];
  } cases[] = {{0x1A85A0, {0, 1, 2, 3}}, {0x1A87F6, {1, 2, 3, 4}}};  // 4444, even and Odd
  for (const Case& k : cases) {
    Lanes(1, k.at);
    for (uint32_t j = 0; j < 4; ++j) {
      EXPECT_EQ(D0(2 * j), k.pixels[j]) << std::hex << k.at << " " << j;
      EXPECT_EQ(D1(2 * j), k.pixels[j]) << std::hex << k.at << " " << j;
    }
    EXPECT_EQ(ChromaU, chromaU + 2);
  }
  // The 16-bit colour members by shift counts, blue in place: blue alone.
  Shifts(0, 0, 16, 0, 16, 0);
  struct Shifted {
    uint32_t at;
    uint16_t pixels[4];
  } shifted[] = {{0x1A7190, {0x01, 0x10, 0x20, 0x30}}, {0x1A73D2, {0x10, 0x20, 0x30, 0x40}}};
  for (const Shifted& k : shifted) {
    Lanes(1, k.at);
    for (uint32_t j = 0; j < 4; ++j) EXPECT_EQ(D1(2 * j), k.pixels[j]) << std::hex << k.at << " " << j;
  }
  // Doubled widths: each pixel twice, 16 bytes a row.
  struct Doubled {
    uint32_t at;
    uint16_t pixels[4];
  } doubled[] = {{0x1AAE80, {0x01, 0x10, 0x20, 0x30}}, {0x1AB0E0, {0x10, 0x20, 0x30, 0x40}}};
  for (const Doubled& k : doubled) {
    memory::FillGuest(dest0, kFill, 32);
    Lanes(1, k.at);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(D0(2 * i), k.pixels[i / 2]) << std::hex << k.at << " " << i;
    EXPECT_EQ(D0(16), 0xEEEE);
    EXPECT_EQ(ReadState(), (State{dest0 + 16, dest1 + 16, luma0 + 4, luma1 + 4, chromaU + 2, chromaV + 2, alpha0, alpha1, kPitch}));
  }
}

TEST_F(PixelConvertLanes16Test, FourFourFourFourTakesTheTopBitsAndAlpha) {
  ColourKernel(16);
  Row(chromaU, {0x07, 0x08});
  Row(chromaV, {0x09, 0x0A});
  PlantChromaLane(*this, SimdUGreen, 0x07, 0x22, 0x22);
  PlantChromaLane(*this, SimdVRed, 0x09, 0x44, 0x44);
  Row(luma0, {0xBB, 16, 0x1F, 0x1F, 0xBB, 16, 16, 16});
  Row(alpha0, {0x9C, 0x0F, 0xF0, 0x80, 0x9C, 0x0F, 0x55, 0x66});
  Row(luma1, {0xBB, 16, 16, 16});
  Row(alpha1, {0x3A, 0x41, 0x00, 0x00});
  Lanes(1, 0x1A85A0);  // ConvertYuvAlpha4444PairSimd
  EXPECT_EQ(D0(0), 0x9ECA);
  EXPECT_EQ(D0(2), 0x0420);
  EXPECT_EQ(D0(4), 0xF000);
  EXPECT_EQ(D0(6), 0x8000);
  EXPECT_EQ(D1(0), 0x3ECA);
  EXPECT_EQ(D1(2), 0x4420);
  EXPECT_EQ(ReadState(), (State{dest0 + 8, dest1 + 8, luma0 + 4, luma1 + 4, chromaU + 2, chromaV + 2, alpha0 + 4, alpha1 + 4, kPitch}));
}

TEST_F(PixelConvertLanes16Test, OneFiveFiveFiveWrapsBeforeTheClamp) {
  ColourKernel(0);
  Row(chromaU, {0x0B, 0x0C, 0x0D, 0x0E, 0x0F});
  Row(chromaV, {0x1B, 0x1C, 0x1D, 0x1E, 0x1F});
  PlantChromaLane(*this, SimdUBlue, 0x0B, 0x7FB1, 0);
  Row(luma0, {154, 0, 255, 255, 154, 0, 255, 255});
  Row(alpha0, {0, 128, 127, 200, 0, 128, 127, 200});
  Row(luma1, {154, 0, 255, 255, 154, 0, 255, 255});
  Row(alpha1, {0, 128, 127, 200, 0, 128, 127, 200});
  Lanes(2, 0x1A9A00);  // ConvertYuvAlpha1555PairSimd
  const uint16_t step0[4] = {0x5E69, 0x8000, 0x7FFF, 0xFFFF};
  for (uint32_t j = 0; j < 4; ++j) {
    EXPECT_EQ(D0(2 * j), step0[j]) << j;
    EXPECT_EQ(D1(2 * j), step0[j]) << j;  // row 1 on the same chroma
  }
  EXPECT_EQ(D0(8), 0x4E73);  // the next sample has no contribution: 154 in every channel
  EXPECT_EQ(D1(8), 0x4E73);
  EXPECT_EQ(D0(16), 0xEEEE);
  EXPECT_EQ(ReadState(), (State{dest0 + 16, dest1 + 16, luma0 + 8, luma1 + 8, chromaU + 4, chromaV + 4, alpha0 + 8, alpha1 + 8, kPitch}));

  Lanes(1, 0x1A9C55);  // ConvertYuvAlpha1555PairSimdOdd: lane 0 takes the high half, here 0
  EXPECT_EQ(D0(0), 0x4E73);
  EXPECT_EQ(D0(6), 0xFFFF);
  EXPECT_EQ(ReadState(), (State{dest0 + 8, dest1 + 8, luma0 + 4, luma1 + 4, chromaU + 2, chromaV + 2, alpha0 + 4, alpha1 + 4, kPitch}));
}

TEST_F(PixelConvertLanes16Test, GreyKernelScalesClampsAndMultiplies) {
  PlantLanes(*this, SimdLumaOffset, 0, 0, 0, 0x40);
  PlantLanes(*this, SimdGreyScale16, 0x4000);
  PlantLanes(*this, SimdGreyBias16, 0x7F00);
  PlantLanes(*this, SimdGreyFactors16, 1);
  Row(luma0, {0x10, 0x80, 0xFF, 0x40, 0x05, 0x11, 0x22, 0x41});
  Row(luma1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  Lanes(1, 0x1AB3E0);  // ConvertGrey16PairSimd
  const uint16_t row0[8] = {0x0004, 0x0020, 0x003F, 0x0000, 0x0001, 0x0004, 0x0008, 0x0000};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(D0(2 * i), row0[i]) << i;
  EXPECT_EQ(D0(16), 0xEEEE);
  EXPECT_EQ(ReadState(), (State{dest0 + 16, dest1 + 16, luma0 + 8, luma1 + 8, chromaU, chromaV, alpha0, alpha1, kPitch}));
  Lanes(2, 0x1AB3E0);
  EXPECT_EQ(DestRow0, dest0 + 16);
  Lanes(3, 0x1AB3E0);
  EXPECT_EQ(DestRow1, dest1 + 32);
  EXPECT_EQ(LumaRow0, luma0 + 16);

  // Scales per lane: 0x7FFF gives 0x7F for 255; negative scales give 0.
  PlantLanes(*this, SimdLumaOffset, 0);
  PlantLanes(*this, SimdGreyScale16, 0x4000, 0x7FFF, 0x8000, 0xFFFF);
  Lanes(1, 0x1AB3E0);
  const uint16_t row1[4] = {0x3F, 0x7F, 0, 0};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(D1(2 * i), row1[i % 4]) << i;

  // Only word 1 of the multiplier: positions 1 and 5 alone, both copies in the doubled member.
  PlantLanes(*this, SimdGreyScale16, 0x4000);
  PlantLanes(*this, SimdGreyFactors16, 0, 0x0841, 0, 0);
  memory::FillGuest(dest0, kFill, 64);
  Lanes(1, 0x1AAD40);  // ConvertGrey16X2PairSimd
  for (uint32_t i = 0; i < 16; ++i) {
    uint16_t want = uint16_t(i / 2 == 1 ? 0x20 * 0x0841 : i / 2 == 5 ? 0x0004 * 0x0841 : 0);
    EXPECT_EQ(D0(2 * i), want) << i;
  }
  EXPECT_EQ(D0(32), 0xEEEE);
  EXPECT_EQ(DestRow0, dest0 + 32);
  EXPECT_EQ(LumaRow1, luma1 + 8);
}

TEST_F(PixelConvertLanes16Test, GreyLookupStoresWholeEntriesInPairs) {
  PlantU32(GreyPixelTable16 + 4 * 0x21, 0x00051234);  // its upper half reaches the next pixel
  PlantU32(GreyPixelTable16 + 4 * 0x22, 0x00000300);
  PlantU32(GreyPixelTable16 + 4 * 0x23, 0x00004567);
  PlantU32(GreyPixelTable16 + 4 * 0x24, 0xFFFF89AB);  // an odd pixel's upper half goes
  PlantU32(GreyPixelTable16 + 4 * 0x31, 0x00001111);
  Row(luma0, {0x21, 0x22, 0x23, 0x24, 0x31, 0x31, 0x31, 0x31});
  Row(luma1, {0x23, 0x24, 0x22, 0x21});
  Lanes(1, 0x1AB4E4);  // ConvertGrey16PairLookup
  EXPECT_EQ(D0(0), 0x1234);
  EXPECT_EQ(D0(2), 0x0305);
  EXPECT_EQ(D0(4), 0x4567);
  EXPECT_EQ(D0(6), 0x89AB);
  EXPECT_EQ(D0(8), 0xEEEE);
  EXPECT_EQ(D1(0), 0x4567);
  EXPECT_EQ(D1(2), 0x89AB);
  EXPECT_EQ(D1(4), 0x0300);
  EXPECT_EQ(D1(6), 0x1234);
  EXPECT_EQ(ReadState(), (State{dest0 + 8, dest1 + 8, luma0 + 4, luma1 + 4, chromaU, chromaV, alpha0, alpha1, kPitch}));
  Lanes(2, 0x1AB4E4);
  EXPECT_EQ(D0(14), 0x1111);
  EXPECT_EQ(D0(16), 0xEEEE);
  EXPECT_EQ(DestRow1, dest1 + 16);
}

}  // namespace
}  // namespace video
