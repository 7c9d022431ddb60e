#include <string>
#include <vector>

#include "title/characters/npc_type09.h"
#include "title/characters/npc_type09_values.h"
#include "title/characters/test_npc_type09.h"
#include "title/math/handles_and_floats.h"

namespace characters {
namespace {

using characters_testing::N9TestFormat;
using characters_testing::NpcType09RecordTest;
using guest::Thiscall;

// Hits on a bare NpcType09 at 100 of 100 health; its phase step and clamp margin are the
// values we chose (a third, less 1).
class NpcType09HitsTest : public NpcType09RecordTest {
 protected:
  void SetUp() override {
    NpcType09RecordTest::SetUp();
    hit = Alloc(40);
    Call<Thiscall, uint32_t(uint32_t)>(0x13C80, hit + offsetof(math::HitRecord, source));
  }
  void Hit(float amount, uint32_t kind = 0) {
    memory::StoreF32(hit + offsetof(math::HitRecord, strength), amount);
    memory::Store32(hit + offsetof(math::HitRecord, words), kind);
    Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType09OnHitAt, npc, hit);
  }
  void SetHandle(uint32_t handle, uint32_t object) { Call<guest::Cdecl, void(uint32_t, uint32_t)>(0xD0246, handle, object); }
  uint32_t HandleObject(uint32_t handle) { return Call<guest::Cdecl, uint32_t(uint32_t)>(0xCE880, handle); }
  // The health a phase change leaves: just under (2 - phase) thirds of the maximum.
  static double Clamped(int left) { return double(float(left)) * double(kN9PhaseStep()) * 100.0 - kN9ClampMargin(); }

  uint32_t hit = 0;
};

TEST_F(NpcType09HitsTest, OneHitPassesOnlyTheFirstOfTwoThresholds) {
  health = 70.0f;
  Hit(50.0f);  // 0.7 to 0.2: past both two thirds and one third
  EXPECT_EQ(N().phase, 1);
  EXPECT_NEAR(health, Clamped(2), 1e-4);
  EXPECT_EQ(N().stateMachine.requested, kN9SummonState);
  EXPECT_EQ(N().summonState.mode, 0);
  EXPECT_EQ(N().summonState.phaseSummon, 1);
  EXPECT_EQ(Starting("health"), (std::vector<std::string>{"health 20", N9TestFormat("health %g", float(Clamped(2)))}));
  // The next threshold is one third.
  N().stateMachine.requested = kNoStateRequest;
  N().summonState.phaseSummon = 0;
  N().summonState.mode = 3;
  Hit(float(health - 34.0));  // to 34: still above a third
  EXPECT_EQ(N().phase, 1);
  EXPECT_EQ(N().stateMachine.requested, kNoStateRequest);
  Hit(1.0f);
  EXPECT_EQ(N().phase, 2);
  EXPECT_NEAR(health, Clamped(1), 1e-4);
  EXPECT_EQ(N().summonState.mode, 0);
}

TEST_F(NpcType09HitsTest, ExactlyZeroLivesAndBelowZeroDiesAfterTheLastPhaseChange) {
  N().phase = 2;
  health = 0.5f;
  Hit(0.5f);
  EXPECT_EQ(health, 0.0f);
  EXPECT_EQ(N().phase, 2);
  EXPECT_EQ(N().stateMachine.requested, kNoStateRequest);
  EXPECT_EQ(Game(npc).stateMaskLow & 0x800200u, 0u);
  Hit(0.25f);
  // The threshold is 0 now: a third change first, then death replaces its request.
  EXPECT_EQ(N().phase, 3);
  EXPECT_EQ(health, float(-kN9ClampMargin()));
  EXPECT_EQ(N().stateMachine.requested, kN9DyingState);
  EXPECT_EQ(Game(npc).stateMaskLow & 0xC00200u, 0xC00200u);
  // Dead: a further hit is ignored altogether.
  calls.clear();
  Hit(5.0f);
  EXPECT_TRUE(calls.empty());
}

TEST_F(NpcType09HitsTest, DeathRetiresEachSummonedObjectOnce) {
  struct Case {
    bool a, b, same;
    std::vector<std::string> retired;
  };
  const uint32_t circleA = MakeObject({}), circleB = MakeObject({});
  const std::string ra = N9TestFormat("retire 0x%X", circleA), rb = N9TestFormat("retire 0x%X", circleB);
  const Case cases[] = {{false, false, false, {}},
                        {true, false, false, {ra}},
                        {false, true, false, {rb}},
                        {true, true, false, {ra, rb}},
                        {true, true, true, {ra}}};
  for (const Case& k : cases) {
    calls.clear();
    Game(npc).stateMaskLow = 0;
    health = 1.0f;
    N().phase = 3;
    SetHandle(npc + offsetof(NpcType09, summonedA), k.a ? circleA : 0);
    SetHandle(npc + offsetof(NpcType09, summonedB), k.b ? (k.same ? circleA : circleB) : 0);
    Hit(2.0f);
    EXPECT_EQ(Starting("retire"), k.retired) << k.a << k.b << k.same;
  }
}

TEST_F(NpcType09HitsTest, IgnoredHitsChangeNothing) {
  N().ignoreHits = 1;
  Hit(30.0f);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(health, 100.0f);
  EXPECT_EQ(Game(npc).stateMaskLow, 0u);
}

TEST_F(NpcType09HitsTest, FlinchesOnlyStandingOrWalkingWithNoChangePending) {
  struct Case {
    uint8_t current, requested;
    uint32_t kind;
    const char* played;
  };
  const Case cases[] = {{0, kNoStateRequest, 0x04000000, "hit_heavy"}, {3, kNoStateRequest, 0x03FFFFFF, "hit_light"},
                        {2, kNoStateRequest, 0, nullptr},            {4, kNoStateRequest, 0, nullptr},
                        {0, 4, 0, nullptr},                          {3, 0, 0, nullptr}};
  for (const Case& k : cases) {
    calls.clear();
    health = 100.0f;
    N().stateMachine.current = k.current;
    N().stateMachine.requested = k.requested;
    Hit(1.0f, k.kind);
    std::vector<std::string> expected;
    if (k.played) expected.push_back(N9TestFormat("play %s %g %g 0x800", k.played, kN9FlinchBlend(), kN9FlinchBlend()));
    EXPECT_EQ(Starting("play"), expected) << int(k.current) << " " << int(k.requested);
    // Every hit reaches the owned objects and marks the character hurt.
    EXPECT_EQ(Starting("owned hit"), (std::vector<std::string>{N9TestFormat("owned hit 0x%X", hit)}));
    EXPECT_NE(Game(npc).stateMaskLow & 0x400000u, 0u);
  }
}

TEST_F(NpcType09HitsTest, TauntQueuesWhenTheIdleStateIsFreeAndRetargetTakesTheAttacker) {
  const uint32_t attacker = heroes[1];
  SetHandle(hit + offsetof(math::HitRecord, source), attacker);
  SetHandle(npc + offsetof(NpcType09, target), heroes[0]);
  const double taunt = kN9ChanceTaunt(), retarget = kN9ChanceRetarget();
  // Draws just above both chances: nothing.
  draws = {taunt + 0.01, retarget + 0.01};
  Hit(1.0f);
  EXPECT_EQ(memory::Load8(npc + offsetof(NpcType09, idleState) + offsetof(NpcType09IdleState, pendingAnimation)), 0);
  EXPECT_EQ(HandleObject(npc + offsetof(NpcType09, target)), heroes[0]);
  // Just below: the taunt waits for state 0, the target is the attacker.
  draws = {taunt - 0.01, retarget - 0.01};
  Hit(1.0f);
  EXPECT_EQ(memory::ReadGuestCString(npc + offsetof(NpcType09, idleState) + offsetof(NpcType09IdleState, pendingAnimation), 63),
            "taunt");
  EXPECT_EQ(HandleObject(npc + offsetof(NpcType09, target)), attacker);
  // A one-shot still playing keeps the queue as it is; no attacker, no second draw.
  memory::Store8(npc + offsetof(NpcType09, idleState) + offsetof(NpcType09IdleState, pendingAnimation), 0);
  N().idleState.oneShotFrames = 3;
  SetHandle(hit + offsetof(math::HitRecord, source), 0);
  calls.clear();
  draws = {0.0};
  Hit(1.0f);
  EXPECT_EQ(memory::Load8(npc + offsetof(NpcType09, idleState) + offsetof(NpcType09IdleState, pendingAnimation)), 0);
  EXPECT_EQ(Starting("draw").size(), 1u);
}

}  // namespace
}  // namespace characters
