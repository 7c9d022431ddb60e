#include "host/testing/guest_test.h"

namespace script {
namespace {

constexpr uint32_t kRunSessionStartStringAt = 0x69464;

class SessionStartStringTest : public testing_guest::GuestTest {};

TEST_F(SessionStartStringTest, TakesItsTwoWordsAndChangesNothing) {
  const uint32_t text = AllocString("startup");
  c.eax = 0x7777;
  c.ebx = 0x1111;
  Call<guest::Cdecl, void(uint32_t, uint32_t)>(kRunSessionStartStringAt, text, 0x2468u);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(c.ebx, 0x1111u);
  EXPECT_EQ(memory::ReadGuestCString(text, 16), "startup");
}

}  // namespace
}  // namespace script
