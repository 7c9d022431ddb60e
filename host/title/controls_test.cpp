/*
 * Checks how keyboard, mouse and gamepad state become player 1's pad, by feeding events straight
 * to the portable calls and reading what PollPlayerOne() returns. The fixture swaps the platform
 * for two lambdas over its own fields, so a test chooses the foreground state and moves the clock
 * by hand. StartTitle() and EnterGame() choose between menu and game, on which the Esc, Enter,
 * wheel and mouse rules depend. Tests that change environment variables call Reset() afterwards
 * and then install the lambdas again.
 */
#include "host/title/controls.h"

#include "host/title/adaptation_test.h"

namespace controls {
namespace {

// Windows virtual-key codes, the form in which OnWindowMessage passes keys on; a letter's code is
// its uppercase ASCII value.
enum : uint32_t { kEsc = 0x1B, kEnter = 0x0D, kAlt = 0x12, kW = 0x57, kA = 0x41, kS = 0x53, kD = 0x44, kTab = 0x09 };

class ControlsTest : public title_test::AdaptationTest {
 protected:
  void SetUp() override {
    AdaptationTest::SetUp();
    // Both lambdas capture this, so a test changes what the controls see just by assigning to
    // foreground or now.
    CurrentPlatform() = {[this] { return foreground; }, [this] { return now; }};
  }
  bool foreground = true;
  uint64_t now = 100000;
};

TEST_F(ControlsTest, PlayerOneIsConnectedAtRestWithoutGamepadOrKeys) {
  input::PadState p = PollPlayerOne();
  input::PadState rest;
  rest.connected = 1;
  EXPECT_EQ(p, rest);
  // Only player 1 gets a pad without hardware: slot 1, the second player, stays disconnected.
  input::PadState two;
  input::PollGamepad(two, 1);
  EXPECT_EQ(two.connected, 0);
}

// Opposite keys cancel per axis, and a diagonal is scaled to keep the stick's length: 32767 /
// sqrt(2) rounds to 23170. With A, D and S held, x cancels first, so S alone gets the full -32767.
TEST_F(ControlsTest, MovementKeysSteerTheLeftStick) {
  struct Case {
    std::vector<uint32_t> keys;
    int16_t x, y;
  } cases[] = {{{kW, kD}, 23170, 23170}, {{kW}, 0, 32767},      {{kA, kS}, -23170, -23170},
               {{kA, kD}, 0, 0},         {{kA, kD, kS}, 0, -32767}, {{kD}, 32767, 0}};
  for (const Case& k : cases) {
    ClearInput();
    for (uint32_t key : k.keys) Key(key, true);
    input::PadState p = PollPlayerOne();
    EXPECT_EQ(p.thumb_lx, k.x) << k.keys.size();
    EXPECT_EQ(p.thumb_ly, k.y) << k.keys.size();
  }
}

// A and D sum to zero, which must count as no keyboard movement rather than as a centred stick, or
// the gamepad's 1234 would be overwritten.
TEST_F(ControlsTest, KeysLeaveAGamepadsStickAloneWhenTheyCancel) {
  sdl->Plug(1).axes[input::SdlAxis::LeftX] = 1234;
  Key(kA, true);
  Key(kD, true);
  EXPECT_EQ(PollPlayerOne().thumb_lx, 1234);
}

// The meaning of Esc is chosen when the key goes down and kept until it is released. Otherwise the
// press that opens a menu would turn into B there and could close it at once.
TEST_F(ControlsTest, EscIsStartInTheGameAndBInAMenuForTheWholePress) {
  EnterGame();
  Key(kEsc, true);
  EXPECT_EQ(PollPlayerOne().buttons, input::kPadStart);
  PlantU32(0x46a394, 1);  // a menu opens while Esc is held
  Key(kEsc, true);        // auto-repeat
  input::PadState p = PollPlayerOne();
  EXPECT_EQ(p.buttons, input::kPadStart);
  EXPECT_EQ(p.analog[input::kAnalogB], 0);
  Key(kEsc, false);
  Key(kEsc, true);  // a new press in the menu
  p = PollPlayerOne();
  EXPECT_EQ(p.buttons, 0);
  EXPECT_EQ(p.analog[input::kAnalogB], 255);
}

TEST_F(ControlsTest, EnterIsAInMenusOnlyAndNotWithAlt) {
  StartTitle();  // no hero yet: a menu
  Key(kEnter, true);
  EXPECT_EQ(PollPlayerOne().analog[input::kAnalogA], 255);
  Key(kAlt, true);
  EXPECT_EQ(PollPlayerOne().analog[input::kAnalogA], 0);
  // Enter is still held and Alt no longer blocks it, so the zero below comes from being in the
  // game.
  Key(kAlt, false);
  EnterGame();
  EXPECT_EQ(PollPlayerOne().analog[input::kAnalogA], 0);
}

TEST_F(ControlsTest, BindingsTable) {
  struct Case {
    uint32_t key;
    uint16_t buttons;
    int analog;  // index set to 255, or -1
  } cases[] = {{0x26, 0x01, -1}, {0x28, 0x02, -1}, {0x25, 0x04, -1}, {0x27, 0x08, -1}, {kTab, 0x20, -1},
               {0x5A, 0x40, -1}, {0x51, 0x80, -1}, {0x46, 0, 2},     {0x20, 0, 3},     {0xA0, 0, 6},
               {0x45, 0, 7},     {0xA1, 0, -1},    {0x42, 0, -1}};
  EnterGame();
  // Each key is tried alone and all eight analog values are compared, so a stray second binding
  // shows too. Left Shift (0xA0) is bound while right Shift (0xA1) presses nothing, which is why
  // the window code resolves VK_SHIFT to a side first.
  for (const Case& k : cases) {
    ClearInput();
    Key(k.key, true);
    input::PadState p = PollPlayerOne();
    EXPECT_EQ(p.buttons, k.buttons) << std::hex << k.key;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p.analog[i], i == k.analog ? 255 : 0) << std::hex << k.key << " " << i;
  }
  // The entries 1, 2 and 4 are the values OnWindowMessage sends for the left, right and middle
  // buttons.
  struct Mouse {
    uint32_t entry;
    uint16_t buttons;
    int analog;
  } mice[] = {{1, 0, 0}, {2, 0, 1}, {4, 0x40, -1}};
  for (const Mouse& m : mice) {
    ClearInput();
    MouseButton(m.entry, true);
    input::PadState p = PollPlayerOne();
    EXPECT_EQ(p.buttons, m.buttons) << m.entry;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p.analog[i], i == m.analog ? 255 : 0) << m.entry;
  }
}

TEST_F(ControlsTest, WheelNotchesPulseTheRightStickInTheGame) {
  EnterGame();
  MouseWheel(120);
  EXPECT_EQ(PollPlayerOne().thumb_ry, 32767);
  // A pulse covers 80 ms with its end excluded: still on at 79, off at 80.
  now += 79;
  EXPECT_EQ(PollPlayerOne().thumb_ry, 32767);
  now += 1;
  EXPECT_EQ(PollPlayerOne().thumb_ry, 0);
  MouseWheel(-360);  // three quick notches back: three pulses
  for (int pulse = 0; pulse < 3; ++pulse) {
    EXPECT_EQ(PollPlayerOne().thumb_ry, -32767) << pulse;
    now += 80;
  }
  EXPECT_EQ(PollPlayerOne().thumb_ry, 0);
  MouseWheel(5000);  // kept within 1200: ten pulses at most
  int pulses = 0;
  // Twenty polls leave room for ten pulses more than expected, so a missing limit would show in
  // the count.
  for (int i = 0; i < 20; ++i, now += 80) pulses += PollPlayerOne().thumb_ry == 32767;
  EXPECT_EQ(pulses, 10);
}

// The notch still marks keyboard and mouse as the last device (5), but it is not stored: entering
// the game later must not release a late pulse.
TEST_F(ControlsTest, WheelOutsideTheGameIsDropped) {
  StartTitle();
  MouseWheel(120);
  EXPECT_EQ(PollPlayerOne().thumb_ry, 0);
  EXPECT_EQ(LastDeviceKind.load(), 5u);
  EnterGame();
  EXPECT_EQ(PollPlayerOne().thumb_ry, 0);
}

TEST_F(ControlsTest, MouseMotionBecomesTheRightStickInTheGame) {
  EnterGame();
  PollPlayerOne();  // takes the first sample
  now += 20;
  RawMouseMotion(10, 0);
  EXPECT_EQ(PollPlayerOne().thumb_rx, 6000);
  now += 5;  // under 8 ms: the same value again
  EXPECT_EQ(PollPlayerOne().thumb_rx, 6000);
  now += 40;
  RawMouseMotion(1000, 0);
  RawMouseMotion(1000, 0);  // the sum stays within 1000
  EXPECT_EQ(PollPlayerOne().thumb_rx, 32767);
  now += 200;
  // The negative limit mirrors the positive one, -32767 and not -32768.
  RawMouseMotion(-1000, 0);
  EXPECT_EQ(PollPlayerOne().thumb_rx, -32767);
}

TEST_F(ControlsTest, FocusLossClearsKeysAndBackgroundNeedsBothVariables) {
  Key(kW, true);
  ClearInput();
  EXPECT_EQ(PollPlayerOne().thumb_ly, 0);
  Key(kW, true);
  foreground = false;
  EXPECT_EQ(PollPlayerOne().thumb_ly, 0);
  title_test::SetEnv("HVN_TEST_INPUT", "1");
  Reset();
  CurrentPlatform() = {[this] { return foreground; }, [this] { return now; }};
  EXPECT_FALSE(BackgroundInput());
  title_test::SetEnv("HVN_PAD_COMMAND_FILE", "no-such-folder/commands.txt");
  Reset();
  CurrentPlatform() = {[this] { return foreground; }, [this] { return now; }};
  EXPECT_TRUE(BackgroundInput());
  // The window is still in the background here, so this press counts only through background
  // input.
  Key(kW, true);
  // Background input was read at the reset; the file variable goes again so that the
  // diagnostic pad leaves player 1 alone.
  title_test::UnsetEnv("HVN_PAD_COMMAND_FILE");
  EXPECT_EQ(PollPlayerOne().thumb_ly, 32767);
}

TEST_F(ControlsTest, AutomaticLayoutFollowsTheLastDevice) {
  StartTitle();
  EXPECT_EQ(ActiveLayout(), 3u);
  input::FakeGamepads::Pad& pad = sdl->Plug(1, 6);  // a DualSense
  pad.axes[input::SdlAxis::LeftX] = 8000;             // within the rest zone
  PollPlayerOne();
  EXPECT_EQ(ActiveLayout(), 3u);
  pad.axes[input::SdlAxis::LeftX] = 8001;
  ++sdl->ticks;
  PollPlayerOne();
  EXPECT_EQ(ActiveLayout(), 4u);
  Key(kW, true);
  EXPECT_EQ(ActiveLayout(), 5u);
  Key(kW, false);
  // With the stick back at rest, only the trigger can switch the layout back to the gamepad's.
  pad.axes[input::SdlAxis::LeftX] = 0;
  pad.axes[input::SdlAxis::RightTrigger] = 31 << 7;  // analog byte 31
  PollPlayerOne();
  EXPECT_EQ(ActiveLayout(), 4u);
  RawMouseMotion(1, 0);  // under 2 units of motion
  EXPECT_EQ(ActiveLayout(), 4u);
  // Directions do not cancel: 1 and -1 count as movement although their plain sum is 0.
  RawMouseMotion(1, -1);
  EXPECT_EQ(ActiveLayout(), 5u);
  LayoutOverride = 2;
  EXPECT_EQ(ActiveLayout(), 3u);
  LayoutOverride = 1;
  EXPECT_EQ(ActiveLayout(), 1u);
  // An override outside the known layouts gives the same 5 that the last device, the mouse, gave
  // above.
  LayoutOverride = 9;
  EXPECT_EQ(ActiveLayout(), 5u);
}

TEST_F(ControlsTest, AnnounceLayoutNormalisesTheSetting) {
  struct Case {
    int32_t setting, normalised;
  } cases[] = {{7, 0}, {2, 3}, {4, 4}, {-1, 0}, {0, 0}};
  for (const Case& k : cases) {
    settings::Get().button_layout = k.setting;
    AnnounceLayout();
    EXPECT_EQ(settings::Get().button_layout, k.normalised);
    EXPECT_EQ(LayoutOverride.load(), uint32_t(k.normalised));
  }
  // Written during the case with setting 4; the log keeps the lines of all cases.
  EXPECT_TRUE(LogContains("Controls: layout 4; keyboard/mouse enabled on player 1"));
}

TEST_F(ControlsTest, CursorIsConfinedOnlyInTheGameWithKeyboardAndMouse) {
  CursorAction a = CursorTick(true);
  EXPECT_FALSE(a.confine || a.hide || a.release);
  EnterGame();
  Key(kW, true);
  a = CursorTick(true);
  EXPECT_TRUE(a.confine && a.hide);
  // ShowCursor counts its calls on Windows, and ReleaseCursor shows the cursor once, so hiding
  // must be asked for once per confinement or the cursor would stay hidden.
  a = CursorTick(true);
  EXPECT_TRUE(a.confine && !a.hide);  // hidden once, the rectangle taken again
  a = CursorTick(false);
  EXPECT_TRUE(a.release && !a.confine);
  a = CursorTick(false);
  EXPECT_FALSE(a.release);
  CursorTick(true);
  // The result tells the window code whether it has a cursor to give back, so the second call must
  // answer false.
  EXPECT_TRUE(ClearInput());  // focus lost with the cursor hidden: released
  EXPECT_FALSE(ClearInput());
}

TEST_F(ControlsTest, TracesMenuChangesAndInputChanges) {
  title_test::SetEnv("HVN_TRACE_CONTROLS", "1");
  Reset();
  CurrentPlatform() = {[this] { return foreground; }, [this] { return now; }};
  PollPlayerOne();
  EXPECT_TRUE(LogContains("Controls: menu 1 player 00000000 ui 00000000"));
  EnterGame();
  Key(kTab, true);
  PollPlayerOne();
  EXPECT_TRUE(LogContains("Controls: menu 0 player 01234560 ui 00000000"));
  // Buttons are logged in hexadecimal: 20 is the 0x20 that Tab presses.
  EXPECT_TRUE(LogContains("Controls: buttons 20 analog 0,0,0,0,0,0,0,0 left 0,0 menu 0 layout 5 right 0,0"));
  size_t lines = LogLines().size();
  PollPlayerOne();
  EXPECT_EQ(LogLines().size(), lines);  // nothing changed
}

}  // namespace
}  // namespace controls
