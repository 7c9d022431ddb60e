/*
 * Touches the NPC with a named object, a hero or nothing through the guest entry and checks which
 * reaction follows. SetUp fakes the base event, script queries, clock and damage routine, and most
 * of them write to one shared log. Tests steer the outcome with the state, the tracker and running
 * names and the clock, then compare the log or the new state. The base event has to come first in
 * that log, because the reactions are built on top of it.
 */
#include "title/characters/npc_type07.h"

#include <algorithm>
#include <string>
#include <vector>

#include "title/characters/character_routines.h"
#include "title/characters/test_characters.h"

namespace characters {
namespace {

using namespace characters_testing;

class NpcType07ContactTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    // Built from the inside out, as each object returns the next: the NPC's slot 35 gives the
    // parts, slot 8 the channel, slot 5 the record and slot 5 again the handle.
    handle = Alloc(4);
    const uint32_t record = MakeObject({{5, Returns(handle)}});
    const uint32_t channel = MakeObject({{5, Returns(record)}});
    const uint32_t parts = MakeObject({{8, Returns(channel)}});
    npc = MakeObject({{35, Returns(parts)}}, 2560);
    other = MakeObject({});
    // The name pointer is at offset 44. Its mixed case shows that the match doesn't depend on
    // case.
    memory::Store32(other + 44, AllocString("NPC07_Boulder"));
    Game(other).stateMaskHigh = 0x8;
    for (uint32_t i = 0; i < 2; ++i) {
      heroes[i] = MakeObject({}, 2000);
      memory::Store32(kPlayerHeroWord + kPlayerSlotStride * i, heroes[i]);
    }
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x1095B7, [this](uint32_t o, uint32_t v, uint32_t w) {
      EXPECT_EQ(o, npc);
      Log("character " + Hex(v) + " " + Hex(w));
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t t) {
      EXPECT_EQ(h, handle);
      Log("target " + Hex(t));
    });
    LogAskedOf(0x10EB22, npc, "flag400000");
    LogAskedOf(0x10EA4F, npc, "flag10");
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F20C, [this](uint32_t, uint32_t n) {
      Log("script " + memory::ReadGuestCString(n, 32));
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F343, [this](uint32_t, uint32_t n) {
      Log("tracker " + memory::ReadGuestCString(n, 32));
    });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0x10F7B8, [this](uint32_t o, int32_t p, uint32_t f) {
      EXPECT_EQ(o, npc);
      EXPECT_EQ(p, 3);  // the nearer hero
      EXPECT_EQ(f, 0u);
      Log("engage");
    });
    // A single tracker name matches at a time, and an empty string matches none of the names asked
    // for.
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0x10F3C7, [this](uint32_t, uint32_t n) {
      return memory::ReadGuestCString(n, 32) == tracker;
    });
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0x10F2B0, [this](uint32_t, uint32_t n) {
      return memory::ReadGuestCString(n, 32) == running;
    });
    Fake<Cdecl, bool(float)>(0x10EBC7, [this](float s) {
      EXPECT_EQ(s, 0.5f);
      return clock;
    });
    // The four trailing arguments must be 0; their sum is checked in one go.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t u, uint32_t v, uint32_t w,
                        uint32_t x) {
          EXPECT_EQ(a, npc);
          EXPECT_EQ(u + v + w + x, 0u);
          Log("damage " + Hex(t) + " " + std::to_string(lo) + " " + std::to_string(hi) + " " + Hex(kind));
          return 1u;
        });
  }
  NpcType07& N7() { return memory::Ref<NpcType07>(npc); }
  // 0x77 is an arbitrary value that should come back unchanged in the base event's log entry.
  void Touch(uint32_t o) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kNpcType07AttachToAt, npc, 0x77, o); }

  uint32_t npc = 0, other = 0, handle = 0;
  uint32_t heroes[2] = {};
  std::string tracker, running;
  bool clock = true;
};

// States 2 and 3 attack at once, while state 4 depends on its scripts: the reposition tracker
// gives an attack, the hold tracker a hit script, and a hit script already running gives nothing.
// A cleared high mask or state 5 also gives nothing.
TEST_F(NpcType07ContactTest, TheNamedObjectDrawsAnAttackWhereTheStateAllowsIt) {
  const std::string attack = "target " + Hex(other);
  const struct {
    int32_t state;
    const char* tracker;
    const char* running;
    uint32_t high;
    std::vector<std::string> after;
  } cases[] = {
      {2, "", "", 0x8, {attack, "flag10", "flag400000", "script npc07_attack_a"}},
      {3, "", "", 0x8, {attack, "flag10", "flag400000", "script npc07_attack_a"}},
      {3, "", "", 0x0, {}},
      {5, "", "", 0x8, {}},
      {4, "npc07_reposition", "", 0x8, {attack, "flag10", "flag400000", "script npc07_attack_a"}},
      {4, "npc07_reposition_hold", "", 0x8, {"script npc07_hit_b"}},
      {4, "npc07_reposition", "npc07_hit_a", 0x8, {}},
      {4, "npc07_reposition_hold", "npc07_hit_b", 0x8, {}},
      {4, "npc07_engage", "", 0x8, {}},
  };
  for (const auto& k : cases) {
    calls.clear();
    N7().state = k.state;
    tracker = k.tracker;
    running = k.running;
    Game(other).stateMaskHigh = k.high;
    Touch(other);
    std::vector<std::string> want = {"character 77 " + Hex(other)};
    want.insert(want.end(), k.after.begin(), k.after.end());
    EXPECT_EQ(calls, want) << k.state << " " << k.tracker << " " << k.running;
  }
  // Another name draws nothing.
  calls.clear();
  // State 2 and the damageable bit both allowed an attack above, so the extra letter in the name
  // is the one thing that prevents it here.
  N7().state = 2;
  memory::Store32(other + 44, AllocString("npc07_boulders"));
  Touch(other);
  EXPECT_EQ(calls.size(), 1u);
}

// The plain reposition tracker in state 4 leads to engage. Holding, a running hit script or state
// 3 each leave the state as it was.
TEST_F(NpcType07ContactTest, AHeroCutsTheRepositionShortOnlyOnItsTrackerScript) {
  const struct {
    int32_t state;
    const char* tracker;
    const char* running;
    bool engage;
  } cases[] = {{4, "npc07_reposition", "", true},
               {4, "npc07_reposition_hold", "", false},
               {4, "npc07_reposition", "npc07_hit_b", false},
               {3, "npc07_reposition", "", false}};
  for (const auto& k : cases) {
    calls.clear();
    N7().state = k.state;
    tracker = k.tracker;
    running = k.running;
    // The 0x100000 bit is what marks the touching object as a hero for this reaction.
    Game(heroes[0]).stateMaskLow = 0x100010;
    Touch(heroes[0]);
    EXPECT_EQ(N7().state, k.engage ? kN7StateEngage : k.state) << k.tracker << k.running;
  }
}

TEST_F(NpcType07ContactTest, ContactDamageHurtsOnlyTheTouchingHeroOnTheInterval) {
  // State 8 triggers neither the attack nor the engage reaction, which leaves the damage on its
  // own.
  N7().state = 8;
  N7().contactDamageOn = 1;
  Touch(heroes[1]);
  // Lower and upper damage are both 12, so the amount is fixed; the last number is the damage kind
  // in hex.
  EXPECT_EQ(calls.back(), "damage " + Hex(heroes[1]) + " 12.000000 12.000000 10000000");
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("damage", 0) == 0; }),
            1);
  calls.clear();
  Touch(other);
  // A touch with nothing still passes on the base event but hurts nobody.
  Touch(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"character 77 " + Hex(other), "character 77 0"}));
  calls.clear();
  clock = false;
  Touch(heroes[0]);
  EXPECT_EQ(calls.size(), 1u);
  calls.clear();
  // The clock is allowed again so that the cleared contact flag alone explains the missing damage.
  clock = true;
  N7().contactDamageOn = 0;
  Touch(heroes[0]);
  EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
}  // namespace characters
