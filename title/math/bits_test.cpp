/*
 * Calls HighestSetBit64 at its guest address with masks split into low and high words, checking
 * the result and the stack pointer.
 */
#include "title/math/bits.h"

#include "host/testing/guest_test.h"

namespace math {
namespace {

class BitsTest : public testing_guest::GuestTest {};

TEST_F(BitsTest, HighestSetBitOfAMaskGivenAsTwoWords) {
  struct Case {
    uint32_t low, high;
    int32_t bit;
  };
  // Bit 8 of the high word counts as 40. Masks with bit 63 set are negative and give 0.
  const Case cases[] = {
      {0, 0, 0},           {1, 0, 0},           {2, 0, 1},           {3, 0, 1},
      {0x80000000u, 0, 31}, {0x00000400u, 0, 10}, {0, 1, 32},          {0x12345678u, 0x00000100u, 40},
      {0, 0x40000000u, 62}, {0, 0x80000000u, 0},  {0xFFFFFFFFu, 0xFFFFFFFFu, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t, uint32_t)>(kHighestSetBit64At, k.low, k.high)), k.bit)
        << std::hex << k.high << ":" << k.low;
    EXPECT_EQ(c.esp, kStackTop);
  }
}

}  // namespace
}  // namespace math
