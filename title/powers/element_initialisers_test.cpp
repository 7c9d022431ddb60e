/*
 * Runs the guest routine at 0x9376B on a block filled with a marker byte, to show which words it
 * clears and what it returns.
 */
#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace math {
namespace {

using ElementInitialisersTest = testing_guest::GuestTest;

TEST_F(ElementInitialisersTest, ZeroVectorClearsItsThreeWordsOnlyAndReturnsItself) {
  // Twenty bytes leave one guard word on each side of the vector at v + 4.
  const uint32_t v = Alloc(20);
  memory::FillGuest(v, 0xA5, 20);
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(0x9376B, v + 4)), v + 4);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::Load32(v), 0xA5A5A5A5u);
  for (uint32_t k = 4; k < 16; k += 4) EXPECT_EQ(memory::Load32(v + k), 0u) << k;
  EXPECT_EQ(memory::Load32(v + 16), 0xA5A5A5A5u);
}

}  // namespace
}  // namespace math
