/*
 * Runs NpcType05's hit handler, its seize and its holding prop against faked guest functions, then
 * checks what they write and call. SetUp puts the character on a copy of the rig's behaviour
 * table, and most fakes append a line to the shared calls log, so a test can compare both the
 * calls and their order. Hit builds a hit record and sends it through the handler, while health,
 * chances and hasReward steer what the fakes answer.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "title/characters/npc_type05.h"
#include "title/characters/test_characters.h"

namespace characters {
namespace {

using characters_testing::CharacterRigTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

// An NpcType05 with health 1000 of 1000, phase floors 0.5 (phase 0) and 0.25 (phase 1), a
// finishing hit of 300; the base hit handler, scripts' chances and the reward are faked.
class NpcType05DamageTest : public CharacterRigTest {
 protected:
  void SetUp() override {
    CharacterRigTest::SetUp();
    npc = Alloc(1392);
    const uint32_t rigTable = memory::Load32(self);
    // Copy the rig's slots before any SetSlot on npc; a copy made afterwards would overwrite the
    // stub put in slot 40.
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(kNpcType05Vtable + 4 * i, memory::Load32(rigTable + 4 * i));
    memory::Store32(npc, kNpcType05Vtable);
    memory::Ref<core::GameObject>(npc).position = {100.0f, 200.0f, 10.0f};
    memory::Ref<core::GameObject>(npc).name = AllocString("Hydra");
    const uint32_t vitals = MakeObject({});
    // The stub reads the fixture's health when called, so a test can change it after SetUp. Slot
    // 7, the maximum, stays at 1000.
    SetSlot(vitals, 9, Stub<Thiscall, float(uint32_t)>([this, vitals](uint32_t v) {
      EXPECT_EQ(v, vitals);
      return health;
    }));
    SetSlot(vitals, 7, Stub<Thiscall, float(uint32_t)>([vitals](uint32_t v) {
      EXPECT_EQ(v, vitals);
      return 1000.0f;
    }));
    SetSlot(npc, 40, Returns(vitals));
    PlantF32(0x1B5918, 0.5f);
    PlantF32(0x1B49C0, 0.25f);
    PlantF32(0x1BA3BC, 300.0f);
    PlantF32(0x1B4990, 2.0f);
    PlantF32(0x1B58D8, 4.0f);
    memory::Ref<math::Vec3f>(0x2AFA3C) = {0.0f, 0.0f, 0.0f};
    // The chances answer `chances` in turn, then no.
    Fake<Cdecl, uint32_t(int32_t)>(0x131CB8, [this](int32_t n) {
      Log("chance " + std::to_string(n));
      if (chances.empty()) return 0u;
      const uint32_t r = chances.front();
      chances.erase(chances.begin());
      return r;
    });
    LogStartedScripts(npc);
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x108A5F, [this](uint32_t o, uint32_t r) {
      EXPECT_EQ(o, npc);
      // Amount and kind are logged as the handler passes them on, so a hit that was cut or doubled
      // shows up here.
      Log("base " + std::to_string(memory::LoadF32(r + 8)) + " " + H(memory::Load32(r + 16)));
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t r, uint32_t key) {
      memory::Store32(r, key);
      return r;
    });
    db = MakeObject({});
    SetSlot(db, 14, Stub<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
                        [this](uint32_t, uint32_t a, uint32_t b, uint32_t k) {
                          EXPECT_EQ(memory::Load32(a), 0x1B4CC8u);
                          EXPECT_EQ(memory::Load32(b), memory::Ref<core::GameObject>(npc).name);
                          EXPECT_EQ(memory::Load32(k), 0x1B8DF8u);
                          // The two answers differ in the low byte alone. A caller that tested the
                          // whole word would take 0x100 for a found entry.
                          return hasReward ? 0x101u : 0x100u;
                        }));
    Fake<Cdecl, uint32_t()>(0x1C90F, [this] { return db; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x45381, [this](uint32_t a, uint32_t name, uint32_t k) {
      EXPECT_EQ(a, 0x1B4CC8u);
      EXPECT_EQ(name, memory::Ref<core::GameObject>(npc).name);
      EXPECT_EQ(k, 0x1B8DF8u);
      return 77;
    });
    Fake<Cdecl, void(float, float, float, int32_t)>(0x46D64, [this](float x, float y, float z, int32_t n) {
      Log("reward " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " + std::to_string(int(z)) + " " +
          std::to_string(n));
    });
  }
  static std::string H(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%x", v);
    return b;
  }
  NpcType05& N() { return memory::Ref<NpcType05>(npc); }
  bool Called(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }
  long Count(const std::string& p) const {
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& s) { return s.rfind(p, 0) == 0; });
  }
  // The record holds the amount at +8, the kind at +16 and a vector at +20. The tests expect the
  // default kind 0x7C000001 to reach the base as 0x1, with its high bits gone. The record's
  // address is returned so that a test can read what the handler wrote back into it.
  uint32_t Hit(float amount, uint32_t kind = 0x7C000001) {
    const uint32_t r = Alloc(40);
    memory::StoreF32(r + 8, amount);
    memory::Store32(r + 16, kind);
    memory::Ref<math::Vec3f>(r + 20) = {5.0f, 6.0f, 7.0f};
    Call<Thiscall, void(uint32_t, uint32_t)>(0x11C8BB, npc, r);
    return r;
  }

  uint32_t npc = 0, db = 0;
  std::vector<uint32_t> chances;
  float health = 1000.0f;
  bool hasReward = true;
};

TEST_F(NpcType05DamageTest, PhaseZeroHitStopsExactlyAtTheFloorAndStartsTheSecondPhase) {
  health = 600.0f;
  const uint32_t r = Hit(250.0f);
  EXPECT_TRUE(Called("base 100.000000 0x1"));  // 600 - 0.5 x 1000
  EXPECT_EQ(N().state, 9);
  EXPECT_EQ(N().secondPhase, 1);
  EXPECT_FLOAT_EQ(memory::LoadF32(r + 20), 0.0f);
  // In state 9 with phase 0 every hit is ignored, however large.
  calls.clear();
  health = 500.0f;
  Hit(5000.0f);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Count("reward"), 0);
}

TEST_F(NpcType05DamageTest, HitsAboveTheFloorPassWholeAndMarkedHitsDouble) {
  // 900 less the doubled 200 leaves 700, still above the floor of 500, so nothing is cut. No
  // chances are queued, so the first answer is no and a second chance is not asked for.
  health = 900.0f;
  Hit(100.0f, 0x10);
  EXPECT_TRUE(Called("base 200.000000 0x10"));
  EXPECT_EQ(N().state, 0);
  EXPECT_EQ(Count("chance 50"), 1);
}

TEST_F(NpcType05DamageTest, PhaseOneFloorOutsideTheSecondPhase) {
  // secondPhase stays 0, which keeps the 0.25 floor in force. With secondPhase 1 the same phase
  // drops hits below 300 instead, as the next test shows.
  N().phase = 1;
  health = 400.0f;
  Hit(300.0f);
  EXPECT_TRUE(Called("base 150.000000 0x1"));  // 400 - 0.25 x 1000
  EXPECT_EQ(N().state, 9);
  EXPECT_EQ(Count("reward"), 0);
}

TEST_F(NpcType05DamageTest, SecondPhaseTakesOnlyFinishingHitsAndPaysTheReward) {
  N().phase = 1;
  N().secondPhase = 1;
  N().state = 4;
  health = 400.0f;
  // One below the finishing amount is dropped before the first chance is rolled, so even the log
  // stays empty.
  Hit(299.0f);
  EXPECT_TRUE(calls.empty());
  // Two yeses are queued and one is used, so the missing reaction comes from the finishing hit and
  // not from a failed chance. The base receives all 300, although 400 - 300 lies below the 250
  // floor.
  chances = {1, 1};
  Hit(300.0f);
  EXPECT_EQ(N().state, 11);
  // No hit reaction on a finishing hit; the reward comes before the base applies the whole hit.
  // (The defeat's CharacterSetAIFlag400000: behaviour slots 5 and 7 and the flag 0x10 cleared.)
  const std::string n = Hex(npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"chance 50", "behaviour 5 " + n + " 1", "behaviour 7 " + n + " 400000",
                                             "target 7 101", "reward 100 200 10 77", "base 300.000000 0x1"}));
  // A second phase with phase 2 ignores every hit.
  calls.clear();
  N().phase = 2;
  Hit(5000.0f);
  EXPECT_TRUE(calls.empty());
}

TEST_F(NpcType05DamageTest, AnOrdinaryHitReactsByTwoChancesWhileTheAIModeIsBelow7) {
  health = 900.0f;
  // The first chance decides whether there is a reaction and the second picks the script: yes
  // gives 1C7D94, no gives 1C7D7C. Modes 6 and 7 with the same two yeses pin the limit from both
  // sides.
  struct Case {
    std::vector<uint32_t> chances;
    uint8_t mode;
    std::vector<std::string> expected;
  } cases[] = {
      {{1, 1}, 6, {"chance 50", "chance 50", "hold", "script 1C7D94", "base 100.000000 0x1"}},
      {{1, 0}, 3, {"chance 50", "chance 50", "hold", "script 1C7D7C", "base 100.000000 0x1"}},
      {{1, 1}, 7, {"chance 50", "base 100.000000 0x1"}},
      {{0, 1}, 3, {"chance 50", "base 100.000000 0x1"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.mode));
    std::vector<std::string> expected = k.expected;
    for (std::string& line : expected) {
      if (line == "hold") line = "behaviour 6 " + Hex(npc) + " 400000";  // a started script's hold
    }
    // Chances are set anew for each case because one can be left over, such as the second of {0,
    // 1}.
    chances = k.chances;
    memory::Store8(current + 16, k.mode);
    calls.clear();
    Hit(100.0f);
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(N().state, 0);
  }
}

TEST_F(NpcType05DamageTest, NoDatabaseEntryMeansNoReward) {
  N().phase = 1;
  N().state = 9;
  hasReward = false;
  Hit(1000.0f);
  // The reward call is still made, with 0 in place of the 77 that a known entry gives.
  EXPECT_TRUE(Called("reward 100 200 10 0"));
}

TEST_F(NpcType05DamageTest, HoldingPropKeepsItsObjectInTheHandleAt248) {
  const uint32_t prop = Alloc(336);
  // object starts at a value neither call passes, so the first check cannot pass unless the handle
  // was really written.
  uint32_t handle = 0, object = 1;
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [&](uint32_t h, uint32_t o) {
    handle = h;
    object = o;
  });
  Call<Thiscall, void(uint32_t, uint32_t)>(0x11B1AA, prop, heroes[1]);
  EXPECT_EQ(handle, prop + 248);
  EXPECT_EQ(object, heroes[1]);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x11B1AA, prop, 0u);
  EXPECT_EQ(object, 0u);
}

TEST_F(NpcType05DamageTest, SeizeTakesTheStrictlyNearerFreeHero) {
  PlantF32(0x1B58D8, 2000.0f);  // the heroes count as close together
  PlaceHero(0, 130.0f, 200.0f);  // 30 away
  PlaceHero(1, 160.0f, 200.0f);  // 60 away
  Call<Thiscall, void(uint32_t)>(0x11D535, npc);
  EXPECT_EQ(N().heldHero, heroes[0]);
  EXPECT_EQ(N().seizing, 1);
  // From -1 the first UpdateHold call counts frame 0, so the grab at frame 1 happens on the second
  // call.
  EXPECT_EQ(N().holdFrames, -1);
  // The other hero gets a countdown of 48. ShockFenceCrossers draws the arc for it but gives no
  // shock, which needs a full 90.
  EXPECT_EQ(N().fenceCountdown[1], 48);
  // Hero 0 already caught (+978): nobody is seized and state 2 restarts at frame 240.
  memory::Store8(heroes[0] + 978, 1);
  Call<Thiscall, void(uint32_t)>(0x11D535, npc);
  EXPECT_EQ(N().heldHero, 0u);
  EXPECT_EQ(N().state, 2);
  EXPECT_EQ(N().stateFrames, 240);
  EXPECT_EQ(N().state2Limit, 600);
  // Equal distances seize nobody either.
  memory::Store8(heroes[0] + 978, 0);
  // x 70 and x 130 both lie 30 from the character's 100.
  PlaceHero(1, 70.0f, 200.0f);
  // Start from another state so that the return to state 2 can be seen.
  N().state = 5;
  Call<Thiscall, void(uint32_t)>(0x11D535, npc);
  EXPECT_EQ(N().heldHero, 0u);
  EXPECT_EQ(N().state, 2);
  // Without a hero in slot 0 the nearer hero 1 is taken and no arc starts.
  N().fenceCountdown[0] = 0;
  RemoveHero(0);
  Call<Thiscall, void(uint32_t)>(0x11D535, npc);
  EXPECT_EQ(N().heldHero, heroes[1]);
  EXPECT_EQ(N().fenceCountdown[0], 0);
}

}  // namespace
}  // namespace characters
