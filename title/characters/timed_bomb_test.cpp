#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/characters/test_characters.h"
#include "title/characters/timed_bomb.h"

namespace characters::characters_testing {
namespace {

class TimedBombTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    bomb = Alloc(656);
    list = MakeObject({});
    SetSlot(list, 7, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t r) {
      Log("list step " + Hex(memory::Load32(r)) + " " + std::to_string(memory::LoadF32(r + 4)) + " " +
          Hex(memory::Load32(r + 8) | memory::Load32(r + 12) | memory::Load32(r + 16) | memory::Load32(r + 20) |
              memory::Load32(r + 24)));
    }));
    table = Alloc(4 * 48);
    memory::Store32(table + 4 * 41, Returns(list));
    memory::Store32(bomb, table);
    Fake<Thiscall, void(uint32_t, uint32_t, float)>(0x1040F4, [this](uint32_t part, uint32_t r, float rate) {
      Log("advance " + Hex(part - bomb) + " " + Hex(memory::Load32(r)) + " " + std::to_string(rate));
    });
    Fake<Thiscall, void(uint32_t)>(kTimedBombFlyStepAt, [this](uint32_t o) { Log("fly " + Hex(o)); });
    Fake<Thiscall, void(uint32_t)>(kTimedBombArmedStepAt, [this](uint32_t o) { Log("armed " + Hex(o)); });
  }
  uint32_t& State() { return memory::Ref<TimedBomb>(bomb).bombState; }
  void Update() { Call<Thiscall, void(uint32_t)>(kTimedBombUpdateFrameAt, bomb); }
  bool BlinkOn() { return (State() & kBombBlinkOn) != 0; }

  uint32_t bomb = 0, list = 0, table = 0;
};

TEST_F(TimedBombTest, AnUpdateBlinksStepsTheListAndTheModelThenRunsItsPhase) {
  const struct { uint32_t phase; std::string step; } cases[] = {{0, "fly"}, {2, "armed"}, {3, ""}};
  for (const auto& k : cases) {
    calls.clear();
    State() = 0xE0000000u | 0x1EF00000u | k.phase;
    Update();
    std::vector<std::string> want{"list step " + Hex(bomb) + " 1.000000 0", "advance BC " + Hex(bomb) + " 1.000000"};
    if (!k.step.empty()) want.push_back(k.step + " " + Hex(bomb));
    EXPECT_EQ(calls, want) << k.phase;
    // The bits above the period stay.
    EXPECT_EQ(State() >> 29, 7u);
  }
}

TEST_F(TimedBombTest, TheBlinkIntervalsRunThirtyThirtyThenShrinkByTheDecay) {
  State() = 0x1EF00000u | 3;  // the constructor's value, an unused phase
  std::vector<int> intervals;
  int since = 0;
  bool on = BlinkOn();
  for (int i = 0; i < 200 && intervals.size() < 8; ++i) {
    Update();
    ++since;
    if (BlinkOn() != on) {
      on = BlinkOn();
      intervals.push_back(since);
      since = 0;
    }
  }
  // 30, 30, then each interval the period computed at the toggle before: 30 x 0.8 = 24,
  // 24 x 0.8 = 19 (truncated), 15, 12, 9, 7.
  EXPECT_EQ(intervals, (std::vector<int>{30, 30, 24, 19, 15, 12, 9, 7}));
}

TEST_F(TimedBombTest, APeriodOfZeroTogglesEveryUpdate) {
  State() = (1u << kBombBlinkFramesShift) | 3;  // one frame left, period 0
  bool on = BlinkOn();
  for (int i = 0; i < 5; ++i) {
    Update();
    EXPECT_NE(BlinkOn(), on) << i;
    on = BlinkOn();
  }
}

TEST_F(TimedBombTest, TheLandedStepArmsForOneHundredEightyUpdates) {
  State() = 0xF0000000u | 0x1EF00000u | (2u << kBombCountdownShift) | 1;
  Call<Thiscall, void(uint32_t)>(kTimedBombLandedStepAt, bomb);
  EXPECT_EQ(State(), 0xF0000000u | 0x1EF00000u | (1u << kBombCountdownShift) | 1);
  Call<Thiscall, void(uint32_t)>(kTimedBombLandedStepAt, bomb);
  EXPECT_EQ(State(), 0xF0000000u | 0x1EF00000u | 0x2D2u);
  // Through the update: phase 1 lands in one step from a countdown of 1.
  State() = 0x1EF00000u | (1u << kBombCountdownShift) | 1;
  Update();
  EXPECT_EQ(State() & 0x3FFFF, 0x2D2u);
}

}  // namespace
}  // namespace characters::characters_testing
