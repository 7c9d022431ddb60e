/*
 * Drives the gamepads through the fake SDL and checks slots, converted values, log lines and
 * rumble. Each test gets a fresh fake, usually calls Start, changes the fake's pads and then
 * polls. Hot-plug changes show up only on a poll whose tick differs from the last pump's, so tests
 * advance the tick before expecting a second change. Button and axis values are read anew by each
 * poll, whatever the tick.
 */
#include "host/input/gamepads.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/input/fake_gamepads.h"
#include "host/input/services.h"
#include "host/shell/title_profile.h"
#include "host/shell/log.h"
#include "host/testing/guest_test.h"

namespace input {
namespace {

class GamepadsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    log::SetVerbose(true);  // the detail lines are part of what is checked
    services::Reset();
    sdl = &InstallFakeGamepads();
  }
  void TearDown() override {
    // Destroys the fake, so sdl must not be used after this.
    ResetForTests(nullptr);
    services::Reset();
    // The hooks capture locals of the test body by reference, so they must not outlive the test.
    shell::Profile().controllerState = nullptr;
    shell::Profile().rumble = nullptr;
    log::SetVerbose(false);
    GuestTest::TearDown();
  }
  PadState Poll(int slot) {
    PadState p;
    return PollGamepad(p, slot);
  }
  FakeGamepads* sdl = nullptr;
};

TEST_F(GamepadsTest, StartSetsHintsFirstAndOpensConnectedPadsInOrder) {
  // No events are queued, so only the id list read by Start can open these two pads.
  sdl->Plug(7, 3, "Xbox Pad", false);
  sdl->Plug(9, 5, "DualShock", false);
  Start();
  using Hint = std::pair<std::string, std::string>;
  EXPECT_THAT(sdl->hints, ::testing::ElementsAre(Hint{"SDL_JOYSTICK_THREAD", "1"},
                                                 Hint{"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"},
                                                 Hint{"SDL_JOYSTICK_WGI", "1"},
                                                 Hint{"SDL_JOYSTICK_RAWINPUT", "0"},
                                                 Hint{"SDL_XINPUT_ENABLED", "0"},
                                                 Hint{"SDL_JOYSTICK_DIRECTINPUT", "0"}));
  EXPECT_EQ(sdl->initFlags, 0x2000u);
  EXPECT_EQ(Poll(0).kind, kKindXbox);
  EXPECT_EQ(Poll(1).kind, kKindPlayStation);
  EXPECT_EQ(Poll(2).connected, 0);
  EXPECT_TRUE(LogContains("input: controller 1 plugged in: Xbox Pad"));
}

TEST_F(GamepadsTest, FailedStartLeavesEveryPortDisconnectedButStillRunsTheHook) {
  sdl->initFails = true;
  // This queues an added event that a pump would act on, so the port staying disconnected shows
  // that no pump ran.
  sdl->Plug(1);
  int hooked = 0;
  shell::Profile().controllerState = [&](int slot, PadState& p) {
    ++hooked;
    p.thumb_lx = 5;
  };
  Start();
  EXPECT_TRUE(LogContains("error: input: SDL failed to start, no controllers: fake error"));
  PadState p = Poll(0);
  EXPECT_EQ(p.connected, 0);
  EXPECT_EQ(p.thumb_lx, 5);
  EXPECT_EQ(hooked, 1);
  EXPECT_EQ(sdl->pumps, 0);
}

TEST_F(GamepadsTest, NoGamepadPollsAsEmptyXboxPad) {
  Start();
  // Slots 0 and 3 are valid but empty, 4 and -1 lie just outside the range; all give the default
  // pad.
  for (int slot : {0, 3, 4, -1}) {
    PadState expected;
    EXPECT_EQ(Poll(slot), expected) << slot;
    EXPECT_EQ(expected.kind, 3);
  }
}

TEST_F(GamepadsTest, ConvertsButtonsTriggersAndSticks) {
  Start();
  // Plugged in after Start, so the first poll opens it from its queued event. The fields set below
  // are in place by then.
  FakeGamepads::Pad& pad = sdl->Plug(4);
  pad.buttons[SdlButton::DpadUp] = true;
  pad.buttons[SdlButton::Back] = true;
  pad.buttons[SdlButton::RightStick] = true;
  pad.buttons[SdlButton::South] = true;
  pad.buttons[SdlButton::RightShoulder] = true;  // black
  pad.buttons[SdlButton::Guide] = true;          // not a console button
  pad.axes[SdlAxis::LeftX] = -123;
  pad.axes[SdlAxis::RightX] = 32767;
  pad.axes[SdlAxis::LeftY] = -32768;  // full up
  pad.axes[SdlAxis::RightY] = 32767;  // full down
  pad.axes[SdlAxis::LeftTrigger] = 32767;
  pad.axes[SdlAxis::RightTrigger] = 128;
  PadState p = Poll(0);
  EXPECT_EQ(p.connected, 1);
  // Up, back and right stick; the guide button adds no bit.
  EXPECT_EQ(p.buttons, 0x01 | 0x20 | 0x80);
  // South is entry 0 and the right shoulder entry 4. The triggers end the list: 32767 gives 255
  // and 128 gives 1.
  EXPECT_THAT(p.analog, testing::ElementsAre(255, 0, 0, 0, 255, 0, 255, 1));
  EXPECT_EQ(p.thumb_lx, -123);
  EXPECT_EQ(p.thumb_rx, 32767);
  EXPECT_EQ(p.thumb_ly, 32767);
  EXPECT_EQ(p.thumb_ry, -32768);
}

// Each digital button alone sets its own bit and no other.
TEST_F(GamepadsTest, EachDigitalButtonSetsItsOwnBit) {
  // The bits are written as literals so that a changed constant in the pad state fails here.
  const std::pair<SdlButton, uint16_t> table[] = {
      {SdlButton::DpadUp, 0x01},    {SdlButton::DpadDown, 0x02}, {SdlButton::DpadLeft, 0x04},
      {SdlButton::DpadRight, 0x08}, {SdlButton::Start, 0x10},    {SdlButton::Back, 0x20},
      {SdlButton::LeftStick, 0x40}, {SdlButton::RightStick, 0x80}};
  Start();
  FakeGamepads::Pad& pad = sdl->Plug(4);
  for (const auto& [button, bit] : table) {
    SCOPED_TRACE(bit);
    // Also releases the button pressed in the previous round.
    for (const auto& [other, unused] : table) pad.buttons[other] = other == button;
    ++sdl->ticks;
    PadState p = Poll(0);
    EXPECT_EQ(p.buttons, bit);
    EXPECT_THAT(p.analog, testing::Each(0));
  }
}

TEST_F(GamepadsTest, AxisAndTriggerValues) {
  // One raw value feeds both a stick axis and a trigger. For 128 the stick gives ~128 = -129 and
  // the trigger 128 >> 7 = 1; for -5 they give 4 and 0.
  struct Case {
    int16_t sdl;
    int16_t thumbY;
    uint8_t trigger;
  } cases[] = {{0, -1, 0}, {-5, 4, 0}, {127, -128, 0}, {128, -129, 1}, {32767, -32768, 255}, {-32768, 32767, 0}};
  Start();
  FakeGamepads::Pad& pad = sdl->Plug(4);
  for (const Case& k : cases) {
    pad.axes[SdlAxis::LeftY] = k.sdl;
    pad.axes[SdlAxis::LeftTrigger] = k.sdl;
    ++sdl->ticks;
    PadState p = Poll(0);
    EXPECT_EQ(p.thumb_ly, k.thumbY) << k.sdl;
    EXPECT_EQ(p.analog[kAnalogLeftTrigger], k.trigger) << k.sdl;
  }
}

TEST_F(GamepadsTest, KindFollowsGamepadType) {
  // SDL types: 1 standard, 2 Xbox 360, 3 Xbox One, 4 PS3, 5 PS4, 6 PS5, 7 Switch Pro.
  for (int type = 0; type <= 10; ++type) {
    // Start must find empty slots for each type, or the pad of the previous round would keep slot
    // 0. The reset destroys the old fake, so sdl is pointed at a new one.
    ResetForTests(nullptr);
    sdl = &InstallFakeGamepads();
    sdl->Plug(1, type, "Pad", false);
    Start();
    EXPECT_EQ(Poll(0).kind, (type >= 4 && type <= 6) ? 4 : 3) << type;
  }
}

TEST_F(GamepadsTest, HotPlugTakesFirstEmptySlotAndIgnoresRepeatsAndFifthPad) {
  Start();
  sdl->Plug(10);
  // All three events wait for the first poll, whose single pump drains them: 10 takes slot 0, its
  // repeat is skipped and 11 takes slot 1.
  sdl->Plug(10 + 0);  // the same id added twice: opened once
  sdl->Plug(11);
  EXPECT_EQ(Poll(1).connected, 1);
  EXPECT_EQ(sdl->pads[10].open, 1);
  sdl->Unplug(10);
  // Without a new tick the poll would skip the pump and still find pad 10 in slot 0.
  ++sdl->ticks;
  EXPECT_EQ(Poll(0).connected, 0);
  EXPECT_TRUE(LogContains("input: controller 1 unplugged"));
  sdl->Plug(12);
  ++sdl->ticks;
  EXPECT_EQ(Poll(0).connected, 1);  // the new pad fills the first empty slot
  EXPECT_EQ(Poll(1).connected, 1);
  // Pads 13 and 14 fill slots 2 and 3, which leaves none for 15.
  sdl->Plug(13);
  sdl->Plug(14);
  sdl->Plug(15);  // a fifth pad: ignored silently
  ++sdl->ticks;
  Poll(0);
  EXPECT_EQ(sdl->pads[14].open, 1);
  EXPECT_EQ(sdl->pads[15].open, 0);
  EXPECT_FALSE(LogContains("controller 5"));
}

TEST_F(GamepadsTest, FailedOpenLogsSdlErrorAndLeavesSlotEmpty) {
  Start();
  // Setting the flag after plugging is early enough, because the pad is opened only during the
  // poll below.
  sdl->Plug(3).openFails = true;
  EXPECT_EQ(Poll(0).connected, 0);
  EXPECT_TRUE(LogContains("input: controller 1 failed to open: fake error"));
}

TEST_F(GamepadsTest, PumpsAtMostOncePerSdlMillisecond) {
  Start();
  sdl->ticks = 50;
  Poll(0);
  // Another slot on the same tick shares the pump of the first poll.
  Poll(1);
  EXPECT_EQ(sdl->pumps, 1);
  sdl->ticks = 51;
  Poll(0);
  EXPECT_EQ(sdl->pumps, 2);
}

TEST_F(GamepadsTest, RumbleRunsHookThenDrivesOpenPadOnly) {
  Start();
  sdl->Plug(2);
  // The poll opens the pad; SetRumble itself never pumps, so without this slot 0 would be empty.
  Poll(0);
  int hooked = 0;
  // Taking the speeds by reference lets the hook change what the motor gets: 100 arrives as 101.
  shell::Profile().rumble = [&](int slot, uint16_t& low, uint16_t& high) {
    ++hooked;
    low = uint16_t(low + 1);
  };
  SetRumble(0, 100, 200);
  EXPECT_EQ(sdl->pads[2].low, 101);
  EXPECT_EQ(sdl->pads[2].high, 200);
  EXPECT_EQ(sdl->pads[2].rumbleMs, 0u);  // lasts until the next call
  SetRumble(1, 1, 1);  // empty slot
  SetRumble(7, 1, 1);  // no such slot
  EXPECT_EQ(sdl->pads[2].rumbles, 1);
  // All three calls ran the hook, though only the first had a pad to drive.
  EXPECT_EQ(hooked, 3);
}

}  // namespace
}  // namespace input
