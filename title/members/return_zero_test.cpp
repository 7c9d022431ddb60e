/*
 * Calls the routine at 0x105137 with and without an argument and expects 0 both times.
 */
#include <gtest/gtest.h>

#include "host/testing/guest_test.h"

namespace {

class ReturnZeroTest : public testing_guest::GuestTest {};

TEST_F(ReturnZeroTest, AnswersZeroAndLeavesTheCallersArguments) {
  // A non-zero eax keeps an untouched register from passing as the answer.
  c.eax = 0x12345678;
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(0x105137, 0x1B50A8)), 0u);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(0x105137)), 0u);
}

}  // namespace
