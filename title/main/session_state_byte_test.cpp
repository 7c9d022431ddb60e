#include "title/main/session_state_byte.h"

#include "host/testing/guest_test.h"

namespace mainloop {
namespace {

class SessionStateByteTest : public testing_guest::GuestTest {};

// The byte comes back in al; the rest of eax is the caller's.
TEST_F(SessionStateByteTest, ReturnsTheByteInAl) {
  for (uint8_t v : {uint8_t(0x00), uint8_t(0x01), uint8_t(0xA7)}) {
    SessionStateByte = v;
    memory::Store8(0x2C106D, 0x5B);
    memory::Store8(0x2C106F, 0x6C);
    c.eax = 0x12345678;
    EXPECT_EQ((Call<guest::Cdecl, uint8_t()>(0x3E685)), v);
    EXPECT_EQ(c.eax, 0x12345600u | v);
  }
}

}  // namespace
}  // namespace mainloop
