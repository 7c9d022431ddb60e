/*
 * Drives the fight-event routines through their guest entry addresses, against an NPC and heroes
 * laid out in guest memory. The engine calls they make are replaced by fakes that check fixed
 * arguments and append a line to a shared call log, which the tests compare in order. Clock
 * answers, health and the minions present are fixture members read at call time, so a test changes
 * them between calls. Fakes that only one test needs, such as the spawn hook and the sounds, are
 * installed in that test.
 */
#include "title/characters/npc_type07.h"

#include <map>
#include <string>
#include <vector>

#include "title/characters/character_routines.h"
#include "title/characters/test_characters.h"
#include "title/math/test_math.h"
#include "title/state/frame.h"

namespace characters {
namespace {

using namespace characters_testing;

// Holds an NPC in phase two at full health with both heroes standing, so no event fires until a
// test changes something.
class NpcType07EventsTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    testing_math::PlantMathConstants(*this);
    // Stands in for the object that reports health: slot 7 gives the maximum and slot 9 the
    // current value. Both lambdas read the members through this, so assigning health in a test
    // takes effect on the next call.
    vitals = MakeObject({{7, Stub<Thiscall, double(uint32_t)>([this](uint32_t me) {
                            EXPECT_EQ(me, vitals);
                            return maximum;
                          })},
                         {9, Stub<Thiscall, double(uint32_t)>([this](uint32_t me) {
                            EXPECT_EQ(me, vitals);
                            return health;
                          })}});
    // Slot 40 leads to the health object. The size has to cover every NpcType07 field in use,
    // including the shield sound at offset 2488.
    npc = MakeObject({{40, Returns(vitals)}}, 2560);
    Game(npc).position = {100.0f, 200.0f, 0.0f};
    N7().state = kN7StateRoam;
    N7().phase = 2;
    for (uint32_t i = 0; i < 2; ++i) {
      heroes[i] = MakeObject({}, 2000);
      memory::Store32(kPlayerHeroWord + kPlayerSlotStride * i, heroes[i]);
      // The two indexes differ so that the suffix of the logged theme, h2 or h3, tells whose hero
      // was used.
      memory::Store32(0x44A820 + kPlayerSlotStride * i, 2 + i);  // hero indexes 2 and 3
    }
    // Separates the two clocks by their period: 1.0 is answered by everySecond, and any other
    // period by onSpawnInterval. This works as long as the phase-four interval is not itself 1.0.
    Fake<Cdecl, bool(float)>(0x10EBC7, [this](float s) { return s == 1.0f ? everySecond : onSpawnInterval; });
    Fake<Cdecl, void(int32_t, uint32_t, int32_t)>(0x6D89B, [this](int32_t ch, uint32_t name, int32_t f) {
      EXPECT_EQ(ch, 1);
      EXPECT_EQ(f, 36);
      Log("music " + memory::ReadGuestCString(name, 32));
    });
    // Mimics the collector: it copies the addresses listed under the name and closes them with a
    // zero. A name with no entry yields an empty list. Keep each list to 32 entries at most,
    // because the caller's buffer holds 33 words.
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x5B9FC, [this](uint32_t name, uint32_t out, int32_t n) {
      EXPECT_EQ(n, 32);
      const std::vector<uint32_t>& list = present[memory::ReadGuestCString(name, 32)];
      for (size_t i = 0; i < list.size(); ++i) memory::Store32(out + 4 * uint32_t(i), list[i]);
      memory::Store32(out + 4 * uint32_t(list.size()), 0);
    });
    // An attack scale of 2 halves the health part of the kill damage, which shows in the expected
    // numbers.
    Fake<Cdecl, double()>(0x47011, [] { return 2.0; });
    // Logs the target and both damage values. The remaining arguments are summed, so the one check
    // covers all five being zero. The minion's mask is left as it was, so a killed minion still
    // counts as alive on the next pass.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t u, uint32_t v, uint32_t w,
                        uint32_t x) {
          EXPECT_EQ(a, 0u);
          EXPECT_EQ(kind + u + v + w + x, 0u);
          Log("kill " + Hex(t) + " " + std::to_string(lo) + " " + std::to_string(hi));
          return 1u;
        });
    // Logs the attachment without setting the pending bit, so the same dying minion is reported
    // again on the next pass.
    Fake<Cdecl, bool(uint32_t, uint8_t)>(0x34C26, [this](uint32_t o, uint8_t m) {
      Log("state bit " + Hex(o) + " " + std::to_string(m));
      return true;
    });
  }
  NpcType07& N7() { return memory::Ref<NpcType07>(npc); }
  // A minion of the given maximum health.
  uint32_t Minion(double max, uint32_t maskLow) {
    // The health object is made before its slot is filled, because the stub has to capture the
    // address it checks. The maximum is captured by value, so each minion keeps its own.
    const uint32_t v = MakeObject({});
    SetSlot(v, 7, Stub<Thiscall, double(uint32_t)>([max, v](uint32_t self) {
              EXPECT_EQ(self, v);
              return max;
            }));
    const uint32_t m = MakeObject({{40, Returns(v)}});
    Game(m).stateMaskLow = maskLow;
    return m;
  }
  void Events() { Call<Thiscall, void(uint32_t)>(kNpcType07UpdateFightEventsAt, npc); }
  void Spawner() { Call<Thiscall, void(uint32_t)>(kNpcType07UpdateSpawnerAt, npc); }

  // The value in spawned is what the spawn hook returns; zero stands for a hook that created
  // nothing.
  uint32_t npc = 0, vitals = 0, spawned = 0;
  uint32_t heroes[2] = {};
  double maximum = 400.0, health = 400.0;
  bool everySecond = false, onSpawnInterval = false;
  // Keyed by minion name, with the addresses the collector will report for it.
  std::map<std::string, std::vector<uint32_t>> present;
};

TEST_F(NpcType07EventsTest, TheLowHealthEventAsksForFourMinionsOnce) {
  health = 200.0;  // half is not below half
  Events();
  EXPECT_EQ(N7().lowHealthEventDone, 0);
  health = 199.0;
  // The spawner also runs in this call, but its timer only reaches 1, so all four requests are
  // still open and no spawn hook is needed.
  Events();
  EXPECT_EQ(N7().lowHealthEventDone, 1);
  EXPECT_EQ(N7().spawnsLeft, 4);
  EXPECT_EQ(memory::ReadGuestCString(N7().spawnTypeName, 32), "npc07_minion_a");
  EXPECT_EQ(calls, (std::vector<std::string>{"music npc07_low", "music npc07_low_h3"}));  // player 1's hero
  calls.clear();
  // Emptied by hand so that a second firing of the event would show up as a new count.
  N7().spawnsLeft = 0;
  Events();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(N7().spawnsLeft, 0);
}

TEST_F(NpcType07EventsTest, PhaseFourAsksForOneThirdTypeMinionOnItsIntervalWhileHealthy) {
  N7().lowHealthEventDone = 1;
  N7().phase = 4;
  const struct {
    bool interval, finalStage;
    double health;
    // With a maximum of 400 the health boundary is 300: 301 passes and 300 itself does not. The
    // last two rows fail for one reason each, the interval and then the final stage.
    int32_t left;
  } cases[] = {{true, false, 301.0, 1}, {true, false, 300.0, 0}, {false, false, 400.0, 0}, {true, true, 400.0, 0}};
  for (const auto& k : cases) {
    // Count and name are cleared for each row, so a request left by the row before cannot pass for
    // a new one.
    N7().spawnsLeft = 0;
    N7().spawnTypeName = 0;
    onSpawnInterval = k.interval;
    N7().finalStage = k.finalStage;
    health = k.health;
    // Without this the spawner would count its timer on the first row's request; the request
    // itself must be recorded even so.
    Game(npc).stateMaskLow = 0x800010;  // dying: the spawner keeps still
    Events();
    EXPECT_EQ(N7().spawnsLeft, k.left) << k.health;
    if (k.left) EXPECT_EQ(memory::ReadGuestCString(N7().spawnTypeName, 32), "npc07_minion_c");
  }
}

// Follows one request through its whole life: the delay, two refused floors, an accepted one, the
// population limits of the first and third types, and a hook that returns nothing.
TEST_F(NpcType07EventsTest, TheSpawnerWaitsSixtyFramesAndPlacesMinionsOnAcceptableFloor) {
  std::vector<std::string> hooks;
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
      0x59653, [&](uint32_t name, float x, float y, float z, int32_t h, uint32_t p) {
        char b[128];
        // Formats every hook argument into one line, so a single comparison checks name, place,
        // heading and properties.
        std::snprintf(b, sizeof b, "%s %.3f %.3f %g %d %u", memory::ReadGuestCString(name, 32).c_str(), x, y, z, h, p);
        hooks.push_back(b);
        return spawned;
      });
  double floor = 0.5;
  // The planted word must come back as the first argument of the floor probe, which shows that the
  // address is dereferenced and not passed on itself.
  PlantU32(0x2AFD54, 0x2A7272);
  // Ignores x and y, which the hook line checks, and returns the local floor value so that the
  // test can move the floor between calls.
  Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A,
                                                            [&](uint32_t list, float, float, float z, float r) {
                                                              EXPECT_EQ(list, 0x2A7272u);
                                                              EXPECT_EQ(z, 20.0f);
                                                              EXPECT_EQ(r, 2.0f);
                                                              return floor;
                                                            });
  int32_t angle = 0x4000;  // a quarter turn: +y
  Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [&, this](uint32_t o) {
    EXPECT_EQ(o, npc);
    return angle;
  });
  const uint32_t behaviour = MakeObject({});
  // The chain is minion slot 35 to the parts, parts slot 6 to the behaviour, and behaviour slot 6
  // to the flag setter. The two sixes belong to different objects.
  SetSlot(behaviour, 6,
          Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this, behaviour](uint32_t b, uint32_t o, uint32_t f) {
            EXPECT_EQ(b, behaviour);
            Log("ai " + Hex(o) + " " + Hex(f));
          }));
  const uint32_t parts = MakeObject({{6, Returns(behaviour)}});
  spawned = MakeObject({{35, Returns(parts)}});
  // A bit set beforehand shows that the spawner adds to the mask and does not replace it.
  Game(spawned).stateMaskHigh = 0x40;
  N7().spawnTypeName = kNpcType07MinionTypes;
  N7().spawnsLeft = 4;
  N7().spawnTimer = 0;
  // These 59 calls stop one short of the delay, so even a good floor gives no spawn yet.
  for (int f = 1; f < 60; ++f) Spawner();
  EXPECT_TRUE(hooks.empty());
  EXPECT_EQ(N7().spawnTimer, 59);
  // A floor too high, then one too low, keeps it trying on the next frames.
  floor = 1.0;
  Spawner();
  floor = -5.0;
  Spawner();
  EXPECT_TRUE(hooks.empty());
  EXPECT_EQ(N7().spawnsLeft, 4);
  // The two refused tries count on from 59 to 61 with no reset, and no request is spent.
  EXPECT_EQ(N7().spawnTimer, 61);
  // Just above the exclusive lower bound of -5, so this try is accepted.
  floor = -4.9;
  Spawner();
  // The quarter turn leaves x at 100 and adds the radius of 15 to y.
  EXPECT_EQ(hooks, std::vector<std::string>{"npc07_minion_a 100.000 215.000 20 0 0"});
  EXPECT_EQ(N7().spawnsLeft, 3);
  EXPECT_EQ(N7().spawnTimer, 0);
  EXPECT_EQ(Game(spawned).stateMaskHigh, 0x840u);
  EXPECT_EQ(calls.back(), "ai " + Hex(spawned) + " 40");
  // Five of the first type present: an attempt is used up without a spawn.
  present["npc07_minion_a"] = {1, 2, 3, 4, 5};
  // Set to 59 so that the very next call reaches the delay of 60.
  N7().spawnTimer = 59;
  hooks.clear();
  Spawner();
  EXPECT_TRUE(hooks.empty());
  EXPECT_EQ(N7().spawnsLeft, 2);
  // Four present is one below the limit of five, so this call does create a minion.
  present["npc07_minion_a"] = {1, 2, 3, 4};
  N7().spawnTimer = 59;
  Spawner();
  EXPECT_EQ(hooks.size(), 1u);
  // The third type stops at two; the second gets no AI flag.
  N7().spawnTypeName = kNpcType07MinionTypes + 32;
  N7().spawnsLeft = 2;
  present["npc07_minion_c"] = {7, 8};
  N7().spawnTimer = 59;
  hooks.clear();
  Spawner();
  EXPECT_TRUE(hooks.empty());
  // One present is below the third type's limit of two.
  present["npc07_minion_c"] = {7};
  N7().spawnTimer = 59;
  Spawner();
  EXPECT_EQ(hooks.size(), 1u);
  N7().spawnTypeName = kNpcType07MinionTypes + 16;
  N7().spawnsLeft = 1;
  N7().spawnTimer = 59;
  calls.clear();
  spawned = 0;  // the hook made nothing: nothing more happens
  Spawner();
  // The request is spent although nothing was created.
  EXPECT_EQ(N7().spawnsLeft, 0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(NpcType07EventsTest, TheFinalStageStartsItsMusicOnceAndKillsEveryMinion) {
  // At 100 of 400 health the low-health event would otherwise fire as well and add its own music
  // and requests to the log.
  N7().lowHealthEventDone = 1;
  N7().finalStage = 1;
  N7().phase = 4;
  health = 100.0;
  // Neither minion is out, so the clean-up pass later in the same call adds nothing while the boss
  // still roams.
  const uint32_t a = Minion(30.0, 0x10), c3 = Minion(50.0, 0x10);
  present["npc07_minion_a"] = {a};
  present["npc07_minion_c"] = {c3};
  Events();
  EXPECT_TRUE(calls.empty());  // off the second
  everySecond = true;
  Events();
  // The damage is 30 / 2 + 10 = 25 and 50 / 2 + 10 = 35. Music comes before the kills, and the
  // types are visited in table order.
  EXPECT_EQ(calls, (std::vector<std::string>{"music npc07_final", "music npc07_final_h3",
                                             "kill " + Hex(a) + " 25.000000 25.000000",
                                             "kill " + Hex(c3) + " 35.000000 35.000000"}));
  EXPECT_EQ(N7().finalMusicDone, 1);
  calls.clear();
  Events();
  EXPECT_EQ(calls.size(), 2u);  // the kills only
}

TEST_F(NpcType07EventsTest, EverySecondDyingMinionsGetTheirComponentAndTheDeadBossKillsTheRest) {
  N7().lowHealthEventDone = 1;
  everySecond = true;
  // In these masks 0x800000 marks a minion as out and 0x200000 is the pending bit, so the three
  // differ only in what the clean-up pass looks at.
  const uint32_t dying = Minion(10.0, 0x800010), pending = Minion(10.0, 0xA00010), alive = Minion(20.0, 0x10);
  present["npc07_minion_b"] = {dying, pending, alive};
  Events();
  // The living minion is spared while the boss roams, and the pending one needs nothing more.
  EXPECT_EQ(calls, std::vector<std::string>{"state bit " + Hex(dying) + " 1"});
  calls.clear();
  N7().state = kN7StateDead;
  Events();
  // The kill damage is 20 / 2 + 10 = 20, equal to the maximum only by the choice of numbers.
  EXPECT_EQ(calls, (std::vector<std::string>{"state bit " + Hex(dying) + " 1", "kill " + Hex(alive) + " 20.000000 20.000000"}));
}

TEST_F(NpcType07EventsTest, TheShieldBreaksWhenTheLastPylonFallsInPhaseTwo) {
  Fake<Thiscall, void(uint32_t)>(0x6CC26, [this](uint32_t r) { Log("stop " + Hex(r)); });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, float)>(0x6CBC6, [this](uint32_t b, uint32_t n, uint32_t e, float v) {
    Log("sound " + memory::ReadGuestCString(n, 32) + " " + Hex(e));
    return 1;
  });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x10EE4D, [this](uint32_t o, uint32_t f) { Log("bit39 " + std::to_string(f)); });
  const uint32_t grid = Alloc(sizeof(ArenaGrid));
  N7().arenaGrid = grid;
  state::GameTick = 777;
  const struct {
    uint8_t shield;
    int32_t phase, sources;
    // The first three rows each fail one condition: a source left, no shield, the wrong phase. The
    // last shows that a count below zero breaks the shield like zero does.
    bool breaks;
  } cases[] = {{1, 2, 1, false}, {0, 2, 0, false}, {1, 3, 0, false}, {1, 2, 0, true}, {1, 2, -1, true}};
  for (const auto& k : cases) {
    calls.clear();
    // Every field is set again for each row, since a row that breaks the shield changes the phase,
    // the shield and the grid.
    N7().shieldUp = k.shield;
    N7().phase = k.phase;
    N7().shieldSources = k.sources;
    N7().vulnerable = 0;
    memory::Ref<ArenaGrid>(grid).running = 0;
    Call<Thiscall, void(uint32_t)>(kNpcType07CheckShieldBreakAt, npc);
    if (!k.breaks) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    // The running shield sound at offset 2488 is stopped before the break sound starts, and the
    // mask change comes last.
    EXPECT_EQ(calls, (std::vector<std::string>{"stop " + Hex(npc + 2488), "sound npc07_shield_break " + Hex(npc),
                                               "bit39 0"}));
    EXPECT_EQ(N7().shieldUp, 0);
    EXPECT_EQ(N7().phase, 3);
    EXPECT_EQ(N7().vulnerable, 1);
    EXPECT_EQ(memory::Ref<ArenaGrid>(grid).running, 1);
    EXPECT_EQ(memory::Ref<ArenaGrid>(grid).stampTick, 777);
  }
}

TEST_F(NpcType07EventsTest, LinkedObjectsReceiveTheFlagAsZeroOrOne) {
  uint32_t objects[2];
  for (uint32_t& o : objects) {
    o = MakeObject({});
    // Each stub captures its own object by value, so a signal sent with the wrong object fails the
    // check.
    SetSlot(o, 18, Stub<Thiscall, void(uint32_t, int32_t)>([this, o](uint32_t self, int32_t v) {
      EXPECT_EQ(self, o);
      Log("signal " + Hex(o) + " " + std::to_string(v));
    }));
  }
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x59409, [&](uint32_t name, uint32_t out, int32_t n) {
    EXPECT_EQ(memory::ReadGuestCString(name, 32), "npc07_arena_light");
    EXPECT_EQ(n, 32);
    memory::Store32(out, objects[0]);
    memory::Store32(out + 4, objects[1]);
    memory::Store32(out + 8, 0);
  });
  // Any nonzero flag must arrive as 1, hence the 7.
  Call<Thiscall, void(uint32_t, uint8_t)>(kNpcType07NotifyLinkedObjectsAt, npc, 7);
  Call<Thiscall, void(uint32_t, uint8_t)>(kNpcType07NotifyLinkedObjectsAt, npc, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"signal " + Hex(objects[0]) + " 1", "signal " + Hex(objects[1]) + " 1",
                                             "signal " + Hex(objects[0]) + " 0", "signal " + Hex(objects[1]) + " 0"}));
}

TEST_F(NpcType07EventsTest, TheHeroThemeFollowsThePlayersHeroWhenBothStand) {
  auto play = [&](int32_t player) {
    calls.clear();
    std::vector<uint32_t> n(14);
    // The fight themes are 32 bytes apart in guest memory, unlike the minion names at 16.
    for (uint32_t i = 0; i < 14; ++i) n[i] = kNpcType07FightHeroMusic + 32 * i;
    Call<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kPlayHeroThemeMusicAt, kNpcType07FightMusic, player, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8],
        n[9], n[10], n[11], n[12], n[13]);
  };
  play(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"music npc07_fight", "music npc07_fight_h2"}));
  const struct {
    int32_t index;
    const char* second;
  } cases[] = {{0, "music npc07_fight_h0"}, {13, "music npc07_fight_h13"}, {14, "music npc07_theme_14"}, {15, nullptr}};
  for (const auto& k : cases) {
    // Writes player 1's slot only, the one that play(1) reads.
    memory::Store32(0x44A820 + kPlayerSlotStride, uint32_t(k.index));
    play(1);
    std::vector<std::string> want = {"music npc07_fight"};
    if (k.second) want.push_back(k.second);
    EXPECT_EQ(calls, want) << k.index;
  }
  // A missing or dying hero leaves only the general list.
  Game(heroes[0]).stateMaskLow = 0x800000;
  play(1);
  EXPECT_EQ(calls, std::vector<std::string>{"music npc07_fight"});
  Game(heroes[0]).stateMaskLow = 0;
  memory::Store32(kPlayerHeroWord, 0);
  play(1);
  EXPECT_EQ(calls, std::vector<std::string>{"music npc07_fight"});
}

}  // namespace
}  // namespace characters
