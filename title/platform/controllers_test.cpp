#include <algorithm>
#include <array>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/platform/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Stdcall;

struct FakePad {
  bool plugged = false;
  uint16_t digital = 0;
  std::array<uint8_t, 8> analog{};
  std::array<int16_t, 4> axes{};
};

class ControllersTest : public testing_guest::GuestTest {
 protected:
  std::array<FakePad, 4> pads;
  uint32_t reported = 0;  // the ports the device changes have reported as present
  std::vector<std::pair<uint32_t, std::pair<uint16_t, uint16_t>>> sends;
  void SetUp() override {
    GuestTest::SetUp();
    VibrationOption = 1;                                 // the image's setting: rumble on
    PlantF32(0x1B4948, 30.0f);                           // the image's update steps per second
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(dispatch::UnlocatedEntry(0x200),
                                                         [this](uint32_t, uint32_t ins, uint32_t rem) {
                                                           uint32_t now = 0;
                                                           for (uint32_t n = 0; n < 4; ++n) now |= pads[n].plugged << n;
                                                           memory::Store32(ins, now & ~reported);
                                                           memory::Store32(rem, reported & ~now);
                                                           const bool changed = now != reported;
                                                           reported = now;
                                                           return uint32_t(changed);
                                                         });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x1AD37F, [](uint32_t, uint32_t port, uint32_t, uint32_t) { return 0x100 + port; });
    Fake<Stdcall, uint32_t(uint32_t)>(0x1AD3D5, [](uint32_t) { return 0u; });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x1AD3E1, [this](uint32_t handle, uint32_t state) {
      const FakePad& p = pads[handle - 0x100];
      if (!p.plugged) return 1167u;
      memory::Store16(state + 4, p.digital);
      for (uint32_t i = 0; i < 8; ++i) memory::Store8(state + 6 + i, p.analog[i]);
      for (uint32_t i = 0; i < 4; ++i) memory::Store16(state + 14 + 2 * i, uint16_t(p.axes[i]));
      return 0u;
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x1AD454, [this](uint32_t handle, uint32_t block) {
      sends.push_back({handle, {memory::Load16(block + 66), memory::Load16(block + 68)}});
      return 997u;
    });
    Fake<Cdecl, uint32_t()>(0x14041B, [] { return 0u; });
    Fake<Cdecl, uint32_t()>(0x140429, [] { return 1u; });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x1AC18C, [](uint32_t, uint32_t) { return 0u; });
  }
  void Init() { Call<Cdecl, void()>(0x5E396); }
  void Update() { Call<Cdecl, void()>(0x5E193); }
  PadState& State(int32_t port) { return PadStateAt(port); }
  std::vector<int32_t> PortTable() {
    std::vector<int32_t> t;
    for (int32_t i = 0; i < 4; ++i) t.push_back(Call<Cdecl, int32_t(int32_t)>(0x5DE18, i));
    return t;
  }
};

// Each logical port's state record is one of the four 56-byte records, in port order.
TEST_F(ControllersTest, EachPortHasItsOwnStateRecord) {
  for (int32_t port = 0; port < 4; ++port)
    EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(0x5DE0B, port)), kPadStates + 56 * uint32_t(port)) << port;
}

TEST_F(ControllersTest, FirstTwoPadsBecomePlayersOneAndTwo) {
  pads[2].plugged = pads[3].plugged = true;
  Init();
  EXPECT_EQ(PortTable(), (std::vector<int32_t>{2, 3, 0, 1}));
  Update();
  EXPECT_EQ(State(0).connected, 15);
  EXPECT_EQ(State(1).connected, 15);
  // The ports that read them in the first pass count down like unplugged pads.
  EXPECT_EQ(State(2).connected, 14);
  EXPECT_EQ((Call<Cdecl, int32_t()>(kCountConnectedPadsAt)), 4);
}

// The record as the hero, the HUD, the camera and the cheats read it through GetPadState: the
// presence countdown at +4, the held and pressed buttons at +12 and +16, the left stick at +24;
// the first word is never written.
TEST_F(ControllersTest, ReadersFindPresenceButtonsAndStickAtTheirOffsets) {
  const uint32_t record = Call<Cdecl, uint32_t(int32_t)>(0x5DE0B, 1);
  EXPECT_EQ(record, 0x334DC8u + 56);
  pads[1].plugged = pads[0].plugged = true;
  Init();
  memory::Store32(record, 0x5A5A5A5A);
  pads[1].digital = 0x10;  // Start
  pads[1].axes[0] = 32767;  // the left stick to the right
  Update();
  EXPECT_EQ(memory::Load32(record), 0x5A5A5A5Au);
  EXPECT_EQ(int32_t(memory::Load32(record + 4)), 15);
  EXPECT_EQ(int32_t(memory::Load32(record + 8)), 300);
  EXPECT_EQ(memory::Load32(record + 12) & 0x1000u, 0x1000u);
  EXPECT_EQ(memory::Load32(record + 16) & 0x1000u, 0x1000u);
  EXPECT_GT(memory::LoadF32(record + 24), 0.5f);
  EXPECT_NEAR(memory::LoadF32(record + 28), 0.0f, 0.05f) << "the y stick stays near its centre";
}

TEST_F(ControllersTest, AnUnpluggedPadLingersForFourteenFramesWithoutButtons) {
  pads[0].plugged = true;
  pads[0].digital = 0x10;  // Start
  Init();
  EXPECT_EQ(State(0).buttons, 0x1000u);
  pads[0].plugged = false;
  for (int frame = 1; frame <= 14; ++frame) {
    Update();
    EXPECT_EQ(State(0).connected, 15 - frame);
    EXPECT_EQ(State(0).buttons, 0u);
    EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(kIsPadConnectedAt, 0)), 1u);
  }
  Update();
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(kIsPadConnectedAt, 0)), 0u);
  EXPECT_EQ(State(0).leftX, 0.0f);
  EXPECT_EQ(State(0).rightY, 0.0f);
}

// The Start-suppress countdown takes Start out of the held buttons once per port and call; while
// the input-block countdown runs, the sticks are cleared and only the allowed buttons stay.
TEST_F(ControllersTest, TheCountdownsHoldBackStartAndAllButTheAllowedButtons) {
  pads[0].plugged = true;
  Init();
  pads[0].digital = 0x10 | 0x01;  // Start and up
  pads[0].analog[0] = 255;        // A
  pads[0].analog[1] = 255;        // B
  pads[0].axes = {32767, 0, 0, 0};
  StartSuppressCountdown = 1;
  Update();
  EXPECT_EQ(StartSuppressCountdown.Get(), 0);
  EXPECT_EQ(State(0).buttons & 0x1000u, 0u);
  EXPECT_NE(State(0).leftX, 0.0f);
  Update();
  EXPECT_EQ(State(0).buttons & 0x1000u, 0x1000u);
  InputBlockCountdown = 3;
  AllowedButtonsA = 0x0100;  // up
  AllowedButtonsB = 0x0008;  // A
  pads[0].digital = 0x10 | 0x01;
  Update();
  EXPECT_EQ(State(0).buttons, 0x0108u);
  EXPECT_EQ(State(0).repeat, 0u);
  EXPECT_EQ(State(0).leftX, 0.0f);
  EXPECT_EQ(InputBlockCountdown.Get(), 3);  // never counted down here
  InputBlockCountdown = 0;
  AllowedButtonsA = 0;
  AllowedButtonsB = 0;
}

// Without buttons, a stick outside the axis dead zone keeps the pad active.
TEST_F(ControllersTest, AStickOutsideTheDeadZoneKeepsThePadActive) {
  pads[0].plugged = true;
  Init();
  for (const auto& [axes, activity] : std::vector<std::pair<std::array<int16_t, 4>, int32_t>>{
           {{0, 0, 0, 0}, 299}, {{0, 0, 0, -32768}, 300}, {{0, 0, 0, 0}, 299}}) {
    State(0).activity = 300;
    pads[0].axes = axes;
    Update();
    EXPECT_EQ(State(0).activity, activity) << axes[3];
  }
}

TEST_F(ControllersTest, AnalogButtonsCountFromThirtyOne) {
  pads[0].plugged = true;
  Init();
  struct Case {
    uint32_t index;
    uint8_t value;
    uint32_t bits;
  } cases[] = {{0, 30, 0}, {0, 31, 0x08}, {1, 255, 0x02}, {2, 31, 0x01}, {3, 31, 0x04},
               {4, 31, 0x20}, {5, 31, 0x0800}, {6, 31, 0x0400}, {7, 31, 0x10}};
  for (const Case& k : cases) {
    pads[0].analog = {};
    pads[0].analog[k.index] = k.value;
    Update();
    EXPECT_EQ(State(0).buttons, k.bits) << k.index << " " << int(k.value);
  }
}

TEST_F(ControllersTest, HeldButtonsRepeatFromTheTwentyFourthHold) {
  pads[0].plugged = true;
  Init();
  pads[0].analog[0] = 255;
  std::vector<int> repeats;
  for (int frame = 0; frame <= 33; ++frame) {
    Update();
    if (State(0).repeat) repeats.push_back(frame);
  }
  // Frame 0 is the press; the hold count reaches 24 on frame 24.
  EXPECT_EQ(repeats, (std::vector<int>{0, 24, 28, 32}));
  EXPECT_EQ(State(0).pressed, 0u);
}

TEST_F(ControllersTest, DigitalButtonsAndSticksFillTheRecord) {
  pads[1].plugged = true;
  pads[1].digital = 0x01 | 0x04 | 0x40 | 0x80;
  pads[1].axes = {32767, -32768, 0, 0};
  Call<Cdecl, void()>(0x5E396);
  const uint32_t record = Alloc(8);
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t, uint32_t)>(0x142996, 1, record) & 0xFF), 1u);
  EXPECT_EQ(memory::Load8(record + 0), 0x40);
  EXPECT_EQ(memory::Load8(record + 1), 0x01 | 0x80 | 0x40);
  EXPECT_EQ(memory::Load8(record + 2), 0xFF);
  EXPECT_EQ(memory::Load8(record + 3), 0xFF);
  EXPECT_EQ(memory::Load8(record + 4), 0x80);
  EXPECT_EQ(memory::Load8(record + 5), 0x7F);
  EXPECT_EQ(memory::Load8(record + 6), 1);
  // No device on port 3: nothing read, the record stays.
  memory::FillGuest(record, 0xEE, 8);
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t, uint32_t)>(0x142996, 3, record) & 0xFF), 0u);
  EXPECT_EQ(memory::Load8(record), 0xEE);
}

// A logical port's speeds go to the pad on the physical port the port table gives for it.
TEST_F(ControllersTest, RumbleGoesToThePhysicalPortOfTheLogicalOne) {
  pads[2].plugged = pads[3].plugged = true;
  Init();
  ASSERT_EQ(PortTable(), (std::vector<int32_t>{2, 3, 0, 1}));
  Call<Cdecl, void(int32_t, float)>(0x5DF36, 1, 2.0f / kRumbleStepsPerUnit());
  Call<Cdecl, void()>(0x5DE7E);
  using Send = std::pair<uint32_t, std::pair<uint16_t, uint16_t>>;
  EXPECT_EQ(sends, (std::vector<Send>{{0x103, {0xFFFF, 0}}}));
}

TEST_F(ControllersTest, RumblePulsesAreSentOnlyWhenSpeedsChange) {
  pads[0].plugged = true;
  Init();
  Call<Cdecl, void(int32_t, float)>(0x5DF36, 0, 3.0f / kRumbleStepsPerUnit());
  for (int i = 0; i < 5; ++i) Call<Cdecl, void()>(0x5DE7E);
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0].second.first, 0xFFFF);
  EXPECT_EQ(sends[1].second.first, 0);
}

TEST_F(ControllersTest, TimedRumbleClampsItsStrengthAndNeedsAPresentPad) {
  Init();
  Call<Cdecl, void(int32_t, float, float)>(0x5DF65, 1, 1.0f, 1.0f);
  EXPECT_EQ(State(1).rightMotorSteps, 0);
  pads[0].plugged = true;
  Update();
  const float duration = 4.0f / 30.0f;  // four steps at the steps per second planted above
  Call<Cdecl, void(int32_t, float, float)>(0x5DF65, 0, duration, 2.0f);
  EXPECT_EQ(State(0).rightMotorStrength, 1.0f);
  EXPECT_EQ(State(0).rightMotorSteps, 4);
  EXPECT_EQ(State(0).strengthDecay, 0.25f);
  Call<Cdecl, void(int32_t, float, float)>(0x5DF65, 0, duration, -1.0f);  // not longer: ignored
  EXPECT_EQ(State(0).rightMotorStrength, 1.0f);
  VibrationOption = 0;
  Call<Cdecl, void(int32_t, float)>(0x5DF36, 0, 1.0f);
  EXPECT_EQ(State(0).leftMotorSteps, 0);
  VibrationOption = 1;
  Call<Cdecl, void()>(0x5DE7E);
  EXPECT_EQ(sends.back().second.second, uint16_t(0.75f * kRumbleMotorScale()));
  sends.clear();
  Call<Cdecl, void()>(0x5DE52);
  EXPECT_EQ(sends.size(), 1u);  // the one open pad
  EXPECT_EQ(sends[0].second, (std::pair<uint16_t, uint16_t>{0, 0}));
  EXPECT_EQ(State(0).rightMotorSteps, 0);
}

// One step serves logical ports 0 to 3, each through the physical port the table gives,
// and counts the input block down to 0.
TEST_F(ControllersTest, EveryStepServesAllFourPorts) {
  for (FakePad& p : pads) p.plugged = true;
  Init();
  ASSERT_EQ(PortTable(), (std::vector<int32_t>{0, 1, 2, 3}));
  for (int32_t port = 0; port < 4; ++port)
    Call<Cdecl, void(int32_t, float)>(0x5DF36, port, float(port + 1) / kRumbleStepsPerUnit());
  InputBlockCountdown = 1;
  Call<Cdecl, void()>(0x5DE7E);
  EXPECT_EQ(InputBlockCountdown.Get(), 0);
  using Send = std::pair<uint32_t, std::pair<uint16_t, uint16_t>>;
  EXPECT_EQ(sends, (std::vector<Send>{{0x100, {0xFFFF, 0}}, {0x101, {0xFFFF, 0}}, {0x102, {0xFFFF, 0}},
                                      {0x103, {0xFFFF, 0}}}));
  for (int32_t port = 0; port < 4; ++port) EXPECT_EQ(State(port).leftMotorSteps, port) << port;
  // While the game is paused each port asks first; the answer 1 still serves it, 0 skips it.
  memory::Store8(0x316AC2, 1);
  uint32_t answer = 1;
  int asked = 0;
  Fake<Cdecl, uint32_t()>(kReturnsOneAt, [&] {
    ++asked;
    return answer;
  });
  sends.clear();
  Call<Cdecl, void()>(0x5DE7E);
  EXPECT_EQ(InputBlockCountdown.Get(), 0);  // never below 0
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(sends, (std::vector<Send>{{0x100, {0, 0}}}));  // the others' speeds did not change
  answer = 0;
  Call<Cdecl, void()>(0x5DE7E);
  for (int32_t port = 0; port < 4; ++port) EXPECT_EQ(State(port).leftMotorSteps, std::max(port - 1, 0)) << port;
}

}  // namespace
}  // namespace platform
