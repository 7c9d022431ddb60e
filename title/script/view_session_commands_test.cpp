/*
 * Runs script commands through the inherited Run helper and checks what they pass on to the
 * title's routines. Those routines are replaced by fakes that log or record their arguments, and
 * the collected list is compared with an expected one, so both values and call order count.
 * Commands that work on guest memory are checked by planting words before the run and reading them
 * afterwards. A fake must be installed before the command that reaches it runs.
 */
#include "title/script/view_session_commands.h"

#include <string>
#include <vector>

#include "title/platform/save_device.h"
#include "title/script/command_args_test_support.h"
#include "title/script/session_words.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using testing_script::MultiArgCommandTest;

class ViewSessionCommandsTest : public MultiArgCommandTest {
 protected:
  void SetUp() override {
    MultiArgCommandTest::SetUp();
    // The mode word read later at offset 52 must fit inside this block; it ends at byte 56 of the
    // 64.
    view = Alloc(64);
    SessionViewObject = view;
  }
  void Log(const std::string& s) { calls.push_back(s); }
  uint32_t view = 0;
  std::vector<std::string> calls;
};

TEST_F(ViewSessionCommandsTest, ViewCommandsPassTheirArgumentsToTheView) {
  const uint32_t door = Alloc(16);
  // Only the name door resolves, so the object check in the focus fake shows that the command
  // looked its text up instead of passing the text address on.
  Fake<Cdecl, uint32_t(uint32_t)>(0x5946D, [&](uint32_t name) { return Text(name) == "door" ? door : 0u; });
  Fake<Thiscall, void(uint32_t, uint32_t, float, int32_t, float, int32_t, int32_t)>(
      0x19A9B, [&](uint32_t v, uint32_t o, float d, int32_t, float, int32_t p, int32_t y) {
        EXPECT_EQ(v, view);
        EXPECT_EQ(o, door);
        EXPECT_EQ(d, 250.0f * kViewFocusScale());
        EXPECT_EQ(p, 0);
        EXPECT_EQ(y, 0);
        Log("focus");
      });
  Fake<Thiscall, void(uint32_t, int32_t, uint32_t)>(0x17A3D, [&](uint32_t v, int32_t m, uint32_t n) {
    Log("mode " + std::to_string(m) + " " + Text(n) + (v == view ? "" : " other view"));
  });
  // The script puts the point name last, but the routine takes it right after the view. The three
  // numbers are logged without spaces, so 1, 0 and 5 read as 105.
  Fake<Thiscall, void(uint32_t, uint32_t, int32_t, int32_t, int32_t)>(
      0x174B0, [&](uint32_t, uint32_t n, int32_t a, int32_t b, int32_t d) {
        Log("flags " + Text(n) + " " + std::to_string(a) + std::to_string(b) + std::to_string(d));
      });
  Fake<Thiscall, void(uint32_t, uint32_t, int32_t, int32_t)>(0x1751B, [&](uint32_t, uint32_t n, int32_t v, int32_t i) {
    Log("byte " + Text(n) + " " + std::to_string(v) + " " + std::to_string(i));
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x104CF5, [&](uint32_t v) { return memory::Load32(v + 52); });
  Fake<Cdecl, void(float)>(0x762AE, [&](float d) { Log("distance " + std::to_string(int(d))); });
  // The getter's fake logs nothing; reading back this 9 shows that the command passed the right
  // view and returned the routine's answer to the script.
  memory::Store32(view + 52, 9);

  EXPECT_EQ(Run(kCmdViewFocusObjectAt, {"door", 250}), 0);
  EXPECT_EQ(Run(kCmdViewSetModeAt, {7, "cam"}), 0);
  EXPECT_EQ(Run(kCmdViewSetPointFlagsAt, {1, 0, 5, "p1"}), 0);
  EXPECT_EQ(Run(kCmdViewSetPointByteAt, {200, 3, "p2"}), 0);
  EXPECT_EQ(Run(kCmdViewGetModeAt, {}), 9);
  EXPECT_EQ(Run(kCmdSetViewDistanceAt, {1500}), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"focus", "mode 7 cam", "flags p1 105", "byte p2 200 3", "distance 1500"}));
}

TEST_F(ViewSessionCommandsTest, PointBehindHeroStepsBackAlongTheFacing) {
  const uint32_t hero = Alloc(128);
  const uint32_t position = Alloc(12);
  memory::Ref<math::Vec3f>(position) = {10.0f, 20.0f, 30.0f};
  const uint32_t posSlot = dispatch::TitleEntry(12, 0x8F1), headSlot = dispatch::TitleEntry(12, 0x8F2);
  // The command reaches the hero through its vtable: entry 1 answers the position and entry 3 the
  // heading. The zero entries keep those two at byte offsets 4 and 12.
  memory::Store32(hero, MakeVtable({0, posSlot, 0, headSlot}));
  int16_t heading = 0;
  Fake<Thiscall, uint32_t(uint32_t)>(posSlot, [&](uint32_t o) {
    EXPECT_EQ(o, hero);
    return position;
  });
  Fake<Thiscall, uint16_t(uint32_t)>(headSlot, [&](uint32_t o) {
    EXPECT_EQ(o, hero);
    return uint16_t(heading);
  });
  // Quarter turns only: the facing vector is (cos, sin) of the heading.
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return a == 0 ? 1.0 : a == 0x4000 ? 0.0 : -1.0; });
  // Together with the cosine fake this gives (1, 0) for heading 0 and (0, 1) for heading 0x4000,
  // so swapping the two would move the wrong coordinate.
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return a == 0x4000 ? 1.0 : 0.0; });
  std::vector<std::vector<float>> points;
  Fake<Thiscall, void(uint32_t, uint32_t, float, float, float, int32_t, uint32_t)>(
      0x17390, [&](uint32_t v, uint32_t n, float x, float y, float z, int32_t h, uint32_t) {
        EXPECT_EQ(v, view);
        EXPECT_EQ(Text(n), "behind");
        points.push_back({x, y, z, float(h)});
      });
  const float d = kViewBehindHeroDistance();
  Run(kCmdViewAddPointBehindHeroAt, {"behind"});  // no hero in slot 0: nothing
  EXPECT_TRUE(points.empty());
  memory::Store32(PlayerSlotAt(0) + kSlotHero, hero);
  Run(kCmdViewAddPointBehindHeroAt, {"behind"});
  heading = 0x4000;
  Run(kCmdViewAddPointBehindHeroAt, {"behind"});
  ASSERT_EQ(points.size(), 2u);
  // At heading 0 the facing is (1, 0), so the step back takes d from x and leaves y at 20; at
  // 0x4000 it takes d from y and leaves x at 10. The point is raised by the same d both times, and
  // the heading is handed on unchanged.
  EXPECT_EQ(points[0], (std::vector<float>{10.0f - d, 20.0f, 30.0f + d, 0.0f}));
  EXPECT_EQ(points[1], (std::vector<float>{10.0f, 20.0f - d, 30.0f + d, float(0x4000)}));
}

TEST_F(ViewSessionCommandsTest, LevelStateSetsTheLevelBit) {
  int fives = 0;
  Fake<Cdecl, void()>(kSetGameStateCodeFiveAt, [&] { ++fives; });
  const struct {
    int32_t level;
    uint32_t bit;
  } cases[] = {{1, 8}, {2, 16}, {3, 32}, {4, 64}, {5, 0}, {0, 0}};
  for (auto k : cases) {
    // Each round starts again from 0x100, so a bit from the previous level cannot carry over and
    // an unrelated bit is seen to survive. Level 1 ends at 0x108, while levels 0 and 5 stay at
    // 0x100.
    LevelFlagsWord = 0x100;
    LevelNumber = k.level;
    memory::Store8(kLevelStartBytes, 7);
    memory::Store8(kLevelStartBytes + 1, 7);
    EXPECT_EQ(Run(kCmdBeginLevelStateAt, {}), 0);
    EXPECT_EQ(LevelFlagsWord, 0x100 | k.bit) << k.level;
    EXPECT_EQ(memory::Load8(kLevelStartBytes), 0);
    EXPECT_EQ(memory::Load8(kLevelStartBytes + 1), 0);
    EXPECT_EQ(memory::Load8(kLevelStartBytes + 2), 1);
    EXPECT_EQ(SessionOverlayStateWord, 1);
    EXPECT_EQ(PresentationWordA, 1);
  }
  EXPECT_EQ(fives, 6);
}

// With the session paused and two active players, a pending option is not replaced by the next
// request: quit is stored, and retry then leaves it in place. The two requests together produce
// one message and one clear.
TEST_F(ViewSessionCommandsTest, SecondOptionRequestWhilePausedShowsTheMessage) {
  std::vector<std::string> shown;
  const uint32_t message = Alloc(16);
  Fake<Cdecl, uint32_t()>(0x140460, [] { return 1u; });
  Fake<Cdecl, uint32_t(uint32_t)>(0x72D08, [&](uint32_t key) { return key == kConfirmLeaveKey ? message : 0u; });
  Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t)>(0x4B20C, [&](uint32_t t, int32_t f, int32_t p, int32_t g) {
    EXPECT_EQ(t, message);
    shown.push_back(std::to_string(f) + " " + std::to_string(p) + " " + std::to_string(g));
  });
  int clears = 0;
  Fake<Cdecl, uint32_t(int32_t)>(0x46591, [&](int32_t v) {
    EXPECT_EQ(v, 0);
    ++clears;
    return 0u;
  });
  SessionPauseByte = 1;
  SessionActivePlayers = 2;
  CurrentPlayerIndex = 1;
  EXPECT_EQ(Run(kCmdSetPendingOptionAt, {"quit"}), 0);
  EXPECT_EQ(Text(kPendingOptionText), "quit");
  // The countdowns are 16-bit words indexed by player, so the word of player 1 is at byte offset
  // 2.
  EXPECT_EQ(memory::Load16(kPlayerConfirmCountdowns + 2), 600);
  EXPECT_EQ(Run(kCmdSetPendingOptionAt, {"retry"}), 0);
  EXPECT_EQ(Text(kPendingOptionText), "quit");
  EXPECT_EQ(shown, std::vector<std::string>{"180 0 0"});
  EXPECT_EQ(clears, 1);
  // The override byte skips the check; one player or no pause never holds the option back.
  OptionOverrideByte = 1;
  EXPECT_EQ(Run(kCmdSetPendingOptionAt, {"retry"}), 0);
  EXPECT_EQ(Text(kPendingOptionText), "retry");
  // The override goes back to 0 so that the next two requests pass for their own reasons: first a
  // single active player with the pause still on, then two players with the pause off.
  OptionOverrideByte = 0;
  SessionActivePlayers = 1;
  EXPECT_EQ(Run(kCmdSetPendingOptionAt, {"menu"}), 0);
  EXPECT_EQ(Text(kPendingOptionText), "menu");
  SessionActivePlayers = 2;
  SessionPauseByte = 0;
  EXPECT_EQ(Run(kCmdSetPendingOptionAt, {"again"}), 0);
  EXPECT_EQ(Text(kPendingOptionText), "again");
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(ViewSessionCommandsTest, ScreenPackAndStateCommands) {
  // A zero text address is logged as a dash. The 4096 in both expected screen lines does not come
  // from the pack fake's 0x1000, since a call to that fake would have logged a pack line first.
  Fake<Cdecl, void(uint32_t, uint8_t, uint32_t, uint32_t)>(0x220FC, [&](uint32_t n, uint8_t s, uint32_t p, uint32_t b) {
    Log("screen " + Text(n) + " " + std::to_string(s) + " " + (p ? Text(p) : "-") + " " + std::to_string(b));
  });
  Fake<Cdecl, void(uint32_t)>(kSetSessionTextAt, [&](uint32_t t) { Log("session " + Text(t)); });
  Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [&](uint32_t n) {
    Log("pack " + Text(n));
    return 0x1000u;
  });
  // This 128 must not reach the script: the overlay command returns 0, as do the pack and player
  // mode commands, whose fakes also answer with nonzero values.
  Fake<Cdecl, int32_t(int32_t)>(0x4B1A9, [&](int32_t v) {
    Log("overlay " + std::to_string(v));
    return 128;
  });
  Fake<Cdecl, int32_t(int32_t)>(0x4B1BC, [&](int32_t s) {
    Log("fade " + std::to_string(s));
    return 77;
  });
  Fake<Cdecl, void(float, float, float)>(kStartScreenEffectAt, [&](float a, float b, float d) {
    Log("effect " + std::to_string(int(a)) + " " + std::to_string(int(b)) + " " + std::to_string(d));
  });
  Fake<Cdecl, uint32_t(uint8_t)>(0x48C1B, [&](uint8_t m) {
    Log("player mode " + std::to_string(m));
    return 1u;
  });
  Fake<Cdecl, void()>(0x46D1F, [&] { Log("reset"); });
  Fake<Cdecl, void()>(kRefreshTileMapAt, [&] { Log("map"); });
  Fake<Cdecl, void()>(platform::kBeginProgressSaveAt, [&] { Log("save"); });
  uint32_t movie = 1;
  Fake<Cdecl, uint32_t()>(0x13FDAA, [&] { return movie; });

  EXPECT_EQ(Run(kCmdRequestScreenAt, {"options"}), 0);
  EXPECT_EQ(Run(kCmdRequestScreenWithTextAt, {"level", "lv2"}), 0);
  EXPECT_EQ(Run(kCmdSetSessionTextAt, {"hello"}), 0);
  EXPECT_EQ(Run(kCmdLoadPackAt, {"hud"}), 0);
  EXPECT_EQ(Run(kCmdSetOverlayAt, {1}), 0);
  EXPECT_EQ(Run(kCmdAdjustScreenFadeAt, {-32}), kAdjustScreenFadeResult);
  EXPECT_EQ(Run(kCmdStartScreenEffectAt, {3, 4, 0.5f}), 0);
  EXPECT_EQ(Run(kCmdBeginPlayerModeOffAt, {}), 0);
  EXPECT_EQ(Run(kCmdResetPresentationAt, {}), 0);
  EXPECT_EQ(Run(kCmdRefreshTileMapAt, {}), 0);
  EXPECT_EQ(Run(kCmdBeginProgressSaveAt, {}), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"screen options 1 - 4096", "screen level 1 lv2 4096", "session hello",
                                             "pack hud", "overlay 1", "fade -32", "effect 3 4 0.500000",
                                             "player mode 0", "reset", "map", "save"}));
  EXPECT_EQ(Run(kCmdIsMoviePlayingAt, {}), 1);
  movie = 0;
  EXPECT_EQ(Run(kCmdIsMoviePlayingAt, {}), 0);

  SessionOverlayStateWord = 6;
  PresentationWordB = -3;
  EXPECT_EQ(Run(kCmdGetOverlayStateWordAt, {}), 6);
  EXPECT_EQ(Run(kCmdGetPresentationWordBAt, {}), -3);
  EXPECT_EQ(Run(kCmdSetFlagEAt, {}), 0);
  EXPECT_EQ(PresentationFlagE, 1);

  int32_t code = -1;
  Fake<Cdecl, int32_t()>(kGetGameStateCodeAt, [&] { return code; });
  // Only -1 counts as unset; -2 is negative too but must answer 0. The first pair fixes the
  // element type to which the bare braces after it convert.
  for (auto [value, unset] : {std::pair{-1, 1}, {0, 0}, {5, 0}, {-2, 0}}) {
    code = value;
    EXPECT_EQ(Run(kCmdIsGameStateCodeUnsetAt, {}), unset) << value;
  }
}

}  // namespace
}  // namespace script
