// Finding a locator's reference: reads of one use told apart by the ranges their meaning keeps (Among),
// and reads of one address in two branches counted as one where the code is known to make one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/locators/locator_testing.h"

namespace reference_finding_test {

using namespace locator_testing::small_image;
using guest::ElementSource;
using locator_testing::Code;
using ::testing::HasSubstr;

// Thresholds compared alike, in the code's order the lower first, the upper, the lower again and an
// idle value of 0; each is told from the others by its range wherever the compiler put it.
constexpr uint32_t kRanged = kCode + 0xBC00;
constexpr uint32_t kLower = kReadOnly + 0xE00, kUpper = kReadOnly + 0xE04, kIdle = kReadOnly + 0xE08,
                   kRangedDouble = kReadOnly + 0xE10;
GUEST_STAND_IN_VALUE(float, kGdUpper, kBlock, 0x2400, 1.0f);
GUEST_LOCATE(kGdUpper, 0, guest::FloatRead(kRanged, 1).For(guest::kCompared).Among(1.0e-6, 10.0));
GUEST_STAND_IN_VALUE(float, kGdLower, kBlock, 0x2404, 1.0f);
GUEST_LOCATE(kGdLower, 0, guest::FloatRead(kRanged, 1).For(guest::kCompared).Among(-10.0, -1.0e-6).Of(2));
GUEST_STAND_IN_VALUE(float, kGdSecondUpper, kBlock, 0x2408, 1.0f);
GUEST_LOCATE(kGdSecondUpper, 0, guest::FloatRead(kRanged, 2).Among(1.0e-6, 10.0));
GUEST_STAND_IN_VALUE(double, kGdRangedDouble, kBlock, 0x2410, 1.0);
GUEST_LOCATE(kGdRangedDouble, 0, guest::DoubleRead(kRanged, 1).Among(100.0, 200.0));
GUEST_STAND_IN_VALUE(float, kGdRangedWord, kBlock, 0x2418, 1.0f);
GUEST_LOCATE(kGdRangedWord, 0, guest::WordRead(kRanged, 1).Among(-10.0, 10.0));

// Floats read in the two branches of a test (a block a compiler copied into both, or each side its
// own value).
constexpr uint32_t kCopiedOne = kCode + 0xF000, kCopiedTwo = kCode + 0xF080, kCopiedAfter = kCode + 0xF100;
constexpr uint32_t kCopiedA = kReadOnly + 0x1000, kCopiedB = kReadOnly + 0x1004, kCopiedC = kReadOnly + 0x1008;
GUEST_STAND_IN_VALUE(float, kGdCopiedOnce, kBlock, 0x93A0, 1.0f);
GUEST_LOCATE(kGdCopiedOnce, 0, guest::FloatRead(kCopiedOne, 1).Of(1));
GUEST_STAND_IN_VALUE(float, kGdCopiedTwo, kBlock, 0x93A4, 1.0f);
GUEST_LOCATE(kGdCopiedTwo, 0, guest::FloatRead(kCopiedTwo, 1).Of(1));
GUEST_STAND_IN_VALUE(float, kGdCopiedAfter, kBlock, 0x93A8, 1.0f);
GUEST_LOCATE(kGdCopiedAfter, 0, guest::FloatRead(kCopiedAfter, 2).Of(2));

class ReferenceFindingTest : public locator_testing::LocatorTest {
};

TEST_F(ReferenceFindingTest, ReadsOfOneUseAreToldApartByTheRangesTheirMeaningKeeps) {
  Code code;
  code.LoadFloat(kVariable).Raw({0xD8, 0x1D}).Word(kLower);  // fld [variable]; fcomp [lower]
  code.LoadFloat(kUpper).Raw({0xDF, 0xE9});                  // fld [upper]; fucomip st, st(1)
  code.Raw({0xD8, 0x15}).Word(kLower);                       // fcom [lower]
  code.Raw({0xD8, 0x1D}).Word(kIdle);                        // fcomp [idle]
  code.Raw({0xDD, 0x05}).Word(kRangedDouble);                // fld qword [double]
  code.Raw({0xDD, 0xD8});                                    // fstp st(0): the stack empty
  code.Raw({0x8B, 0x0D}).Word(kUpper);                       // mov ecx, [upper]
  code.Raw({0x89, 0x0D}).Word(kVariable + 4).Ret();          // mov [variable + 4], ecx
  PlantBytes(kRanged, code.bytes);
  PlantF32(kLower, -0.375f);
  PlantF32(kUpper, 0.625f);
  PlantF32(kIdle, 0.0f);
  PlantF32(kVariable, 0.25f);
  const double ranged = 150.5;
  std::vector<uint8_t> bytes(8);
  std::memcpy(bytes.data(), &ranged, 8);
  PlantBytes(kRangedDouble, bytes);
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kGdUpper(), 0.625f) << ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdLower(), -0.375f);       // read twice: both reads counted, the first taken
  EXPECT_EQ(kGdSecondUpper(), 1.0f);    // the upper is the one float read in its range
  EXPECT_EQ(kGdRangedDouble(), 150.5);  // a double read by its range too
  EXPECT_EQ(kGdRangedWord(), 1.0f);     // a word read has no range to be told by
  EXPECT_TRUE(LogContains("kGdSecondUpper stays a stand-in (1): routine 0400BC00 refers to the image's read-only data "
                          "by float read 1 times; this locator wants number 2"))
      << ::testing::PrintToString(LogLines());
  EXPECT_TRUE(LogContains("kGdRangedWord stays a stand-in (1): routine 0400BC00 refers to the image's read-only data "
                          "by word read 0 times; this locator wants number 1"))
      << ::testing::PrintToString(LogLines());
  EXPECT_EQ(guest::LocatorText(guest::FloatRead(kRanged, 1).For(guest::kCompared).Among(-10.0, -0.5)),
            "float read 1 of routine 0400BC00, counting only the values compared, counting only the values in "
            "-10..-0.5");
}

// A float a compiler reads in both branches of a test, the block after it copied into each, is one
// read where the routine is known to make one; two floats, one in each branch, are two and fail
// with the count; and of two distinct floats read so (one of them twice), the second in code order
// is refused: their order is all that would tell them apart.
TEST_F(ReferenceFindingTest, ReadsOfOneAddressInTwoBranchesAreOneWhereTheCodeMakesOne) {
  // cmp byte [variable], 0; je +8; fld [first]; jmp +6; fld [second]; fstp st(0); ret
  auto branches = [](uint32_t first, uint32_t second) {
    Code code;
    code.Raw({0x80, 0x3D}).Word(kVariable).Raw({0x00, 0x74, 0x08}).LoadFloat(first).Raw({0xEB, 0x06});
    code.LoadFloat(second).Raw({0xDD, 0xD8}).Ret();
    return code.bytes;
  };
  PlantBytes(kCopiedOne, branches(kCopiedA, kCopiedA));
  PlantBytes(kCopiedTwo, branches(kCopiedB, kCopiedC));
  // fld [a]; fstp st(0); then the branches of b and a: a, b, a in code order
  std::vector<uint8_t> after = Code().LoadFloat(kCopiedA).Raw({0xDD, 0xD8}).bytes;
  const std::vector<uint8_t> tail = branches(kCopiedB, kCopiedA);
  after.insert(after.end(), tail.begin(), tail.end());
  PlantBytes(kCopiedAfter, after);
  PlantF32(kCopiedA, 3.25f);
  PlantF32(kCopiedB, 5.75f);
  PlantF32(kCopiedC, 7.125f);
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kGdCopiedOnce(), 3.25f) << ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdCopiedTwo(), 1.0f);
  EXPECT_TRUE(LogContains("kGdCopiedTwo stays a stand-in (1): routine 0400F080 refers to the image's read-only data "
                          "by float read 2 times, not 1"))
      << ::testing::PrintToString(LogLines());
  EXPECT_EQ(kGdCopiedAfter(), 1.0f);
  EXPECT_EQ(Source(kGdCopiedAfter.kAddress), ElementSource::kStandIn);
  EXPECT_TRUE(LogContains("kGdCopiedAfter stays a stand-in (1): routine 0400F100 reads 2 distinct places of the "
                          "image's read-only data by float read; which one is meant is told only by their order "
                          "in the code, which a compiler chooses"))
      << ::testing::PrintToString(LogLines());
}

}  // namespace reference_finding_test
