#include "title/script/menu_scene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/script/session_words.h"

namespace script {
namespace {

using guest::Cdecl;

// The fade, the per-frame routine, the view, the front end and the presentation faked with
// their owners' contracts; the fade level clamps to 0..128 as the session services keep it.
class MenuSceneTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Cdecl, int32_t(int32_t)>(0x4B1BC, [this](int32_t step) {
      fade = std::clamp(fade + step, 0, 128);
      return fade;
    });
    Fake<Cdecl, int32_t(int32_t)>(0x4B1A9, [this](int32_t v) {
      fade = v ? 128 : 0;
      Log("overlay " + std::to_string(v));
      return fade;
    });
    Fake<Cdecl, void()>(0x6DCB9, [this] { ++frames; });
    Fake<Cdecl, void()>(0x6DC81, [this] { Log("restore view"); });
    Fake<Cdecl, void(int32_t, uint32_t)>(0x1FC2D, [this](int32_t n, uint32_t) { Log("countdown " + std::to_string(n)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x532E7, [](uint32_t, uint32_t, uint32_t) { return 0u; });
    Fake<Cdecl, uint64_t(uint32_t, uint32_t)>(0x55E51, [](uint32_t, uint32_t) { return 0x500000007ull; });
    Fake<Cdecl, void(uint32_t)>(0x1438A, [](uint32_t) {});
    Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [](uint32_t m) { return m; });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [this](uint32_t m, int32_t axis, int32_t angle) {
      Log("turn " + std::to_string(axis) + " " + std::to_string(angle));
      return m;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x77EE3, [this](uint32_t position, uint32_t orientation) {
      Log(position == orientation + 36 && memory::LoadF32(position) == 0.0f ? "camera" : "camera elsewhere");
    });
    // Each with the current session word: the scene's presentation word, which the setup sets to
    // 1 and the teardown clears before it leaves.
    Fake<Cdecl, void(uint32_t)>(kPresentationEnterAt, [this](uint32_t word) { Log("enter " + std::to_string(word)); });
    Fake<Cdecl, void(uint32_t)>(kPresentationLeaveAt, [this](uint32_t word) { Log("leave " + std::to_string(word)); });
    PresentationSceneWord = 0x5C3;
    Fake<Cdecl, void()>(kOpenSceneDrawingAt, [this] { Log("open drawing"); });
    Fake<Cdecl, void()>(kCloseSceneDrawingAt, [this] { Log("close drawing"); });
    Fake<Cdecl, void(int32_t)>(kFrontEndEnterAt, [this](int32_t port) { Log("front end " + std::to_string(port)); });
    Fake<Cdecl, void()>(kFrontEndCloseAt, [this] { Log("front end closed"); });
    for (uint32_t p = 0; p < 2; ++p) {
      heroes[p] = Alloc(0x800);
      memory::Store16(heroes[p] + kHeroHeadingWord, uint16_t(0x1000 + p));
      memory::Store32(heroes[p] + kHeroModelRecord, Alloc(16));
    }
  }
  void Seat(uint32_t p) { memory::Store32(PlayerSlotAt(p) + kSlotHero, heroes[p]); }
  bool Step() { return Call<Cdecl, bool()>(kMenuSceneStepAt); }
  void Ensure(bool now) { Call<Cdecl, void(bool)>(kEnsureTextTablesAt, now); }
  bool Logged(const std::string& s) { return std::find(log.begin(), log.end(), s) != log.end(); }
  void Log(const std::string& s) { log.push_back(s); }
  // Runs the enter branch until the scene is set up; answers the frame of the setup.
  int EnterUntilSetUp() {
    MenuSceneEnter = 1;
    for (int frame = 1; frame <= 20; ++frame) {
      EXPECT_TRUE(Step());
      if (Logged("front end 0")) return frame;
    }
    return -1;
  }
  int fade = 0, frames = 0;
  uint32_t heroes[2] = {};
  std::vector<std::string> log;
};

TEST_F(MenuSceneTest, SetupWaitsFourFullyFadedFrames) {
  Seat(0);
  Seat(1);
  // Four steps of 32 reach 128; the setup comes on the fourth frame at 128.
  EXPECT_EQ(EnterUntilSetUp(), 4 + 3);
  EXPECT_EQ(MenuSceneEnter, 0);
  EXPECT_EQ(MenuSceneSetupCounter, 0);
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(memory::Load16(kMenuSceneAngles), 0xB62C);
  EXPECT_EQ(memory::Load16(kMenuSceneAngles + 2), 0xCE96);
  EXPECT_EQ(memory::Load32(kMenuSceneSectionMasks + 12), 5u);
  EXPECT_EQ(log, (std::vector<std::string>{"enter 1", "turn 0 16384", "turn 0 16384", "camera", "open drawing",
                                           "front end 0"}));
  EXPECT_TRUE(Step());  // shown: the frame routine runs
  EXPECT_EQ(frames, 8);
}

TEST_F(MenuSceneTest, FadedLeaveTearsDownAndRestoresTheHeroes) {
  Seat(0);
  Seat(1);
  EnterUntilSetUp();
  EXPECT_EQ(memory::Load16(0x436D98 + 16), 0x1000);  // the heading kept in the image's scene record
  memory::Store16(heroes[0] + kHeroHeadingWord, 0x7777);  // the scene turns the hero
  log.clear();
  Ensure(false);
  Ensure(false);  // a leave under way ignores another
  EXPECT_EQ(log, std::vector<std::string>{"overlay 0"});
  EXPECT_EQ(MenuSceneLeave, 1);
  const int before = frames;
  int steps = 0;
  while (Step()) ASSERT_LT(++steps, 20);
  // Four frames of fade, then one fully faded frame per state from 2 to 4.
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(frames, before);  // no frame routine while fading out
  EXPECT_EQ(log, (std::vector<std::string>{"overlay 0", "restore view", "countdown 10", "front end closed",
                                           "close drawing", "leave 0"}));
  EXPECT_EQ(memory::Load16(heroes[0] + kHeroHeadingWord), 0x1000);
  EXPECT_EQ(MenuSceneEnter, 0);
  EXPECT_EQ(MenuSceneLeave, 0);
  EXPECT_EQ(PresentationSceneWord, 0u);
}

TEST_F(MenuSceneTest, ImmediateLeaveEndsAtOnce) {
  Seat(0);
  Seat(1);
  EnterUntilSetUp();
  PresentationOverlayWord = 9;
  memory::Store8(kPresentationLeaveBytes, 1);
  memory::Store8(kPresentationLeaveBytes + 1, 1);
  int falses = 0;
  Fake<Cdecl, void(uint32_t)>(kPresentationLeaveAt, [&](uint32_t) { ++falses; });
  Ensure(true);
  EXPECT_EQ(falses, 1);
  EXPECT_TRUE(Logged("front end closed"));
  EXPECT_EQ(PresentationOverlayWord, 0u);
  EXPECT_EQ(memory::Load8(kPresentationLeaveBytes), 0);
  EXPECT_EQ(memory::Load8(kPresentationLeaveBytes + 1), 0);
  EXPECT_EQ(MenuSceneLeave, 0);
}

TEST_F(MenuSceneTest, ImmediateLeaveWhileAHeroIsMissingAbandonsTheSetup) {
  Seat(0);
  MenuSceneEnter = 1;
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Step());
  EXPECT_EQ(fade, 128);
  Ensure(true);  // returns instead of waiting for ever
  EXPECT_EQ(MenuSceneEnter, 0);
  EXPECT_EQ(MenuSceneLeave, 0);
  EXPECT_FALSE(Logged("front end 0"));
  EXPECT_FALSE(Logged("front end closed"));
  EXPECT_EQ(memory::Load16(heroes[0] + kHeroHeadingWord), 0x1000);
}

}  // namespace
}  // namespace script
