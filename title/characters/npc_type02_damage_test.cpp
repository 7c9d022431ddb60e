/*
 * Sends hits through the guest entry of the hit handler and checks the amount that reaches the
 * faked damage routine, the state entered and the edits left in the hit record. Health lives in
 * the fixture: the stubbed health slots report it and the fake subtracts each applied amount, so
 * the handler's second reading sees the effect of its own hit. The last test covers the check for
 * harmless objects in the same setting. Tests that hit more than once reset health and state
 * themselves where a pass needs a fresh start.
 */
#include <string>
#include <vector>

#include "host/runtime/fpu.h"
#include "title/characters/npc_type02.h"
#include "title/characters/test_npc_type02.h"

namespace characters {
namespace {

using characters_testing::Hex;
using characters_testing::NpcType02Test;
using guest::Cdecl;
using guest::Thiscall;

class NpcType02DamageTest : public NpcType02Test {
 protected:
  void SetUp() override {
    NpcType02Test::SetUp();
    PlantF32(0x1B49DC, 0.5f);
    PlantF32(0x1B4990, 0.25f);
    PlantF32(0x1B4A0C, 0.125f);
    PlantF32(0x2AFA3C, 0.0f);
    vital = MakeObject({{9, Stub<Thiscall, double(uint32_t)>([this](uint32_t v) {
                           EXPECT_EQ(v, vital);
                           return health;
                         })},
                        {7, Stub<Thiscall, double(uint32_t)>([this](uint32_t v) {
                           EXPECT_EQ(v, vital);
                           return maximum;
                         })}});
    SetSlot(npc, 40, Returns(vital));
    render = MakeObject({{10, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t r, uint32_t v) {
                            EXPECT_EQ(r, render);
                            Log("tint " + Hex(v));
                          })}});
    SetSlot(npc, 38, Returns(render));
    // Stands in for the routine that applies the hit. It must lower health here, because the
    // handler reads health again after this call to detect defeat.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x108A5F, [this](uint32_t o, uint32_t r) {
      EXPECT_EQ(o, npc);
      const float a = memory::LoadF32(r + 8);
      Log("hit " + std::to_string(a));
      amounts.push_back(a);
      health -= a;
    });
    // No hit here retires the character; the defeat drops its reward.
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [](uint32_t o) { ADD_FAILURE() << "retired " << Hex(o); });
    Fake<Cdecl, void(float, float, float, int32_t)>(0x46D64, [this](float x, float y, float z, int32_t n) {
      Log("reward " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " + std::to_string(n));
    });
    hit = Alloc(36);
    N().ignoreDamage = 0;
    N().state = 1;
  }
  // Fills the record afresh for each hit: all bits set at offset 16 so that cleared ones show, and
  // a nonzero push so that dropping it can be told from leaving it. The attacker is stored as a
  // handle at offset 4, empty by default.
  void Hit(float amount, uint32_t source = 0) {
    memory::StoreF32(hit + 8, amount);
    memory::Store32(hit + 16, 0xFFFFFFFF);
    memory::StoreF32(hit + 20, 5.0f);
    memory::StoreF32(hit + 24, 6.0f);
    memory::StoreF32(hit + 28, 7.0f);
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, hit + 4, source);
    Call<Thiscall, void(uint32_t, uint32_t)>(0x110D17, npc, hit);
  }

  uint32_t vital = 0, render = 0, hit = 0;
  double health = 120.0, maximum = 200.0;
  std::vector<float> amounts;
};

TEST_F(NpcType02DamageTest, IgnoredHitsOnlyLoseTheirTurnBits) {
  // Either cause is enough alone: the flag in an ordinary state, or state 10 or 12 with the flag
  // clear.
  for (const auto& [state, ignore] : std::vector<std::pair<int32_t, uint8_t>>{{1, 1}, {10, 0}, {12, 0}}) {
    N().state = state;
    N().ignoreDamage = ignore;
    Hit(30.0f);
    EXPECT_TRUE(amounts.empty());
    EXPECT_EQ(memory::Load32(hit + 16), 0x83FFFFFFu);
    // The handler returns before it overwrites the push, so the original value is still there.
    EXPECT_EQ(memory::LoadF32(hit + 20), 5.0f);
    EXPECT_EQ(health, 120.0);
  }
}

TEST_F(NpcType02DamageTest, CrossingThePhaseThresholdStopsOnItAndPausesTheEncounter) {
  struct Case { int32_t phase; float threshold; };
  for (const Case k : {Case{1, 0.5f}, Case{2, 0.25f}, Case{3, 0.125f}}) {
    amounts.clear();
    health = 120.0;
    N().phase = k.phase;
    // The previous pass left state 7 with hits ignored, so without these resets the next phase's
    // hit would be dropped.
    N().state = 1;
    N().ignoreDamage = 0;
    // 110 from 120 leaves 10 of 200, or 0.05, which is below all three thresholds. The hit is cut
    // to 20, 70 and 95, leaving 100, 50 and 25.
    Hit(110.0f);
    ASSERT_EQ(amounts.size(), 1u) << k.phase;
    EXPECT_EQ(amounts[0], float(120.0 - k.threshold * 200.0)) << k.phase;
    EXPECT_EQ(health, k.threshold * 200.0);
    EXPECT_EQ(N().state, 7);
    EXPECT_EQ(N().behaviourSet, 2);
    EXPECT_EQ(N().ignoreDamage, 1u);
    EXPECT_EQ(memory::LoadF32(hit + 20), 0.0f);  // the push is dropped
    EXPECT_EQ(memory::Load32(hit + 16), 0x83FFFFFFu);
    // A further hit is ignored.
    Hit(10.0f);
    EXPECT_EQ(amounts.size(), 1u);
  }
}

TEST_F(NpcType02DamageTest, AHitStayingAboveTheThresholdIsAppliedInFull) {
  N().phase = 1;
  Hit(20.0f);  // 100 / 200 is exactly the threshold
  EXPECT_EQ(amounts, std::vector<float>{20.0f});
  EXPECT_EQ(N().state, 1);
  // Phases 0 and 4 have no threshold. The hit leaves 1 point of health, so it goes through whole
  // without reaching defeat.
  for (int32_t phase : {0, 4}) {
    amounts.clear();
    health = 120.0;
    N().phase = phase;
    Hit(119.0f);
    EXPECT_EQ(amounts, std::vector<float>{119.0f}) << phase;
  }
}

TEST_F(NpcType02DamageTest, TheFractionIsRoundedAsThePrecisionAsks) {
  // A third of the maximum left: exactly the threshold at 24 bits, just below it at 53.
  PlantF32(0x1B49DC, 1.0f / 3.0f);
  N().phase = 1;
  maximum = 3.0;
  health = 2.0;
  // Selects 24-bit precision in the x87 control word. 1 / 3 then rounds to the planted float, and
  // equality does not count as crossing.
  c.fpuControl = 0x07F;
  Hit(1.0f);
  EXPECT_EQ(amounts, std::vector<float>{1.0f});
  EXPECT_EQ(N().state, 1);
  amounts.clear();
  health = 2.0;
  // Selects 53-bit precision. The quotient now falls just below the planted float, which was
  // rounded up, so the hit is cut to slightly under 1.
  c.fpuControl = 0x27F;
  Hit(1.0f);
  ASSERT_EQ(amounts.size(), 1u);
  EXPECT_EQ(amounts[0], float(2.0 - double(1.0f / 3.0f) * 3.0));
  EXPECT_EQ(N().state, 7);
}

TEST_F(NpcType02DamageTest, RunningOutOfHealthTransformsTheFirstFormAndDefeatsTheSecond) {
  N().phase = 0;
  // Exactly zero health counts as defeat. Phase 0 is used so that no threshold shortens the hit.
  Hit(120.0f);
  EXPECT_EQ(N().state, 10);
  N().state = 3;
  N().secondForm = 1;
  health = 10.0;
  PlantString(0x1BD31C, "minion");
  const uint32_t other = MakeObject({}, 400);
  Game(other).name = AllocString("rock");
  Hit(400.0f, other);  // scaled by a quarter
  EXPECT_EQ(amounts.back(), 100.0f);
  EXPECT_EQ(N().state, 12);
  EXPECT_TRUE(Logged("reward 10.000000 20.000000 30.000000 1000"));  // at the position, worth 1000
}

TEST_F(NpcType02DamageTest, InTheSecondFormMinionsHitInFullAndTintTheModel) {
  N().secondForm = 1;
  const uint32_t minion = MakeObject({}, 400);
  // The two spellings differ in case throughout, so the match must ignore case.
  Game(minion).name = AllocString("npc02MINION");
  PlantString(0x1BD31C, "NPC02minion");
  const uint32_t other = MakeObject({}, 400);
  Game(other).name = AllocString("hero");
  Hit(8.0f, minion);
  EXPECT_EQ(calls.back(), "hit 8.000000");
  EXPECT_TRUE(Logged("tint 808080"));
  calls.clear();
  Hit(8.0f, other);
  // Comparing the whole log also shows that a hit from anything but a minion leaves the tint
  // alone.
  EXPECT_EQ(calls, std::vector<std::string>{"hit 2.000000"});
}

TEST_F(NpcType02DamageTest, TheCompanionAndMinionsAtRestAreHarmless) {
  PlantF32(0x1B49F4, 50.0f);
  PlantString(0x1BD31C, "minion");
  N().companion = MakeObject({}, 152);
  Game(N().companion).name = AllocString("emitter");
  float speed = 0.0f;
  const uint32_t motion = MakeObject({{5, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([&speed](uint32_t, uint32_t v) {
    memory::StoreF32(v, speed);
    return v;
  })}});
  const uint32_t minion = MakeObject({{34, Returns(motion)}}, 400);
  Game(minion).name = AllocString("Minion");
  const uint32_t other = MakeObject({}, 400);
  Game(other).name = AllocString("rock");
  // The faked length reads just the first component, which is why the motion stub writes no more
  // than that.
  Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) { return double(memory::LoadF32(v)); });
  // Just the low byte of the result is compared, as the routine returns a bool.
  auto harmless = [&](uint32_t o) { return uint8_t(Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x110F56, npc, o)); };
  EXPECT_EQ(harmless(N().companion), 1u);
  EXPECT_EQ(harmless(other), 0u);
  speed = 49.0f;
  EXPECT_EQ(harmless(minion), 1u);
  // Equal to the limit, where the strict comparison turns the answer to no.
  speed = 50.0f;
  EXPECT_EQ(harmless(minion), 0u);
}

}  // namespace
}  // namespace characters
