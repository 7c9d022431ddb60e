/*
 * Checks the block transforms and the bit-plane coefficient and residue decoders by calling them
 * through their guest entries. The transform tests plant their own dequantiser tables, so the
 * expected bytes follow from simple scale factors. The decoder tests write a bit stream by hand,
 * decode it, and then read a four-bit marker placed after it, which shows that the decoder used
 * exactly the bits meant for it.
 */
#include "title/video/block_transform.h"

#include <map>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/video/block_coefficients.h"
#include "title/video/entries.h"
#include "title/video/test_bit_writer.h"

namespace video {
namespace {

using guest::Cdecl;
using video_testing::BitWriter;

// The destination has a pitch of 32 and is filled with 0xAA, so a store outside the block shows
// up. The prediction falls from 0xF0 to 0xB1, giving each pixel its own value.
class BlockTransformTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    coefficients = Alloc(128);
    dest = Alloc(32 * 20);
    memory::FillGuest(dest, 0xAA, 32 * 20);
    prediction = Alloc(64);
    for (uint32_t i = 0; i < 64; ++i) memory::Store8(prediction + i, uint8_t(0xF0 - i));
  }
  // Entry 0 scales the DC coefficient and rest scales the other 63. A value of 2048 leaves a
  // coefficient as it is, and 32768 multiplies it by 16.
  void Table(uint32_t base, uint32_t q, uint32_t first, uint32_t rest) {
    for (uint32_t k = 0; k < 64; ++k) PlantU32(base + 256 * q + 4 * k, k == 0 ? first : rest);
  }
  void Put(uint32_t q) { Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kBlockIdctPutAt, dest, 32u, coefficients, q); }
  uint8_t D(uint32_t row, uint32_t col) { return memory::Load8(dest + 32 * row + col); }
  uint32_t coefficients = 0, dest = 0, prediction = 0;
};

// Relies on Alloc handing out zeroed memory, as the first calls run before a coefficient is
// stored.
TEST_F(BlockTransformTest, ZeroBlocksAndFlatDcBlocks) {
  Table(0x1CDEE0, 15, 32768, 2048);
  Table(0x1CEF00, 15, 32768, 2048);
  Put(15);
  for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(D(i / 8, i % 8), 0);
  EXPECT_EQ(D(0, 8), 0xAA);
  EXPECT_EQ(D(8, 0), 0xAA);
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kBlockIdctAddAt, dest, 32u, coefficients, 15u, prediction);
  // A zero residue must leave the prediction unchanged.
  for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(D(i / 8, i % 8), 0xF0 - i);
  // With the scale of 16, 0x0123 becomes 0x1230, and adding 127 and shifting by 8 gives 0x12. For
  // -0x10 the value is -256, which rounds to -1 and is stored as 0xFF.
  struct Case {
    int16_t dc;
    uint8_t byte;
  } cases[] = {{0x0123, 0x12}, {0x1348, 0x34}, {-0x10, 0xFF}};  // the second wraps 0x134
  for (const Case& k : cases) {
    memory::Store16(coefficients, uint16_t(k.dc));
    Put(15);
    for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(D(i / 8, i % 8), k.byte) << k.dc;
  }
  memory::Store16(coefficients, 0x1348);
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kBlockIdctAddAt, dest, 32u, coefficients, 15u, prediction);
  EXPECT_EQ(D(0, 0), 0x24);  // 0xF0 + 0x34 wraps
  // The last prediction byte is 0xB1, so this sum is 0xE5 and does not wrap.
  EXPECT_EQ(D(7, 7), uint8_t(0xF0 - 63 + 0x34));
}

// The column pass copies 2048 down column 1, so the eight rows are equal. The row pass then gives
// 2048, 1736, 1160 and 407, followed by the same values negated in reverse order. Rounding takes
// 2048 to 8 but -407 to -2, which is 0xFE.
TEST_F(BlockTransformTest, OneAcCoefficientRunsTheWholeTransform) {
  Table(0x1CDEE0, 3, 2048, 2048);
  memory::Store16(coefficients + 2, 2048);  // row 0, column 1
  Put(3);
  const uint8_t row[8] = {8, 7, 5, 2, 0xFE, 0xFB, 0xF9, 0xF8};
  for (uint32_t r = 0; r < 8; ++r) {
    for (uint32_t col = 0; col < 8; ++col) ASSERT_EQ(D(r, col), row[col]) << r << " " << col;
  }
}

// The coefficient scales to 16384, and the even part yields 16384 and 6784 with their negatives.
// 6784 rounds to 26 and -6784 to -27, or 0xE5, because the shift rounds towards minus infinity.
TEST_F(BlockTransformTest, AnEvenCoefficientRunsTheEvenPart) {
  Table(0x1CDEE0, 4, 2048, 16384);
  memory::Store16(coefficients + 4, 2048);  // row 0, column 2
  Put(4);
  const uint8_t row[8] = {64, 26, 0xE5, 0xC0, 0xC0, 0xE5, 26, 64};
  for (uint32_t r = 0; r < 8; ++r) {
    for (uint32_t col = 0; col < 8; ++col) ASSERT_EQ(D(r, col), row[col]) << r << " " << col;
  }
}

TEST_F(BlockTransformTest, DoubledWritesSixteenRowsOfSixteen) {
  Table(0x1CDEE0, 0, 2048, 2048);
  memory::Store16(coefficients + 2, 2048);
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kBlockIdctPutDoubledAt, dest, 32u, coefficients, 0u);
  const uint8_t row[8] = {8, 7, 5, 2, 0xFE, 0xFB, 0xF9, 0xF8};
  for (uint32_t r = 0; r < 16; ++r) {
    // Columns 2n and 2n + 1 must both hold output column n; column 16 and row 16 keep the fill.
    for (uint32_t col = 0; col < 16; ++col) ASSERT_EQ(D(r, col), row[col / 2]) << r << " " << col;
    EXPECT_EQ(D(r, 16), 0xAA);
  }
  EXPECT_EQ(D(16, 0), 0xAA);
}

// Builds the guest records that the decoders take. Coefficient blocks start as 0x55 bytes, so a
// position the decoder leaves alone differs from one it sets to zero.
class BlockCoefficientsTest : public testing_guest::GuestTest {
 protected:
  uint32_t Reader(const BitWriter& w) {
    uint32_t data = Alloc(uint32_t(w.Bytes().size()));
    PlantBytes(data, w.Bytes());
    uint32_t reader = Alloc(12);
    // The reader record holds the address of its data at byte 4; its other words are left as Alloc
    // gave them.
    memory::Store32(reader + 4, data);
    return reader;
  }
  uint32_t Coefficients() {
    uint32_t k = Alloc(128);
    memory::FillGuest(k, 0x55, 128);
    return k;
  }
  int16_t At(uint32_t k, uint32_t pos) { return int16_t(memory::Load16(k + 2 * pos)); }
  uint32_t Next4(uint32_t reader) { return BitReader::Load(reader).Read(4); }
};

TEST_F(BlockCoefficientsTest, CoefficientPlanes) {
  // No planes: four bits and 63 zeros.
  uint32_t k = Coefficients();
  uint32_t reader = Reader(BitWriter().Put(0, 4).Put(0xA, 4));
  Call<Cdecl, void(uint32_t, uint32_t)>(kDecodeBlockCoefficientsAt, k, reader);
  // The decoder leaves position 0 to its caller and clears the other 63.
  EXPECT_EQ(memory::Load16(k), 0x5555);
  for (uint32_t p = 1; p < 64; ++p) ASSERT_EQ(At(k, p), 0);
  EXPECT_EQ(Next4(reader), 0xAu);

  // Fifteen planes: the largest magnitude, then 14 more scans of five silent entries.
  BitWriter w;
  // Three groups stay silent, then coefficient 1 is set at 0x4000. The fourteen bits below add
  // 0x3FFF, making 32767, and a sign bit of 0 keeps it positive. Each later scan has three groups
  // and two coefficients left to test, hence 14 * 5 zeros.
  w.Put(15, 4).Zeros(3).Put(1, 1).Put(0x3FFF, 14).Put(0, 1).Zeros(2).Zeros(14 * 5).Put(0x9, 4);
  k = Coefficients();
  reader = Reader(w);
  Call<Cdecl, void(uint32_t, uint32_t)>(kDecodeBlockCoefficientsAt, k, reader);
  EXPECT_EQ(At(k, 1), 32767);
  EXPECT_EQ(At(k, 8), 0);
  EXPECT_EQ(Next4(reader), 0x9u);

  // One plane: signs only; a five-quad group decodes its first quad at once and is tested
  // again as four quads.
  w = BitWriter();
  w.Put(1, 4).Put(1, 1).Put(0, 1).Put(0, 1).Put(1, 1).Put(1, 1).Put(0, 1).Put(1, 1).Put(0, 1);
  w.Zeros(2).Put(1, 1).Put(1, 1).Zeros(2).Put(0xC, 4);
  k = Coefficients();
  reader = Reader(w);
  Call<Cdecl, void(uint32_t, uint32_t)>(kDecodeBlockCoefficientsAt, k, reader);
  EXPECT_EQ(At(k, kBlockScanOrder[4]), 1);
  EXPECT_EQ(At(k, kBlockScanOrder[7]), -1);
  EXPECT_EQ(At(k, kBlockScanOrder[1]), -1);
  EXPECT_EQ(At(k, kBlockScanOrder[5]), 0);
  EXPECT_EQ(At(k, kBlockScanOrder[2]), 0);
  EXPECT_EQ(Next4(reader), 0xCu);
}

// One plane, signs only: the group at 4 decodes its first quad, becomes four quads at 8 and
// splits; the quads at 8, 12, 16 and 20 are tested in list order, the split-off ones last.
TEST_F(BlockCoefficientsTest, GroupsSplitIntoQuadsAndCoefficients) {
  BitWriter w;
  w.Put(1, 4);
  // After the group's set bit, a coefficient takes either a 0 and its sign bit, or a single 1 that
  // puts it aside. The bits 0 0, 0 1, 1, 0 0 give 1 at index 4, -1 at 5, nothing at 6 and 1 at 7.
  w.Put(1, 1).Put(0, 1).Put(0, 1).Put(0, 1).Put(1, 1).Put(1, 1).Put(0, 1).Put(0, 1);  // group 4: quad 4
  w.Put(1, 1);                                                                         // four quads at 8: split
  w.Put(1, 1).Put(0, 1).Put(1, 1).Put(1, 1).Put(1, 1).Put(1, 1);                       // quad 8
  w.Zeros(5);                                                                          // 0x60 .. 0x0F
  w.Put(1, 1).Put(0, 1).Put(0, 1).Put(1, 1).Put(1, 1).Put(1, 1);                       // quad 12
  w.Put(1, 1).Put(0, 1).Put(0, 1).Put(1, 1).Put(1, 1).Put(1, 1);                       // quad 16
  w.Put(1, 1).Put(0, 1).Put(1, 1).Put(1, 1).Put(1, 1).Put(1, 1);                       // quad 20
  w.Put(0xB, 4);
  uint32_t k = Coefficients();
  uint32_t reader = Reader(w);
  Call<Cdecl, void(uint32_t, uint32_t)>(kDecodeBlockCoefficientsAt, k, reader);
  // The keys are scan indices, not block positions, so the loop goes through kBlockScanOrder. With
  // one plane each magnitude is 1.
  const std::map<uint32_t, int16_t> expected = {{4, 1}, {5, -1}, {7, 1}, {8, -1}, {12, 1}, {16, 1}, {20, -1}};
  for (uint32_t i = 1; i < 64; ++i) {
    auto it = expected.find(i);
    ASSERT_EQ(At(k, kBlockScanOrder[i]), it == expected.end() ? 0 : it->second) << i;
  }
  EXPECT_EQ(Next4(reader), 0xBu);
}

TEST_F(BlockCoefficientsTest, ResidueLimitsAndNegativePlaneValues) {
  uint32_t dest = Alloc(16 * 8);
  memory::FillGuest(dest, 0xAA, 16 * 8);
  uint32_t prediction = Alloc(64);
  for (uint32_t i = 0; i < 64; ++i) memory::Store8(prediction + i, uint8_t(0x80 + i));
  // Limit 0: the first value set ends the block.
  uint32_t reader = Reader(BitWriter().Put(0, 3).Zeros(3).Put(1, 1).Put(0, 1).Put(1, 1).Put(0x6, 4));
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kDecodeResidueAddAt, dest, 16u, reader, 0u, prediction);
  EXPECT_EQ(memory::Load8(dest), 0x7F);
  EXPECT_EQ(memory::Load8(dest + 1), 0x81);
  EXPECT_EQ(memory::Load8(dest + 16 * 7 + 7), 0x80 + 63);
  EXPECT_EQ(memory::Load8(dest + 8), 0xAA);
  EXPECT_EQ(Next4(reader), 0x6u);

  // Eight planes from 0x80: set to -128, refined by 0xC0 towards zero.
  BitWriter w;
  w.Put(7, 3).Zeros(3).Put(1, 1).Put(0, 1).Put(0, 1).Put(1, 1).Put(1, 1).Put(1, 1);
  // The second plane has one refinement bit and six silent entries. The six planes after it have
  // seven zeros each, which makes 7 * 6.
  w.Put(1, 1).Zeros(6).Zeros(7 * 6).Put(0xD, 4);
  reader = Reader(w);
  uint32_t residue = Alloc(64);
  // A limit of 127 is high enough for all eight planes to be read.
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kDecodeBlockResidueAt, residue, reader, 127u);
  EXPECT_EQ(int8_t(memory::Load8(residue)), -64);
  for (uint32_t i = 1; i < 64; ++i) ASSERT_EQ(memory::Load8(residue + i), 0);
  EXPECT_EQ(Next4(reader), 0xDu);
}

}  // namespace
}  // namespace video
