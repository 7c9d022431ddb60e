/*
 * Calls the attack choice through its guest address and checks the state entered, the timer, the
 * remembered picks and the engine calls it makes. Random draws come from a queue that each test
 * fills, and the logged calls are compared in order. The picks and their guard bits live in
 * globals, so steps within a test build on the values left by the step before. Most cases sit on
 * either side of a limit: 100 and 121 for the timer, 19 for the facing angle, 49 and 29 for the
 * redraw bands.
 */
#include <deque>
#include <string>
#include <vector>

#include "title/characters/npc_type02.h"
#include "title/characters/test_npc_type02.h"

namespace characters {
namespace {

using characters_testing::Hex;
using characters_testing::NpcType02Test;
using guest::Cdecl;
using guest::Thiscall;

class NpcType02ChoiceTest : public NpcType02Test {
 protected:
  void SetUp() override {
    NpcType02Test::SetUp();
    // The two planted ranges are compared strictly with the distance: 800 for phase 1, 900 from
    // phase 2 on.
    PlantF32(0x1B49E8, 800.0f);
    PlantF32(0x1B5930, 900.0f);
    N().closeRange = 400.0f;
    // From -1 the first step lands on script 0 or 1.
    N().lastCloseScript = -1;
    N().nextCloseScript = -1;
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      // Counted even when the queue is empty and 0 is returned, so a test can prove that no draw
      // took place.
      draws += 1;
      if (randoms.empty()) return 0;
      const int32_t r = randoms.front();
      randoms.pop_front();
      return r;
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x131CB8, [this](int32_t n) {
      Log("chance " + std::to_string(n));
      return chance;
    });
    // Keeps the opening flag and engage calls out of the other tests' logs.
    aiMode = 5;
  }
  // ChooseAttack leaves its last parameter unnamed and unread, so a filler value does.
  void Choose() { Call<Thiscall, void(uint32_t, uint32_t)>(0x111872, npc, 0xCCCCCCCCu); }

  std::deque<int32_t> randoms;
  int draws = 0;
  uint32_t chance = 0;
};

TEST_F(NpcType02ChoiceTest, ALowAIModeEngagesTheNearerPlayerFirst) {
  aiMode = 1;
  distance = 1000.0;
  Choose();
  // One engage only: the far branch makes its own once the timer has reached 121.
  EXPECT_EQ(calls, (std::vector<std::string>{"flag400000 " + Hex(npc), "engage " + Hex(npc) + " 3 0"}));
  EXPECT_EQ(N().decisionTimer, 1);
}

TEST_F(NpcType02ChoiceTest, CloseRangeScriptsStepOneOrTwoModuloThree) {
  distance = 100.0;
  // The largest angle that still counts as facing.
  facing = 19;
  std::vector<int32_t> scripts;
  // Only the low bit picks the step; the 0x10000 bit must make no difference.
  for (int32_t r : {0x10001, 0x10000, 0x10001, 0x10001, 0x10000}) {
    N().decisionTimer = 99;
    randoms = {r};
    calls.clear();
    Choose();
    ASSERT_EQ(calls.size(), 1u);
    scripts.push_back(N().lastCloseScript);
    EXPECT_EQ(calls[0], "player script " + Hex(npc) + " " + std::to_string(N().lastCloseScript));
    EXPECT_EQ(N().decisionTimer, 0);
  }
  // -1 + 1 + 1, then +1, +2, +2, +1 modulo 3.
  EXPECT_EQ(scripts, (std::vector<int32_t>{1, 2, 1, 0, 1}));
  // Nothing before the hundredth frame.
  N().decisionTimer = 97;
  calls.clear();
  // 97 becomes 98, still short of 100.
  Choose();
  EXPECT_TRUE(calls.empty());
}

TEST_F(NpcType02ChoiceTest, AHeroInTheMarkedStateGetsTheFourthScript) {
  distance = 100.0;
  N().decisionTimer = 150;
  // The object has to be large enough to hold the byte at offset 978.
  target = MakeObject({}, 1000);
  Game(target).stateMaskHigh = 0x8;
  memory::Store8(target + 978, 1);
  randoms = {0};
  Choose();
  EXPECT_EQ(calls, std::vector<std::string>{"player script " + Hex(npc) + " 3"});
  // (0 + -1 + 1) % 3 is 0: the fourth script replaced only what was started, not the rotation.
  EXPECT_EQ(N().lastCloseScript, 0);
  memory::Store8(target + 978, 0);
  N().decisionTimer = 150;
  calls.clear();
  Choose();
  EXPECT_EQ(calls, std::vector<std::string>{"player script " + Hex(npc) + " 1"});
  // Every other state bit, high and low, with the byte set: not the marked state.
  memory::Store8(target + 978, 1);
  Game(target).stateMaskHigh = ~0x8u;
  // The same bit in the low half must not be taken for the one in the high half.
  Game(target).stateMaskLow = 0x8;
  N().decisionTimer = 150;
  calls.clear();
  Choose();
  EXPECT_EQ(calls, std::vector<std::string>{"player script " + Hex(npc) + " 2"});
}

TEST_F(NpcType02ChoiceTest, FacingAwayAtCloseRangeDrawsFromTheHundredAndTwentyFirstFrameInPhaseTwo) {
  distance = 100.0;
  // One past the facing limit, so no player script starts.
  facing = 20;
  N().phase = 2;
  N().decisionTimer = 119;
  Choose();
  // The timer has only reached 120.
  EXPECT_EQ(draws, 0);
  // The first pick is remembered as drawn and so drawn again.
  randoms = {10, 70};
  Choose();
  // 10 is compared with itself and dropped; 70 is at least 61 and enters state 4.
  EXPECT_EQ(draws, 2);
  EXPECT_EQ(N().state, 4);
  EXPECT_EQ(N().state4Param, 1);
  EXPECT_EQ(NpcType02LastPickClose.Get(), 70);
  EXPECT_EQ(N().decisionTimer, 121);
  // Within 49 of 70 is drawn again; 60 does not enter state 4.
  N().state = 1;
  randoms = {21, 60};
  // 21 lies exactly 49 from 70, so the band includes its edge.
  Choose();
  EXPECT_EQ(draws, 4);
  EXPECT_EQ(N().state, 1);
  EXPECT_EQ(NpcType02LastPickClose.Get(), 60);
  // Far enough from 60 is kept.
  randoms = {110, 99};
  Choose();
  // 110 counts as 10, which is 50 from 60, so 99 stays in the queue.
  EXPECT_EQ(draws, 5);
  EXPECT_EQ(NpcType02LastPickClose.Get(), 10);
  // Phase 1 draws nothing.
  N().phase = 1;
  Choose();
  EXPECT_EQ(draws, 5);
}

TEST_F(NpcType02ChoiceTest, PhaseOneFarAwayShootsOnAQuarterChance) {
  distance = 801.0;
  N().phase = 1;
  N().decisionTimer = 120;
  chance = 1;
  Choose();
  EXPECT_EQ(N().state, 3);
  EXPECT_EQ(N().state3Param, 1);
  EXPECT_TRUE(Logged("chance 25"));
  EXPECT_TRUE(Logged("engage " + Hex(npc) + " 3 0"));
  N().state = 1;
  chance = 0;
  Choose();
  EXPECT_EQ(N().state, 1);
  EXPECT_EQ(N().decisionTimer, 0);
  // At the minimum distance nothing is chosen and the timer keeps rising.
  distance = 800.0;
  N().decisionTimer = 130;
  calls.clear();
  Choose();
  // 800 is not greater than 800, so there is neither a roll nor a reset.
  EXPECT_EQ(N().decisionTimer, 131);
  EXPECT_EQ(calls, std::vector<std::string>{"engage " + Hex(npc) + " 3 0"});
}

TEST_F(NpcType02ChoiceTest, PhaseTwoAndThreePicksChooseTheAttackByRange) {
  distance = 901.0;
  // State 0 stands for a pick that enters no attack and resets the timer instead.
  struct Case { int32_t phase, remembered, pick; int32_t state; };
  for (const Case k : {Case{2, 99, 0, 3}, Case{2, 99, 29, 3}, Case{2, 99, 30, 4}, Case{2, 0, 59, 4}, Case{2, 0, 60, 0},
                       Case{3, 99, 19, 3}, Case{3, 99, 20, 4}, Case{3, 99, 39, 4}, Case{3, 0, 40, 5},
                       Case{3, 0, 59, 5}, Case{3, 0, 60, 0}, Case{3, 0, 99, 0}}) {
    // Both guard bits are already set, so the seeded pick is compared and not overwritten. The
    // seeds 99 and 0 lie outside the band of the picks they are paired with.
    NpcType02PickGuards = 6;
    NpcType02LastPickPhase2 = k.remembered;
    NpcType02LastPickPhase3 = k.remembered;
    N().phase = k.phase;
    N().state = 0;
    N().decisionTimer = 200;
    draws = 0;
    // Adding 300 shows that the draw is reduced modulo 100.
    randoms = {k.pick + 300};
    Choose();
    EXPECT_EQ(draws, 1) << k.pick;
    EXPECT_EQ(N().state, k.state) << k.phase << " " << k.pick;
    EXPECT_EQ(N().decisionTimer, k.state == 0 ? 0 : 201) << k.pick;
    EXPECT_EQ(k.phase == 2 ? NpcType02LastPickPhase2.Get() : NpcType02LastPickPhase3.Get(), k.pick);
  }
  // Phase 3 redraws within 29, phase 2 within 49.
  NpcType02LastPickPhase3 = 50;
  N().phase = 3;
  draws = 0;
  randoms = {80, 0};
  N().decisionTimer = 200;
  Choose();
  // 80 is 30 from 50 and is kept; 79 below is 29 away and is drawn again.
  EXPECT_EQ(draws, 1);
  NpcType02LastPickPhase3 = 50;
  randoms = {79, 0};
  N().decisionTimer = 200;
  Choose();
  EXPECT_EQ(draws, 3);
  NpcType02LastPickPhase2 = 50;
  N().phase = 2;
  draws = 0;
  randoms = {99, 0};
  N().decisionTimer = 200;
  Choose();
  EXPECT_EQ(draws, 2);
  // Too close: the pick is still remembered.
  distance = 900.0;
  N().state = 0;
  randoms = {62};
  N().decisionTimer = 200;
  // 62 is well clear of the 0 remembered from the step before, so one draw is enough.
  Choose();
  EXPECT_EQ(N().state, 0);
  EXPECT_EQ(NpcType02LastPickPhase2.Get(), 62);
}

TEST_F(NpcType02ChoiceTest, PhaseZeroFarAwayOnlyEngages) {
  distance = 5000.0;
  N().decisionTimer = 500;
  // Phase 0 matches none of the phase branches.
  Choose();
  EXPECT_EQ(calls, std::vector<std::string>{"engage " + Hex(npc) + " 3 0"});
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(N().state, 0);
}

}  // namespace
}  // namespace characters
