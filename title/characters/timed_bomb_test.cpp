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
    Fake<Thiscall, void(uint32_t)>(kTimedBombArmedStepAt, [this](uint32_t o) { Log("armed " + Hex(o)); });
  }
  uint32_t& State() { return memory::Ref<TimedBomb>(bomb).bombState; }
  void Update() { Call<Thiscall, void(uint32_t)>(kTimedBombUpdateFrameAt, bomb); }
  bool BlinkOn() { return (State() & kBombBlinkOn) != 0; }

  uint32_t bomb = 0, list = 0, table = 0;
};

TEST_F(TimedBombTest, AnUpdateBlinksStepsTheListAndTheModelThenRunsItsPhase) {
  const struct { uint32_t phase; std::string step; } cases[] = {{2, "armed"}, {3, ""}};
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

namespace characters::characters_testing {
namespace {

class TimedBombFlightTest : public TimedBombTest {
 protected:
  void SetUp() override {
    TimedBombTest::SetUp();
    auto& m = memory::Ref<TimedBomb>(bomb).motion;
    m.vector = {1.0f, 2.0f, 3.0f};
    m.fall = -0.5f;
    memory::Ref<TimedBomb>(bomb).base.position = {10.0f, 20.0f, 30.0f};
    target = Alloc(96);
    Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t out, uint32_t quiet) {
          const math::Vec3f v = memory::Ref<math::Vec3f>(d);
          Log("move " + Hex(o) + " " + std::to_string(v.z) + " " + Hex(ignore) + " " + Hex(narrow) + " " + Hex(quiet));
          EXPECT_EQ(memory::Load32(out), 0u);
          memory::Store32(out, hitObject);
          memory::Ref<math::Vec3f>(d).x = 7.0f;  // the move cuts the vector
          return contact;
        });
    Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t p, uint32_t i, uint32_t l) {
      Log("item " + memory::ReadGuestCString(p, 32) + " " + memory::ReadGuestCString(i, 32) + " " + std::to_string(l));
      return 0x4321u;
    });
    Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t pl, uint32_t i, float b, uint32_t f) {
      Log("play " + Hex(pl - bomb) + " " + Hex(i) + " " + std::to_string(b) + " " + Hex(f));
      return 0u;
    });
    Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t k, uint32_t, uint32_t, uint32_t, uint32_t) {
          Log("damage " + Hex(t) + " " + Hex(a) + " " + std::to_string(lo) + " " + std::to_string(hi) + " " + Hex(k));
          return 0u;
        });
    Fake<guest::Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, float)>(
        0x40A70, [this](float x, float y, float z, float s, uint32_t a, uint32_t b, uint32_t cc, float v) {
          Log("burst " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " + std::to_string(s) +
              " " + Hex(a | b | cc) + " " + std::to_string(v));
        });
    Fake<guest::Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
  }
  void Fly() { Call<Thiscall, void(uint32_t)>(kTimedBombFlyStepAt, bomb); }
  uint32_t target = 0, hitObject = 0, contact = 0;
};

TEST_F(TimedBombFlightTest, AFloorContactLandsTheBombWithACountdownOfOne) {
  State() = 0xE0000000u | 0x1EF00000u;
  contact = 4 | 2;
  hitObject = target;
  Fly();
  const std::string b = Hex(bomb);
  EXPECT_EQ(calls, (std::vector<std::string>{"move " + b + " 2.500000 " + b + " 0 0", "item bomb bomb_land 1",
                                             "play " + Hex(180 + 8 + members::kAnimatedPartPlayer) + " 4321 " +
                                                 std::to_string(kBombLandingBlend()) + " 806"}));
  EXPECT_EQ(State(), 0xE0000000u | 0x1EF00000u | 5u);
  // The vector goes back as the move left it.
  const math::Vec3f v = memory::Ref<TimedBomb>(bomb).motion.vector;
  EXPECT_EQ(v.x, 7.0f);
  EXPECT_EQ(v.z, 2.5f);
}

TEST_F(TimedBombFlightTest, AWallHitDamagesNothingButSpawnsTheEffect) {
  const struct { uint32_t contact, hit; bool damages, ends; } cases[] = {
      {1, 0, false, true}, {2, 1, true, true}, {3, 1, true, true}, {0, 1, false, false}, {8, 1, false, false}};
  for (const auto& k : cases) {
    calls.clear();
    State() = 0x1EF00000u;
    memory::Ref<TimedBomb>(bomb).motion.vector = {1.0f, 2.0f, 3.0f};
    contact = k.contact;
    hitObject = k.hit ? target : 0;
    Fly();
    std::vector<std::string> want{"move " + Hex(bomb) + " 2.500000 " + Hex(bomb) + " 0 0"};
    if (k.damages)
      want.push_back("damage " + Hex(target) + " " + Hex(bomb) + " " + std::to_string(kBombDamage()) + " " +
                     std::to_string(kBombDamage()) + " 8000000");
    if (k.ends) {
      want.push_back("burst 10.000000 20.000000 30.000000 " + std::to_string(kBombEffectSize()) + " 0 0.000000");
      want.push_back("retire " + Hex(bomb));
    }
    EXPECT_EQ(calls, want) << k.contact;
    EXPECT_EQ(State(), 0x1EF00000u);
  }
}

}  // namespace
}  // namespace characters::characters_testing
