/*
 * Calls the completion routine through its guest entry and checks that it has no effect beyond
 * returning.
 */
#include "host/testing/guest_test.h"

namespace components {
namespace {

constexpr uint32_t kEmptyCompletionRoutineAt = 0xEFF60;

class EmptyCompletionTest : public testing_guest::GuestTest {};

// The system's three arguments are removed and nothing else changes.
TEST_F(EmptyCompletionTest, TakesTheThreeArgumentsAndLeavesEverythingElse) {
  const uint32_t overlapped = Alloc(20);
  memory::FillGuest(overlapped, 0x5C, 20);
  c.ebx = 0x1111;
  c.esi = 0x2222;
  c.edi = 0x3333;
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(kEmptyCompletionRoutineAt, 0u, 4096u, overlapped);
  // Under stdcall the routine itself removes its arguments, here 12 bytes, so the stack pointer
  // must be back at the top.
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(c.ebx, 0x1111u);
  EXPECT_EQ(c.esi, 0x2222u);
  EXPECT_EQ(c.edi, 0x3333u);
  for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(memory::Load8(overlapped + i), 0x5C) << i;
}

}  // namespace
}  // namespace components
