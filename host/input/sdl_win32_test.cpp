// SDL3 itself under the Windows test run: it starts with the program's hints, reads pads
// through Windows.Gaming.Input, and enumerates (no pads under Wine).
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "host/input/gamepads.h"
#include "host/input/services.h"
#include "host/shell/log.h"
#include "host/testing/guest_test.h"

// SDL's own entry for its Windows.Gaming.Input joystick driver: a record of the driver's
// operations, its initialisation first. Only an SDL built with that back end defines it.
extern "C" void* const SDL_WGI_JoystickDriver[];

namespace input {
namespace {

class SdlTest : public testing_guest::GuestTest {};

TEST_F(SdlTest, ReadsPadsThroughWindowsGamingInput) {
  EXPECT_NE(SDL_WGI_JoystickDriver[0], nullptr);
}

TEST_F(SdlTest, StartsWithTheHintsAndEnumeratesNoGamepads) {
  log::SetVerbose(true);
  services::Reset();
  ResetForTests(MakeSdlApi());
  Start();
  EXPECT_FALSE(LogContains("SDL failed to start")) << LogLines().front();
  EXPECT_TRUE(LogContains("input: SDL 3."));
  EXPECT_FALSE(LogContains("plugged in"));
  UnderInputMutexForTests([] {
    for (const SdlHint& hint : kSdlHints) {
      const char* value = SDL_GetHint(hint.name);
      EXPECT_EQ(std::string(value ? value : "(unset)"), hint.value) << hint.name;
    }
    int count = -1;
    SDL_JoystickID* ids = SDL_GetGamepads(&count);
    EXPECT_NE(ids, nullptr) << SDL_GetError();
    EXPECT_EQ(count, 0);
    SDL_free(ids);
  });
  for (int slot = 0; slot < kSlotCount; ++slot) {
    PadState p;
    PollGamepad(p, slot);  // pumps SDL's events as well
    EXPECT_EQ(p.connected, 0);
    EXPECT_EQ(p.kind, 3);
  }
  SetRumble(0, 1000, 1000);
  log::SetVerbose(false);
}

}  // namespace
}  // namespace input
