/*
 * Drives NpcType07's UpdateCommon and UpdateFrame one frame at a time against a character built
 * from fakes. The fakes append a line to a shared log, so a test compares that log for which steps
 * ran and in what order, then reads the character's fields for the state left behind. SetUp
 * prepares a quiet frame and each test changes only the fields it is about. Since the timers
 * advance inside the call, a test that wants the handler to see frame N stores N - 1 first. The
 * log is not emptied between calls, so tests clear it before the frame they want to examine.
 */
#include "title/characters/npc_type07.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "title/characters/character_routines.h"
#include "title/characters/test_characters.h"
#include "title/math/test_math.h"
#include "title/state/frame.h"
#include "title/world/object_frame.h"

namespace characters {
namespace {

using namespace characters_testing;

// A character whose table reaches fakes for its position, heading, motion, vitals, components,
// parts and properties, with the fight's other routines faked at their entries.
class NpcType07UpdateTest : public CharactersTest {
 protected:
  // The defaults describe an uneventful frame: roaming in phase 2 with 300 of 400 health, the
  // intro not begun and neither the character nor its target out.
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    testing_math::PlantMathConstants(*this);
    // Exact normalisation.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      // Normalises in place and also copies to out, because N7URingCentre reads its vectors back
      // from the input.
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const float n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      p = {p.x / n, p.y / n, p.z / n};
      memory::Ref<math::Vec3f>(out) = p;
      return out;
    });
    // Both readings come from fixture fields at call time, so a test moves health or maximum
    // between frames without rebuilding the object.
    vitals = MakeObject({{7, Stub<Thiscall, double(uint32_t)>([this](uint32_t v) {
                            EXPECT_EQ(v, vitals);
                            return maximum;
                          })},
                         {9, Stub<Thiscall, double(uint32_t)>([this](uint32_t v) {
                            EXPECT_EQ(v, vitals);
                            return health;
                          })}});
    list = MakeObject({{12, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t l, float v) {
                          EXPECT_EQ(l, list);
                          Log("rate " + std::to_string(v));
                        })}});
    goal = MakeObject({});
    // Slot 6 takes an integer and slots 8 and 12 take a float, hence two loops with different
    // signatures.
    for (uint32_t s : {6u}) {
      SetSlot(goal, s, Stub<Thiscall, void(uint32_t, uint32_t)>([this, s](uint32_t g, uint32_t v) {
                EXPECT_EQ(g, goal);
                Log("goal " + std::to_string(s) + " " + Hex(v));
              }));
    }
    for (uint32_t s : {8u, 12u}) {
      SetSlot(goal, s, Stub<Thiscall, void(uint32_t, float)>([this, s](uint32_t g, float v) {
                EXPECT_EQ(g, goal);
                Log("goal " + std::to_string(s) + " " + std::to_string(v));
              }));
    }
    parts = MakeObject({{12, Returns(goal)}});
    // Plain memory rather than an object with a table: the get and set fakes below keep the vector
    // 4 bytes in.
    motion = Alloc(24);
    // The 2560 bytes have to cover the whole NpcType07, whose beam sound alone sits at 2420. The
    // values 6.5, 1.25 and 2.75 are exact in float, so the narrowing from double in the first
    // state can be checked with plain equality.
    npc = MakeObject({{3, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t o) {
                         EXPECT_EQ(o, npc);
                         return heading;
                       })},
                      {0, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t p) {
                         EXPECT_EQ(o, npc);
                         const math::Vec3f v = memory::Ref<math::Vec3f>(p);
                         Log("move " + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z));
                       })},
                      {2, Stub<Thiscall, void(uint32_t, int32_t)>([this](uint32_t o, int32_t h) {
                         EXPECT_EQ(o, npc);
                         Log("heading " + Hex(h));
                       })},
                      {34, Returns(motion)},
                      {40, Returns(vitals)},
                      {41, Returns(list)},
                      {35, Returns(parts)},
                      {7, Stub<Thiscall, double(uint32_t)>([this](uint32_t o) {
                         EXPECT_EQ(o, npc);
                         return 6.5;
                       })},
                      {15, Stub<Thiscall, double(uint32_t)>([this](uint32_t o) {
                         EXPECT_EQ(o, npc);
                         return 1.25;
                       })},
                      {5, Stub<Thiscall, double(uint32_t)>([this](uint32_t o) {
                         EXPECT_EQ(o, npc);
                         return 2.75;
                       })}},
                     2560);
    Game(npc).position = {3.0f, -4.0f, 5.0f};
    // The bit that marks a character as out, 0x800000 in these tests, is absent here; with it
    // UpdateCommon would enter the dead state.
    Game(npc).stateMaskLow = 0x200010;
    N7().state = kN7StateRoam;
    // Phase 2 takes none of UpdateCommon's branches for phases 1, 3 and 4, so no phase change,
    // music or final stage gets into the log.
    N7().phase = 2;
    N7().introTimer = -1;
    N7().pendingCountdown = -1;
    target = MakeObject({});
    Game(target).stateMaskLow = 0x10;
    for (uint32_t i = 0; i < 2; ++i) {
      heroes[i] = MakeObject({}, 2000);
      Game(heroes[i]).stateMaskLow = 0x10;
      memory::Store32(kPlayerHeroWord + kPlayerSlotStride * i, heroes[i]);
    }

    Fake<Thiscall, void(uint32_t)>(0x6CC26, [this](uint32_t r) {
      EXPECT_EQ(r, npc + 2420);
      Log("stop beam");
    });
    memory::Ref<math::Vec3f>(motion + 4) = {7.0f, 8.0f, -9.0f};
    // Getter and setter work on the same stored vector, so a test can read the result of
    // UpdateCommon's change straight from motion.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x103C39, [](uint32_t m, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = memory::Ref<math::Vec3f>(m + 4);
      return out;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x103C4C, [this](uint32_t m, uint32_t owner, uint32_t v) {
      EXPECT_EQ(m, motion);
      EXPECT_EQ(owner, npc);
      memory::Ref<math::Vec3f>(m + 4) = memory::Ref<math::Vec3f>(v);
    });
    // The step's fields are checked here, on each frame that a test runs, and only the call's
    // place in the order goes to the log.
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [this](uint32_t o, uint32_t step) {
      const world::MotionStep& s = memory::Ref<world::MotionStep>(step);
      EXPECT_EQ(o, npc);
      EXPECT_EQ(s.object, npc);
      EXPECT_EQ(s.scale, 1.0f);
      EXPECT_EQ(s.displacement.x + s.displacement.y + s.displacement.z, 0.0f);
      EXPECT_EQ(s.turn, 0);
      EXPECT_EQ(s.flags, 0u);
      Log("frame");
      return 0;
    });
    LogAt(kNpcType07UpdateFightEventsAt, "events");
    LogAt(kNpcType07CheckShieldBreakAt, "shield");
    LogAt(kNpcType07EnterPhaseChangeAt, "phase change");
    LogAt(kNpcType07EnterRetreatAt, "retreat");
    LogAt(kNpcType07UpdateBeamAt, "beam");
    LogAt(kNpcType07UpdateRetreatAt, "update 10");
    LogAt(kNpcType07UpdateChargeUpAt, "update 11");
    LogAt(kNpcType07UpdateChannelAt, "update 12");
    LogAt(kNpcType07UpdateReleaseAt, "update 13");
    LogAt(kNpcType07UpdatePhaseChangeAt, "update 14");
    // The result is set by the test, since N7UEngage stops early on a non-zero one.
    Fake<Thiscall, uint8_t(uint32_t)>(kNpcType07RoamAt, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      Log("roam");
      return roamResult;
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(kArenaGridUpdateAt, [this](uint32_t g, int32_t mode) {
      EXPECT_EQ(g, grid);
      Log("grid " + std::to_string(mode));
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x10E9EC, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return target;
    });
    LogAskedOf(0x10F6D6, npc, "nearest");
    LogAskedOf(0x10EB22, npc, "flag400000");
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F343, [this](uint32_t o, uint32_t name) {
      EXPECT_EQ(o, npc);
      Log("tracker " + memory::ReadGuestCString(name, 32));
    });
    // Answers true for just the one script named in trackerIs, so a test picks which of the
    // reposition checks succeeds.
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0x10F3C7, [this](uint32_t o, uint32_t name) {
      EXPECT_EQ(o, npc);
      return memory::ReadGuestCString(name, 32) == trackerIs;
    });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0x10F7B8, [this](uint32_t o, int32_t p, uint32_t f) {
      EXPECT_EQ(o, npc);
      EXPECT_EQ(f, 0u);
      Log("engage " + std::to_string(p));
    });
    Fake<Cdecl, void(uint32_t, uint8_t, uint32_t, uint32_t)>(0x220FC, [this](uint32_t name, uint8_t s, uint32_t l,
                                                                              uint32_t b) {
      Log("screen " + memory::ReadGuestCString(name, 32) + " " + std::to_string(s) + " " + std::to_string(l) + " " +
          Hex(b));
    });
    // Sixteen arguments: the list, the player and fourteen names. Logging the first two names and
    // the last shows that the run of names is in place at both ends; the ones between are not
    // checked.
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kPlayHeroThemeMusicAt, [this](uint32_t list, int32_t player, uint32_t n0, uint32_t n1, uint32_t, uint32_t,
                                      uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                      uint32_t, uint32_t n13) {
          Log("music " + memory::ReadGuestCString(list, 32) + " " + std::to_string(player) + " " +
              memory::ReadGuestCString(n0, 32) + " " + memory::ReadGuestCString(n1, 32) + " " +
              memory::ReadGuestCString(n13, 32));
        });
    grid = Alloc(sizeof(ArenaGrid));
    N7().arenaGrid = grid;
  }
  // For routines that take the character alone: the fake checks that they get this one and logs a
  // fixed word.
  void LogAt(uint32_t at, const std::string& what) {
    Fake<Thiscall, void(uint32_t)>(at, [this, what](uint32_t o) {
      EXPECT_EQ(o, npc);
      Log(what);
    });
  }
  NpcType07& N7() { return memory::Ref<NpcType07>(npc); }
  // Both helpers call through the registered guest addresses, so the GUEST_ROUTINE bindings are
  // exercised along with the methods.
  void Common() { Call<Thiscall, void(uint32_t)>(kNpcType07UpdateCommonAt, npc); }
  void Frame() { Call<Thiscall, void(uint32_t)>(kNpcType07UpdateFrameAt, npc); }
  bool Has(const std::string& s) { return std::find(calls.begin(), calls.end(), s) != calls.end(); }

  uint32_t npc = 0, vitals = 0, list = 0, goal = 0, parts = 0, motion = 0, target = 0, grid = 0;
  uint32_t heroes[2] = {};
  double maximum = 400.0, health = 300.0;
  uint16_t heading = 0x1234;
  uint8_t roamResult = 0;
  std::string trackerIs;
};

TEST_F(NpcType07UpdateTest, AnOrdinaryFrameRunsTheCommonStepsInOrder) {
  N7().stateFrames = 4;
  Common();
  // Comparing the whole log proves absence as well as order: no move or heading without a held
  // pose, and no retreat or nearest-player call.
  EXPECT_EQ(calls, (std::vector<std::string>{"stop beam", "frame", "events", "rate 1.000000", "grid 2", "shield"}));
  EXPECT_EQ(N7().stateFrames, 5);
  // The motion keeps only its vertical part.
  const math::Vec3f v = memory::Ref<math::Vec3f>(motion + 4);
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_EQ(v.z, -9.0f);

  // The beam keeps its sound; a held pose is placed again; no grid, no grid update.
  calls.clear();
  N7().state = kN7StateBeam;
  N7().holdPose = 1;
  N7().arenaGrid = 0;
  Common();
  EXPECT_EQ(calls, (std::vector<std::string>{"frame", "events", "rate 1.000000", "move 3.000000 -4.000000 5.000000",
                                             "heading 1234", "shield"}));
}

TEST_F(NpcType07UpdateTest, TheFightStartsWhenTheIntroReaches41) {
  state::GameTick = 5000;
  // UpdateTimers adds one before the test for 41, so 40 is the value that starts the fight on this
  // call.
  N7().introTimer = 40;
  N7().vulnerable = 0;
  N7().state = kN7StateAwaitPlayers;
  Common();
  // Only the first seven entries are compared; the common steps come after them. The screen is
  // requested before the new state is entered, and the music follows it.
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 7),
            (std::vector<std::string>{
                "stop beam", "screen npc07_fight 1 0 1000", "flag400000", "tracker npc07_engage", "engage 3",
                "music npc07_fight 0 npc07_fight_h0 npc07_fight_h1 npc07_fight_h13", "mask " + Hex(npc) + " 10 0"}));
  EXPECT_EQ(N7().state, kN7StateEngage);
  EXPECT_EQ(memory::Ref<ArenaGrid>(grid).running, 1);
  EXPECT_EQ(memory::Ref<ArenaGrid>(grid).stampTick, 5000);
  EXPECT_EQ(N7().vulnerable, 1);
  EXPECT_EQ(N7().pendingCountdown, 0);
  EXPECT_EQ(N7().introTimer, 41);
  // A frame later nothing starts again.
  calls.clear();
  Common();
  EXPECT_FALSE(Has("screen npc07_fight 1 0 1000"));
}

TEST_F(NpcType07UpdateTest, PhaseChangeBelowTheHealthOnlyInPhasesOneAndThree) {
  // The limit is 100 and the test is strict, so 99.5 changes and 100.0 does not. Phases 2 and 4
  // ignore it even at 50.0 and 10.0.
  const struct {
    int32_t phase;
    double health;
    bool change;
  } cases[] = {{1, 99.0, true}, {1, 100.0, false}, {2, 50.0, false}, {3, 99.5, true}, {4, 10.0, false}};
  for (const auto& k : cases) {
    calls.clear();
    N7().phase = k.phase;
    health = k.health;
    maximum = 100.0;  // no final stage, no phase-3 music in the way
    Common();
    EXPECT_EQ(Has("phase change"), k.change) << k.phase << " " << k.health;
  }
}

TEST_F(NpcType07UpdateTest, ATargetThatIsOutIsReplacedAndARetreatRequestIsAnsweredUnlessHeld) {
  Game(target).stateMaskLow = 0x800010;
  N7().retreatRequest = 1;
  Common();
  EXPECT_TRUE(Has("nearest"));
  EXPECT_TRUE(Has("retreat"));
  calls.clear();
  Game(target).stateMaskLow = 0x10;
  // retreatRequest is still 1, because the faked routine clears nothing, so the held pose alone is
  // what stops a second retreat.
  N7().holdPose = 1;
  Common();
  EXPECT_FALSE(Has("nearest"));
  EXPECT_FALSE(Has("retreat"));
}

TEST_F(NpcType07UpdateTest, DeathIsEnteredOnceAndTheDeadSkipTheLiveSteps) {
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F20C, [this](uint32_t, uint32_t name) {
    Log("script " + memory::ReadGuestCString(name, 32));
  });
  LogAskedOf(0x10EFEB, npc, "clear target");
  Game(npc).stateMaskLow = 0x800210;
  Common();
  EXPECT_EQ(N7().state, kN7StateDead);
  // Death comes after the object frame and before the fight events, which still run. Rate, grid
  // and shield are missing because UpdateCommon returns for the dead.
  EXPECT_EQ(calls, (std::vector<std::string>{"stop beam", "frame", "flag400000", "script npc07_death", "clear target",
                                             "mask " + Hex(npc) + " 800010 0", "events"}));
  calls.clear();
  Common();
  // The out bit is still set, but the state is already dead, so nothing of the entry is repeated.
  EXPECT_EQ(calls, (std::vector<std::string>{"stop beam", "frame", "events"}));
}

TEST_F(NpcType07UpdateTest, TheFinalStageComesInPhaseFourBelowHalfHealthOnceArmed) {
  // Set beforehand so that the stop can be seen at the end.
  memory::Ref<ArenaGrid>(grid).running = 1;
  N7().phase = 4;
  maximum = 400.0;
  // Half of 400 is 200, so 199 would qualify; the missing finalArmed is what holds the stage back.
  health = 199.0;
  Common();
  EXPECT_EQ(N7().finalStage, 0);  // not armed
  N7().finalArmed = 1;
  health = 200.0;
  Common();
  EXPECT_EQ(N7().finalStage, 0);  // exactly half is not below it
  health = 199.0;
  Common();
  EXPECT_EQ(N7().finalStage, 1);
  EXPECT_EQ(memory::Ref<ArenaGrid>(grid).running, 0);
}

TEST_F(NpcType07UpdateTest, PhaseThreeMusicStartsWhenHealthFallsBelowHalfAfterBeingAbove) {
  N7().phase = 3;
  maximum = 400.0;
  // 150 is under the half of 200 yet above the phase-change limit of 100, so neither the music nor
  // a phase change is set off.
  health = 150.0;
  Common();
  EXPECT_EQ(N7().phase3Armed, 0);  // below from the start: not armed
  health = 201.0;
  Common();
  EXPECT_EQ(N7().phase3Armed, 1);
  // Arming and playing sit in opposite branches, so they cannot both happen in one frame.
  EXPECT_EQ(N7().phase3MusicDone, 0);
  health = 199.0;
  calls.clear();
  Common();
  EXPECT_TRUE(Has("music npc07_phase3 0 npc07_phase3_h0 npc07_phase3_h1 npc07_phase3_h13"));
  EXPECT_EQ(N7().phase3MusicDone, 1);
  calls.clear();
  Common();
  // Counts by prefix, so that a different theme would be caught as well as the same one again.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("music", 0) == 0; }),
            0);
}

TEST_F(NpcType07UpdateTest, EachStateRunsItsHandlerAfterTheCommonSteps) {
  // 15 is the dead state, which ends after the events. 16 has no handler either but is not dead,
  // so it still gets the live steps.
  const struct {
    int32_t state;
    const char* handler;
  } cases[] = {{3, "roam"},       {9, "beam"},       {10, "update 10"}, {11, "update 11"},
               {12, "update 12"}, {13, "update 13"}, {14, "update 14"}, {16, nullptr}, {15, nullptr}};
  for (const auto& k : cases) {
    calls.clear();
    N7().state = k.state;
    Frame();
    const std::vector<std::string> common = k.state == 9 ? std::vector<std::string>{"frame", "events"}
                                                         : std::vector<std::string>{"stop beam", "frame", "events"};
    std::vector<std::string> want = common;
    if (k.state != 15) want.insert(want.end(), {"rate 1.000000", "grid 2", "shield"});
    if (k.handler) want.push_back(k.handler);
    EXPECT_EQ(calls, want) << k.state;
  }
}

TEST_F(NpcType07UpdateTest, EngageTurnsToRoamAtOnceInPhaseOneAndAfter480FramesLater) {
  // Frames are given before the call, which adds one: 478 becomes 479 and stays, 479 becomes 480
  // and goes. A roam result of 1 keeps the state even when the count or phase would allow the
  // change.
  const struct {
    int32_t phase, frames;
    uint8_t roam;
    int32_t state;
  } cases[] = {{1, 0, 0, 3}, {1, 0, 1, 2}, {2, 478, 0, 2}, {2, 479, 0, 3}, {2, 479, 1, 2}};
  for (const auto& k : cases) {
    calls.clear();
    N7().state = kN7StateEngage;
    N7().phase = k.phase;
    N7().stateFrames = k.frames;
    roamResult = k.roam;
    // Full health keeps the phase 1 cases clear of the phase change.
    health = maximum;
    Frame();
    EXPECT_EQ(N7().state, k.state) << k.phase << " " << k.frames;
    if (k.state == 3) {
      EXPECT_EQ(N7().stateFrames, 0);
      // The handler runs after the common steps, so its calls are the last two.
      EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
                (std::vector<std::string>{"tracker npc07_roam", "flag400000"}));
    }
  }
}

TEST_F(NpcType07UpdateTest, RepositionReturnsToEngageOnTheEngageScriptOrWithAPlayerTarget) {
  // Frame 10 is too early and 11 is enough. A hero or the null object as target then releases the
  // character, another object does not, and the hold script overrides a hero. The engage script
  // needs no wait.
  const struct {
    const char* tracker;
    int32_t frames;
    int which;  // 0 null object, 1 a hero, 2 another object
    bool engage;
  } cases[] = {{"npc07_engage", 0, 2, true},        {"", 10, 1, false},  {"", 11, 1, true},
               {"", 11, 0, true},                   {"", 11, 2, false},  {"npc07_reposition_hold", 11, 1, false}};
  for (const auto& k : cases) {
    calls.clear();
    N7().state = kN7StateReposition;
    // One less, as UpdateCommon counts the frame before the handler looks.
    N7().stateFrames = k.frames - 1;
    trackerIs = k.tracker;
    target = k.which == 0 ? core::kNullGameObject : k.which == 1 ? heroes[1] : MakeObject({});
    Frame();
    EXPECT_EQ(N7().state, k.engage ? kN7StateEngage : kN7StateReposition) << k.tracker << " " << k.frames;
  }
}

TEST_F(NpcType07UpdateTest, TheFirstFrameCachesThePropertiesBuildsThePropAndWaitsForPlayers) {
  uint32_t prop = 0;
  Fake<Cdecl, bool(uint32_t)>(0x34D16, [this](uint32_t o) {
    EXPECT_EQ(o, npc);
    Log("component n");
    return true;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [&](uint32_t size) {
    Log("new " + std::to_string(size));
    return prop = AllocFilled(size);
  });
  Fake<Thiscall, uint32_t(uint32_t, float, float, float)>(kNpcType07BallPropConstructAt,
                                                          [this](uint32_t o, float x, float y, float z) {
                                                            Log("prop " + std::to_string(x) + " " + std::to_string(y) +
                                                                " " + std::to_string(z));
                                                            return o;
                                                          });
  Fake<Thiscall, void(uint32_t, uint8_t)>(kNpcType07NotifyLinkedObjectsAt,
                                          [this](uint32_t, uint8_t f) { Log("linked " + std::to_string(f)); });
  N7().state = kN7StateInit;
  // Both fields start at values the handler has to reset, or the zeros checked at the end would
  // prove nothing.
  N7().vulnerable = 1;
  N7().stateFrames = 9;
  Frame();
  // Skips the six entries of the common steps: stop beam, frame, events, rate, grid, shield.
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 6, calls.end()),
            (std::vector<std::string>{"component n", "new 336", "prop 0.000000 12.000000 1.000000", "goal 6 FFFE",
                                      "goal 8 1.000000", "goal 12 0.500000", "linked 0"}));
  EXPECT_EQ(N7().ballProp, prop);
  EXPECT_EQ(N7().savedHeight, 6.5f);
  EXPECT_EQ(N7().baseHeight, 6.5f);
  EXPECT_EQ(N7().baseScale, 1.25f);
  EXPECT_EQ(N7().baseRadius, 2.75f);
  EXPECT_EQ(N7().state, kN7StateAwaitPlayers);
  EXPECT_EQ(N7().stateFrames, 0);
  EXPECT_EQ(N7().vulnerable, 0);
}

TEST_F(NpcType07UpdateTest, BothHeroesPastTheLineStartTheIntroAndBreakTheGate) {
  const uint32_t gate = MakeObject({});
  Game(gate).position = {11.0f, 12.0f, 13.0f};
  // Reports one gate and an empty second place; the handler looks only at the first.
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x5B9FC, [&](uint32_t name, uint32_t out, int32_t n) {
    Log("collect " + memory::ReadGuestCString(name, 32) + " " + std::to_string(n));
    memory::Store32(out, gate);
    memory::Store32(out + 4, 0);
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                      uint32_t resultOut, uint32_t impulse) {
        EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
        Log("damage " + Hex(t) + " " + Hex(a) + " " + std::to_string(lo) + " " + std::to_string(hi) + " " + Hex(kind));
        return 1u;
      });
  Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x40A70, [this](float x, float y, float z, float s, uint32_t a, uint32_t b, uint32_t d, uint32_t e) {
        Log("burst " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " +
            std::to_string(s) + " " + std::to_string(a + b + d + e));
      });
  Fake<Thiscall, void(uint32_t, uint8_t)>(kNpcType07NotifyLinkedObjectsAt,
                                          [this](uint32_t, uint8_t f) { Log("linked " + std::to_string(f)); });
  N7().state = kN7StateAwaitPlayers;
  Game(heroes[0]).position = {-20.5f, 0.0f, 0.0f};
  Game(heroes[1]).position = {-20.0f, 0.0f, 0.0f};  // on the line is not past it
  Frame();
  EXPECT_EQ(N7().introTimer, -1);
  // An empty slot keeps it waiting.
  Game(heroes[1]).position = {-30.0f, 0.0f, 0.0f};
  // Both positions now qualify, so the empty slot is the only thing holding the intro back.
  memory::Store32(kPlayerHeroWord + kPlayerSlotStride, 0);
  Frame();
  EXPECT_EQ(N7().introTimer, -1);
  memory::Store32(kPlayerHeroWord + kPlayerSlotStride, heroes[1]);
  calls.clear();
  Frame();
  EXPECT_EQ(N7().introTimer, 0);
  // The gate takes its damage first, the burst then appears at its position, and the linked
  // objects are told last.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()),
            (std::vector<std::string>{"collect npc07_gate 2",
                                      "damage " + Hex(gate) + " 0 1000.000000 1000.000000 2000000",
                                      "burst 11.000000 12.000000 13.000000 8.000000 0", "linked 1"}));
  calls.clear();
  Frame();  // the intro runs: nothing more
  // The state is still waiting and both heroes are still past the line; only the running timer
  // stops a second break.
  EXPECT_FALSE(Has("linked 1"));
  EXPECT_EQ(N7().introTimer, 1);
}

TEST_F(NpcType07UpdateTest, TheChargeTouchesFromFrame37To79AndEndsAtItsCount) {
  N7().state = kN7StateCharge;
  N7().stateFrames = 0;
  // f equals stateFrames as the handler sees it, so this walks frames 1 to 109 and leaves 110, the
  // length of the charge, for the call after the loop.
  for (int f = 1; f < 110; ++f) {
    Frame();
    EXPECT_EQ(N7().contactDamageOn, f >= 37 && f < 80 ? 1 : 0) << f;
    EXPECT_EQ(N7().state, kN7StateCharge);
  }
  calls.clear();
  Frame();
  EXPECT_EQ(N7().state, kN7StateEngage);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "engage 3"), calls.end());  // the nearer hero
}

TEST_F(NpcType07UpdateTest, TheShockwaveRingLivesOnFrames70To84AndHurtsInsideItsRadius) {
  std::vector<math::Vec3f> points;
  // Copies each point at once, since the handler reuses one vector for the whole ring.
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float a) {
    EXPECT_EQ(def, kNpcType07RingTemplate);
    EXPECT_EQ(v, kNpcType07SharedVelocity);
    EXPECT_EQ(a, 0.0f);
    points.push_back(memory::Ref<math::Vec3f>(p));
  });
  Fake<Cdecl, void(uint32_t, float)>(0x10F597, [this](uint32_t, float r) { Log("warn " + std::to_string(r)); });
  Fake<Cdecl, void(float, int32_t)>(0x453C2, [this](float s, int32_t f) {
    Log("rumble " + std::to_string(s) + " " + std::to_string(f));
  });
  // Heading 0: ahead is +x, the side is -y; both come back twice their length.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, npc);
    // The length of 2 makes the normalising visible: without it the centre would land 4 ahead
    // instead of 2.
    memory::Ref<math::Vec3f>(out) = {2.0f, 0.0f, 0.0f};
    return out;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [this](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, npc);
    memory::Ref<math::Vec3f>(out) = {0.0f, -2.0f, 0.0f};
    return out;
  });
  bool onInterval = true;
  Fake<Cdecl, bool(float)>(0x10EBC7, [&](float s) {
    EXPECT_EQ(s, 0.25f);
    return onInterval;
  });
  std::vector<std::string> hurt;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                   uint32_t resultOut, uint32_t impulse) {
        EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
        EXPECT_EQ(a, npc);
        EXPECT_EQ(lo, 15.0f);
        EXPECT_EQ(hi, 15.0f);
        EXPECT_EQ(kind, 0x10000000u);
        hurt.push_back(Hex(t));
        return 1u;
      });
  N7().state = kN7StateShockwave;
  // 48 becomes 49, one short of the warning; the next call reaches 50.
  N7().stateFrames = 48;
  Frame();  // 49
  EXPECT_FALSE(Has("warn 20.000000"));
  Frame();  // 50
  EXPECT_TRUE(Has("warn 20.000000"));
  N7().stateFrames = 68;
  Frame();  // 69
  EXPECT_TRUE(points.empty());
  calls.clear();
  Frame();  // 70: radius 0, every point at the centre
  EXPECT_TRUE(Has("rumble 0.750000 1"));
  ASSERT_EQ(points.size(), 66u);
  // Centre: (3, -4, 5) + 2 ahead (+x) + 0.5 beside (-y) + 0.25 up.
  for (const auto& p : points) {
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(p.y, -4.5f);
    EXPECT_FLOAT_EQ(p.z, 5.25f);
  }
  // Frame 74: radius 2. A hero exactly on the radius is hit; one just outside is not; a hero
  // too high is not.
  points.clear();
  Game(heroes[0]).position = {7.0f, -4.5f, 8.25f};   // on the radius, 3 above: 3 - 1 <= 2
  Game(heroes[1]).position = {5.0f, -6.51f, 5.25f};  // outside
  // 73 becomes 74, and (74 - 70) x 0.5 gives the radius of 2. Squared, the first hero is at 2 x 2
  // = 4, which is not more than 4, and the second at 2.01 x 2.01 = 4.0401, which is.
  N7().stateFrames = 73;
  Frame();
  ASSERT_EQ(points.size(), 66u);
  EXPECT_FLOAT_EQ(points[0].x, 7.0f);  // angle 0
  EXPECT_FLOAT_EQ(points[0].y, -4.5f);
  EXPECT_FLOAT_EQ(points[0].z, 5.5f);  // raised by radius x rise
  // The last point is at angle 65000 of 65536. Half a turn is 32768 units, so multiplying by pi /
  // 32768 gives the expected angle in radians.
  EXPECT_NEAR(points[65].x, 5.0f + 2.0f * std::cos(65000 * 3.14159265358979 / 32768), 1e-4);
  EXPECT_EQ(hurt, std::vector<std::string>{Hex(heroes[0])});
  hurt.clear();
  // 3.01 above the centre, less the allowance of 1, is 2.01 and so over the limit of 2.
  Game(heroes[0]).position = {7.0f, -4.5f, 8.26f};  // too high
  // A hero 5.25 below the centre is still hit, as the height check has no lower bound.
  Game(heroes[1]).position = {5.0f, -6.5f, 0.0f};   // on the radius, low
  N7().stateFrames = 73;
  Frame();
  EXPECT_EQ(hurt, std::vector<std::string>{Hex(heroes[1])});
  // Off the interval nobody is hurt.
  hurt.clear();
  onInterval = false;
  N7().stateFrames = 73;
  Frame();
  EXPECT_TRUE(hurt.empty());
  points.clear();
  N7().stateFrames = 84;
  Frame();  // 85: no ring
  EXPECT_TRUE(points.empty());
  // 118 becomes 119 and the state holds; the next call reaches 120 and ends it.
  N7().stateFrames = 118;
  Frame();
  EXPECT_EQ(N7().state, kN7StateShockwave);
  calls.clear();
  Frame();
  EXPECT_EQ(N7().state, kN7StateEngage);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "engage 3"), calls.end());
}

TEST_F(NpcType07UpdateTest, TheAttacksEndAtTheirFrameCounts) {
  for (const auto& [state, frames] : {std::pair{kN7StateAttackA, 90}, std::pair{kN7StateAttackB, 100}}) {
    N7().state = state;
    // Two short of the count: the first call reaches 89 of 90, or 99 of 100, and stays, and the
    // second completes it.
    N7().stateFrames = frames - 2;
    Frame();
    EXPECT_EQ(N7().state, state);
    Frame();
    EXPECT_EQ(N7().state, kN7StateEngage);
  }
}

}  // namespace
}  // namespace characters
