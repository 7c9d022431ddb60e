// SDL3 itself under the Windows test run: it starts and enumerates (no pads under Wine).
#include <gtest/gtest.h>

#include "host/input/gamepads.h"
#include "host/input/services.h"
#include "host/shell/log.h"
#include "host/testing/guest_test.h"

namespace input {
namespace {

class SdlTest : public testing_guest::GuestTest {};

TEST_F(SdlTest, StartsAndEnumeratesGamepads) {
  log::SetVerbose(true);
  services::Reset();
  ResetForTests(MakeSdlApi());
  Start();
  EXPECT_FALSE(LogContains("SDL failed to start")) << LogLines().front();
  EXPECT_TRUE(LogContains("input: SDL 3."));
  for (int slot = 0; slot < kSlotCount; ++slot) {
    PadState p;
    PollGamepad(p, slot);  // pumps SDL's events as well
    EXPECT_EQ(p.kind, 3);
  }
  SetRumble(0, 1000, 1000);
  log::SetVerbose(false);
}

}  // namespace
}  // namespace input
