/*
 * Calls the word store at its guest address and checks that just the word at +24 changes.
 */
#include "host/testing/guest_test.h"

namespace characters {
namespace {

constexpr uint32_t kStoreWordAt24At = 0x125B03;

class StoreWordTest : public testing_guest::GuestTest {};

TEST_F(StoreWordTest, TheWordAt24TakesTheValueAndNothingAroundIt) {
  const uint32_t object = Alloc(32);
  memory::FillGuest(object, 0xCC, 32);
  Call<guest::Thiscall, void(uint32_t, uint32_t)>(kStoreWordAt24At, object, 0x01020304u);
  // Under thiscall the routine pops its own stacked argument, so esp must end where it began.
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(memory::Load32(object + 24), 0x01020304u);
  EXPECT_EQ(memory::Load32(object + 20), 0xCCCCCCCCu);
  EXPECT_EQ(memory::Load32(object + 28), 0xCCCCCCCCu);
}

}  // namespace
}  // namespace characters
