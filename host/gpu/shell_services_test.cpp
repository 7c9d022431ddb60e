/*
 * Checks that a device created without any host services set gets the shell's own, and that those
 * report the player's current settings.
 */
#include <gtest/gtest.h>

#include "host/gpu/d3d8.h"
#include "host/gpu/null_backend.h"
#include "host/shell/settings.h"
#include "host/shell/shell.h"
#include "host/kernel/allocators.h"
#include "host/testing/guest_test.h"

namespace d3d {
namespace {

class ShellServicesTest : public testing_guest::GuestTest {
 protected:
  void TearDown() override {
    // The device goes first, while the services and allocators it was created with are still in
    // place.
    DestroyDevice();
    SetHostServices({});
    memory::ResetAllocatorsForTests();
    GuestTest::TearDown();
  }
};

TEST_F(ShellServicesTest, TheDeviceReadsThePlayersSettingsWhenNoServicesWereSet) {
  {
    // The settings services lock this same mutex, so the block gives it up before they are called
    // below.
    std::lock_guard lock(shell::UiMutex());
    settings::Get().fps_cap = 30;
    settings::Get().vsync = false;
    settings::Get().render_percent = 150;
  }
  uint32_t params = Alloc(64), word = Alloc(4);
  ASSERT_EQ(CreateDevice(0, 1, 0, 0x40, params, word), kOk);
  ASSERT_TRUE(Services().settings);
  DisplaySettings s = Services().settings();
  EXPECT_EQ(s.fps_cap, 30);
  EXPECT_FALSE(s.vsync);
  EXPECT_EQ(Services().render_percent(), 150);
  EXPECT_EQ(Services().window, nullptr);  // no main window in a test
#ifdef _WIN32
  EXPECT_TRUE(Services().tell_player) << "the shell's message box";
#else
  EXPECT_FALSE(Services().tell_player);
#endif
  // Puts the defaults back, as the settings outlive this test.
  std::lock_guard lock(shell::UiMutex());
  settings::Get() = UserSettings{};
}

}  // namespace
}  // namespace d3d
