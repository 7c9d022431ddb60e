/*
 * Tests the summon and hidden states of NpcType09 by calling their guest routines directly, with
 * the guest functions they reach replaced by fakes that log text lines. A test plants input in the
 * fixture's lists (`randoms`, `spots`, `fired`), runs a state's entry and update, then compares
 * the log through `Starting`, the record's fields and the circle's memory. Markers drive the
 * summon: `Enter` adds two, and `Update` acts on those whose numbers are in `fired`. Tests move
 * time by setting `state::GameTick`, so the end of a summon is reached by hand.
 */
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "title/characters/npc_type09.h"
#include "title/characters/npc_type09_values.h"
#include "title/characters/summon_circle.h"
#include "title/characters/test_npc_type09.h"
#include "title/state/frame.h"

namespace characters {
namespace {

using characters_testing::N9TestFormat;
using characters_testing::NpcType09RecordTest;
using guest::Cdecl;
using guest::Thiscall;

// The phase summon's spawn and the hidden state's effect must both hand the hook this one name
// word, so a change on either side shows up in the `hook` lines.
constexpr uint32_t kN9TestCircleName = 0x1C4660;

// The summon and hidden states of a bare NpcType09 at (100, 0, 0) facing +x, with the spawn hook,
// the markers, the floor, the spot search and the turning faked and logged.
class NpcType09SummonTest : public NpcType09RecordTest {
 protected:
  void SetUp() override {
    NpcType09RecordTest::SetUp();
    Game(npc).position = {100.0f, 0.0f, 0.0f};
    state = npc + offsetof(NpcType09, summonState);
    hidden = npc + offsetof(NpcType09, hiddenState);
    // With the clip length of 90 faked below, a summon entered at this tick must end at 1000 + 90
    // = 1090.
    state::GameTick = 1000;
    // Turns the 16 bit heading into a unit vector: 32768 is half a turn, so heading 0 gives (1, 0,
    // 0) and 0x4000 gives about (0, 1, 0).
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      const double a = heading * 3.141592653589793 / 32768.0;
      memory::Ref<math::Vec3f>(out) = {float(std::cos(a)), float(std::sin(a)), 0.0f};
      EXPECT_EQ(o, npc);
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& a = memory::Ref<math::Vec3f>(v);
      const double n = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
      if (n > 0) a = {float(a.x / n), float(a.y / n), float(a.z / n)};
      memory::Ref<math::Vec3f>(out) = a;
      return out;
    });
    // Takes one planted value per call and falls back to 0.5 once the list is empty, so a test
    // needs to plant only the draws it checks.
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      const float r = randoms.empty() ? 0.5f : randoms.front();
      if (!randoms.empty()) randoms.erase(randoms.begin());
      return r;
    });
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [](uint32_t clip) {
      EXPECT_GE(clip, 0x10000000u) << "a clip of the pack";
      return 90.0f;
    });
    // Markers are numbered 1, 2, 3 and so on in the order they are added, so a test can name a
    // marker in `fired` before the code has added it.
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t item, float t, int32_t kind) {
      EXPECT_EQ(kind, 3);
      Log(N9TestFormat("marker %s %g", ItemName(item).c_str(), t));
      return ++markers;
    });
    // Returns 0 for a marker that has fired and 1 for one that has not. `fired` is not emptied
    // here although the caller asks to consume, so the state has to drop its own marker handle or
    // it would act again at the next update.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t, uint32_t, uint32_t marker, uint32_t consume) {
          EXPECT_EQ(consume, 1u);
          return fired.count(marker) ? 0u : 1u;
        });
    // Gives one planted answer per call and fails when none is left. The result is shifted by (+1,
    // +spread) even on failure: a search from (x, 0) with spread 12 returns (x + 1, 12), which
    // lets a test tell which search a point came from.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t)>(
        0x5AE4B, [this](uint32_t out, float x, float y, float z, int32_t spread, int32_t clearance, uint32_t found,
                        uint32_t) {
          Log(N9TestFormat("spot %g %g %d %d", x, y, spread, clearance));
          const bool ok = !spots.empty() && spots.front();
          if (!spots.empty()) spots.erase(spots.begin());
          memory::Store8(found, ok ? 1 : 0);
          memory::Ref<math::Vec3f>(out) = {x + 1.0f, y + float(spread), z};
          return out;
        });
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float y, float x) {
      Log(N9TestFormat("atan2 %g %g", y, x));
      return 0x1234;
    });
    Fake<Thiscall, uint8_t(uint32_t)>(dispatch::TitleEntry(23, 0xFA2), [this](uint32_t m) {
      EXPECT_EQ(m, model);  // the model the record's slot 35 hands out
      return uint8_t(0);
    });
    // From the heading towards the direction's angle.
    Fake<Cdecl, int32_t(int32_t, int32_t, float, float, float)>(0x39034, [this](int32_t current, int32_t to, float rate, float,
                                                                               float) {
      EXPECT_EQ(current, int32_t(heading));
      EXPECT_EQ(to, 0x1234);
      Log(N9TestFormat("turn %g", rate));
      // Hands the heading back unchanged, so a turn shows up as a `heading` line with the old
      // value and later steps still start from the heading the test set.
      return int32_t(heading);
    });
    PlantU32(0x2AFD54, 0x2A9292);
    // The floor lies at 12.5 wherever it is asked for. The radius is logged because it must be the
    // circle's own 30, answered by slot 5 below.
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [this](uint32_t level, float, float, float, float r) {
      EXPECT_EQ(level, 0x2A9292u);
      Log(N9TestFormat("floor %g", r));
      return 12.5;
    });
    circle = Alloc(264);
    const uint32_t t = memory::Load32(MakeObject({}));
    memory::Store32(circle, t);
    SetSlot(circle, 5, Stub<Thiscall, float(uint32_t)>([this](uint32_t o) {
      EXPECT_EQ(o, circle);
      return 30.0f;
    }));
    SetSlot(circle, 0, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t p) {
      EXPECT_EQ(o, circle);
      const math::Vec3f v = memory::Ref<math::Vec3f>(p);
      Log(N9TestFormat("circle to %g %g %g", v.x, v.y, v.z));
    }));
    // Logs the call whether or not it yields a circle, so a test without a circle can still see
    // that one spawn was tried.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
        0x59653, [this](uint32_t name, float x, float y, float z, int32_t h, uint32_t extra) {
          Log(N9TestFormat("hook 0x%X %g %g %g 0x%X %u", name, x, y, z, uint32_t(h), extra));
          return hookMakes ? circle : 0u;
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x104668, [this](uint32_t g, uint32_t o) {
      EXPECT_EQ(g, npc + offsetof(NpcType09, moveGoal));
      Log(N9TestFormat("goal 0x%X", o));
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED0F, [this](int32_t i) { return active[i] ? 1u : 0u; });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t at, uint32_t vel,
                                                                         float age) {
      EXPECT_EQ(vel, kN9CommonParticleVector);
      EXPECT_EQ(age, 0.0f);
      const math::Vec3f p = memory::Ref<math::Vec3f>(at);
      Log(N9TestFormat("dust 0x%X %.2f %.2f %.2f", def, p.x, p.y, p.z));
    });
    for (uint32_t i = 0; i < 2; ++i) {
      SetSlot(heroes[i], 12, Stub<Thiscall, void(uint32_t, uint32_t, float)>([this, i](uint32_t, uint32_t v, float s) {
        const math::Vec3f o = memory::Ref<math::Vec3f>(v);
        Log(N9TestFormat("push hero %u %g %g %g", i, o.x, o.y, s));
      }));
      Game(heroes[i]).position = {5000.0f, 5000.0f, 0.0f};
    }
  }
  NpcType09SummonState& S() { return memory::Ref<NpcType09SummonState>(state); }
  SummonCircle& Circle() { return memory::Ref<SummonCircle>(circle); }
  // The mode has to be set first, since `Enter` works from the mode already stored in the state.
  // Calling it again starts a new stay.
  void Enter(int32_t mode) {
    Call<Thiscall, void(uint32_t, int32_t)>(kNpcType09SummonSetModeAt, state, mode);
    Call<Thiscall, void(uint32_t)>(kNpcType09SummonEnterAt, state);
  }
  void Update() { Call<Thiscall, void(uint32_t)>(kNpcType09SummonUpdateAt, state); }

  uint32_t state = 0, hidden = 0, circle = 0;
  uint32_t markers = 0;
  std::set<uint32_t> fired;
  std::vector<bool> spots;
  std::vector<float> randoms;
  bool hookMakes = true;
  bool active[2] = {true, true};
};

// Mode 0 with `phaseSummon` set takes the arena's point with z 0. `Enter` adds the spawn marker as
// number 1 and the first mark's as number 2, so firing 1 alone spawns the circle without a mark.
TEST_F(NpcType09SummonTest, PhaseSummonSkipsTheSearchAndSpawnsAtTheArenaPointOnTheFloor) {
  N().summonState.phaseSummon = 1;
  Enter(0);
  EXPECT_EQ(Starting("play"), (std::vector<std::string>{N9TestFormat("play summon %g %g 0x0", kN9Blend(), kN9Blend())}));
  EXPECT_EQ(Starting("marker"), (std::vector<std::string>{N9TestFormat("marker summon %g", kN9SpawnTime()),
                                                         N9TestFormat("marker summon %g", kN9FirstMarkTime())}));
  EXPECT_EQ(S().markerA, 1u);
  EXPECT_EQ(S().markerB, 2u);
  EXPECT_EQ(S().endTick, 1090);
  EXPECT_EQ(N().ignoreHits, 1);
  EXPECT_TRUE(Starting("spot").empty());
  EXPECT_EQ(S().point.x, kN9ArenaX());
  EXPECT_EQ(S().point.y, kN9ArenaY());
  EXPECT_EQ(S().point.z, 0.0f);
  // The hook still gets z 0 while the point ends at 12.5: the floor is sampled with the circle's
  // radius, which can be asked for only once the hook has returned a circle.
  fired = {1};
  calls.clear();
  Update();
  EXPECT_EQ(Starting("hook"), (std::vector<std::string>{N9TestFormat("hook 0x%X %g %g 0 0x4000 0", kN9TestCircleName,
                                                                     kN9ArenaX(), kN9ArenaY())}));
  EXPECT_EQ(S().markerA, 0u);
  EXPECT_EQ(Circle().mode, 0);
  EXPECT_EQ(Circle().phaseSummon, 1);
  EXPECT_EQ(S().point.z, 12.5f);
  EXPECT_TRUE(!Starting("floor 30").empty());
  EXPECT_EQ(Starting("goal"), (std::vector<std::string>{N9TestFormat("goal 0x%X", circle)}));
  // Its end sends NpcType09 walking to the circle, immune and without decisions.
  state::GameTick = 1090;
  Update();
  EXPECT_EQ(N().stateMachine.requested, kN9ApproachState);
  EXPECT_EQ(N().approachState.mode, 1);
  EXPECT_EQ(N().holdDecisions, 1);
  EXPECT_EQ(N().ignoreHits, 1);
  // On this path `Exit` must leave `ignoreHits` set, so the immunity lasts through the walk that
  // follows; `phaseSummon` is cleared so the next summon starts as an ordinary one.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kNpcType09SummonExitAt, state)), 0u);
  EXPECT_EQ(N().ignoreHits, 1);
  EXPECT_EQ(S().phaseSummon, 0);
}

// The draw is added to one, so 0.5 gives 1.5 times the far distance. A spot found by the first
// search, with spread 12, is taken without any change of heading.
TEST_F(NpcType09SummonTest, SpawnPointLiesAheadBetweenOneAndTwoFarDistances) {
  randoms = {0.5f};
  spots = {true};
  Enter(1);
  // 100 + 1.5 x far along +x, then the first search's spot.
  const float x = float(100.0 + 1.5 * kN9FarDistance());
  EXPECT_EQ(Starting("spot"), (std::vector<std::string>{N9TestFormat("spot %g 0 12 60", x)}));
  EXPECT_EQ(S().point.x, x + 1.0f);
  EXPECT_EQ(S().point.y, 12.0f);
  EXPECT_EQ(N().stateMachine.requested, kNoStateRequest);
  EXPECT_TRUE(Starting("heading").empty());
}

// The second search starts from the first one's result, (x + 1, 12), with spread 200 in place of
// 12, hence (x + 2, 212). The angle is taken from the object at (100, 0) to that spot, so atan2
// gets 212 and x + 2 - 100.
TEST_F(NpcType09SummonTest, SecondSearchTurnsToItsSpotOrTheSummonIsGivenUp) {
  spots = {false, true};
  Enter(2);
  const float x = float(100.0 + 1.5 * kN9FarDistance());
  EXPECT_EQ(Starting("spot"), (std::vector<std::string>{N9TestFormat("spot %g 0 12 60", x),
                                                       N9TestFormat("spot %g 12 200 60", x + 1.0f)}));
  EXPECT_EQ(S().point.x, x + 2.0f);
  EXPECT_EQ(S().point.y, 212.0f);
  EXPECT_EQ(Starting("atan2"), (std::vector<std::string>{N9TestFormat("atan2 212 %g", x + 2.0f - 100.0f)}));
  EXPECT_EQ(Starting("heading"), (std::vector<std::string>{"heading 0x1234"}));
  EXPECT_EQ(N().stateMachine.requested, kNoStateRequest);
  // Both searches fail: the first result is kept and state 0 is asked for.
  calls.clear();
  // Facing +x is needed again for the same forward point, whatever the turn above left behind.
  heading = 0;
  spots = {false, false};
  Enter(1);
  EXPECT_EQ(S().point.x, x + 1.0f);
  EXPECT_EQ(S().point.y, 12.0f);
  EXPECT_EQ(N().stateMachine.requested, 0);
  EXPECT_TRUE(Starting("heading").empty());
  Call<Thiscall, uint32_t(uint32_t)>(kNpcType09SummonExitAt, state);
  EXPECT_EQ(N().ignoreHits, 0);
}

// Mode 1 stores its circle in `summonedB`, modes 2 and 3 in `summonedA`, and the other handle must
// not name it. Mode 2 adds a quarter turn: 0x100 + 0x4000 = 0x4100.
TEST_F(NpcType09SummonTest, CircleModesGoToTheirHandlesAndTwinBeamsTurnAQuarter) {
  struct Case {
    int32_t mode;
    size_t handle;
  };
  const Case cases[] = {{1, offsetof(NpcType09, summonedB)}, {2, offsetof(NpcType09, summonedA)},
                        {3, offsetof(NpcType09, summonedA)}};
  for (const Case& k : cases) {
    // Modes 2 and 3 share a handle, so both are emptied before each case; a circle left from mode
    // 2 would let mode 3 pass unchecked.
    for (size_t h : {offsetof(NpcType09, summonedA), offsetof(NpcType09, summonedB)}) {
      Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, npc + uint32_t(h), 0);
    }
    calls.clear();
    heading = 0x100;
    spots = {true};
    Enter(k.mode);
    // `Enter` adds two markers, so the spawn marker is the last but one: in the first case they
    // are 1 and 2 and marker 1 fires, in the next 3 and 4 and marker 3 fires.
    fired = {markers - 1};
    Update();
    EXPECT_EQ(Circle().mode, k.mode);
    const uint32_t other = npc + uint32_t(k.handle == offsetof(NpcType09, summonedA) ? offsetof(NpcType09, summonedB)
                                                                                      : offsetof(NpcType09, summonedA));
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xCE880, npc + uint32_t(k.handle))), circle) << k.mode;
    EXPECT_NE((Call<Cdecl, uint32_t(uint32_t)>(0xCE880, other)), circle) << k.mode;
    EXPECT_TRUE(Starting("goal").empty());
    // The turn towards the point keeps the heading here; twin beams then turn a quarter.
    std::vector<std::string> turns = {"heading 0x100"};
    if (k.mode == 2) turns.push_back("heading 0x4100");
    EXPECT_EQ(Starting("heading"), turns) << k.mode;
    // The end of a mode other than 0 asks for state 0.
    state::GameTick = S().endTick;
    Update();
    EXPECT_EQ(N().stateMachine.requested, 0);
    N().stateMachine.requested = kNoStateRequest;
    state::GameTick = 1000;
  }
}

// A null from the hook is accepted: the spawn is tried once, and neither a goal nor a move of the
// circle follows.
TEST_F(NpcType09SummonTest, NoSpawnHookMeansNoCircle) {
  hookMakes = false;
  Enter(0);
  fired = {1};
  Update();
  EXPECT_EQ(Starting("hook").size(), 1u);
  EXPECT_TRUE(Starting("goal").empty());
  EXPECT_TRUE(Starting("circle to").empty());
}

// The push compares strictly: half a unit inside the far distance is pushed, exactly on it is not.
// It runs before, during and after the spawn update, and its direction is the hero's offset from
// the point, not normalised.
TEST_F(NpcType09SummonTest, HeroesNearThePointArePushedInEveryUpdate) {
  Enter(0);  // the point is the arena's, (0, 0, 0)
  const float far = kN9FarDistance();
  Game(heroes[0]).position = {far - 0.5f, 0.0f, 7.0f};
  Game(heroes[1]).position = {0.0f, far, 0.0f};  // exactly at the far distance: not pushed
  for (int u = 0; u < 3; ++u) {
    if (u == 1) fired = {1};
    calls.clear();
    Update();
    EXPECT_EQ(Starting("push hero"),
              (std::vector<std::string>{N9TestFormat("push hero 0 %g 0 %g", far - 0.5f, kN9PushStrength())}))
        << u;
  }
  // Hero 0 is still in range here, so the lack of pushes comes from its slot being inactive.
  active[0] = false;
  calls.clear();
  Update();
  EXPECT_TRUE(Starting("push hero").empty());
}

// With the markers reading as fired, the chain has to stop by itself: `Enter` adds 1 and 2, the
// first two marks add 3 and 4, the third adds none. Five updates leave room for a fourth mark,
// which must not come.
TEST_F(NpcType09SummonTest, AtMostThreeMarksAlongTheFacingAndTheyAreDrawn) {
  PlantF32(0x1B3D70, 1.0f);  // the identity's one
  PlantF32(0x1B4944, 2.0f);  // the 2.0 of random directions, the dust's scale
  Enter(3);
  fired = {1, 2, 3, 4, 5, 6};
  // The owner's world matrix: identity at (100, 0, 4); the marks' scale is applied on top.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A2E5, [this](uint32_t out, uint32_t o, int32_t node) {
    EXPECT_EQ(o, npc);
    EXPECT_EQ(node, 16);
    // Three rows of axes, then the translation, so x is element 9 at byte offset 36, where the
    // draw fake below reads it.
    const float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, 4};
    for (uint32_t k = 0; k < 12; ++k) memory::StoreF32(out + 4 * k, m[k]);
    return out;
  });
  for (int u = 0; u < 5; ++u) Update();
  EXPECT_EQ(S().markCount, 3);
  EXPECT_EQ(S().markerB, 0u);
  EXPECT_EQ(Starting("marker"),
            (std::vector<std::string>{N9TestFormat("marker summon %g", kN9SpawnTime()),
                                      N9TestFormat("marker summon %g", kN9FirstMarkTime()),
                                      N9TestFormat("marker summon %g", kN9MarkTime1()),
                                      N9TestFormat("marker summon %g", kN9MarkTime2())}));
  const float step = kN9MarkStep();
  EXPECT_EQ(S().marks[0].x, 100.0f);
  EXPECT_EQ(S().marks[0].z, 4.0f);
  EXPECT_EQ(S().marks[1].x, 100.0f + step);
  EXPECT_EQ(S().marks[2].x, 100.0f + 2 * step);
  EXPECT_EQ(S().marks[2].z, 4.0f);
  EXPECT_EQ(S().markMatrix[0], kN9MarkScale());
  calls.clear();
  Update();
  // Fifteen puffs for three marks in one update: the dust goes on after the last mark has been
  // placed.
  EXPECT_EQ(Starting("dust").size(), 15u);
  // Dust stays across the facing (+x): every puff at a mark's x.
  for (const std::string& d : Starting("dust")) {
    const bool atMark = d.find(N9TestFormat(" %.2f ", 100.0)) != std::string::npos ||
                        d.find(N9TestFormat(" %.2f ", 100.0 + step)) != std::string::npos ||
                        d.find(N9TestFormat(" %.2f ", 100.0 + 2 * step)) != std::string::npos;
    EXPECT_TRUE(atMark) << d;
  }
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [this](uint32_t a, uint32_t b, float x, float, float, uint32_t mode, uint32_t m, uint32_t pose,
                      uint32_t lo, uint32_t hi) {
        EXPECT_EQ(m, state + offsetof(NpcType09SummonState, markMatrix));
        EXPECT_EQ(memory::LoadF32(m + 36), x);
        Log(N9TestFormat("draw 0x%X 0x%X %g %u %u 0x%X 0x%X", a, b, x, mode, pose, lo, hi));
        return 0u;
      });
  // Both model words must arrive in one draw call per mark, with the state's single matrix moved
  // to that mark before the call.
  S().markModelA = 0xAA;
  S().markModelB = 0xBB;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpcType09SummonDrawAt, state);
  EXPECT_EQ(Starting("draw 0xAA"), (std::vector<std::string>{
                                      N9TestFormat("draw 0xAA 0xBB %g 1 0 0xFFFFFFFF 0xFFFFFFFF", 100.0f),
                                      N9TestFormat("draw 0xAA 0xBB %g 1 0 0xFFFFFFFF 0xFFFFFFFF", 100.0f + step),
                                      N9TestFormat("draw 0xAA 0xBB %g 1 0 0xFFFFFFFF 0xFFFFFFFF", 100.0f + 2 * step)}));
  // A new stay counts its marks afresh.
  Enter(3);
  EXPECT_EQ(S().markCount, 0);
}

// The duration falls by one per update, and the spawn comes when an update starts with fewer than
// 60 left: 61, 60, then 59 in the third. The request for state 0 comes at the 61st.
TEST_F(NpcType09SummonTest, HiddenStateSpawnsItsEffectOnceAndEndsWhenTheDurationRunsOut) {
  memory::Ref<NpcType09HiddenState>(hidden).duration = 61;
  // Planted as 1 to see `Enter` clear it; it is planted again before `Exit` to see that `Exit`
  // leaves it alone.
  N().holdDecisions = 1;
  Call<Thiscall, void(uint32_t)>(kNpcType09HiddenEnterAt, hidden);
  EXPECT_EQ(N().hidden, 1);
  EXPECT_EQ(N().ignoreHits, 1);
  EXPECT_EQ(N().holdDecisions, 0);
  EXPECT_EQ(Game(npc).stateMaskLow & 0x200u, 0x200u);
  EXPECT_EQ(Game(npc).stateMaskHigh & 0x20u, 0x20u);
  EXPECT_EQ(Starting("goal"), (std::vector<std::string>{"goal 0x0"}));
  // Only the low 16 bits become the heading, 0xABCD, and the circle is given a quarter turn more,
  // 0xABCD + 0x4000 = 0xEBCD.
  Fake<Cdecl, uint32_t()>(0xE7AED, [] { return 0x7777ABCDu; });
  // The pattern shows which circle fields the state writes: mode, count and countdown change,
  // while `loopSoundPending` must still read 0x5A at the end.
  memory::FillGuest(circle + offsetof(SummonCircle, mode), 0x5A, 24);
  int spawnedAt = 0;
  for (int u = 1; u <= 61; ++u) {
    calls.clear();
    Call<Thiscall, void(uint32_t)>(kNpcType09HiddenUpdateAt, hidden);
    if (!Starting("hook").empty()) {
      EXPECT_EQ(spawnedAt, 0);
      spawnedAt = u;
      EXPECT_EQ(Starting("hook"), (std::vector<std::string>{N9TestFormat("hook 0x%X 100 0 0 0x%X 0", kN9TestCircleName,
                                                                         0xABCDu + 0x4000u)}));
      EXPECT_EQ(Starting("heading"), (std::vector<std::string>{"heading 0xABCD"}));
      EXPECT_EQ(Starting("moveto"), (std::vector<std::string>{"moveto 100 0 0"}));
    }
    EXPECT_EQ(N().stateMachine.requested, u < 61 ? kNoStateRequest : 0) << u;
  }
  // 61 frames: 59 left after the second update.
  EXPECT_EQ(spawnedAt, 3);
  EXPECT_EQ(Circle().mode, 0);
  EXPECT_EQ(Circle().spawnCount, 0);
  EXPECT_EQ(Circle().countdown, 120);
  EXPECT_EQ(Circle().phaseSummon, 0);
  EXPECT_EQ(memory::Load8(circle + offsetof(SummonCircle, loopSoundPending)), 0x5A);
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t e, float v) {
    EXPECT_EQ(e, npc);
    Log(N9TestFormat("sound %s %g", ItemName(item).c_str(), v));
    return 3;
  });
  N().holdDecisions = 1;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpcType09HiddenExitAt, hidden);
  EXPECT_EQ(Starting("sound"), (std::vector<std::string>{"sound npc09_reappear 1"}));
  EXPECT_EQ(N().hidden, 0);
  EXPECT_EQ(N().ignoreHits, 0);
  EXPECT_EQ(N().holdDecisions, 1);
  EXPECT_EQ(Game(npc).stateMaskLow & 0x200u, 0u);
  EXPECT_EQ(Game(npc).stateMaskHigh & 0x20u, 0u);
}

// All four durations are below 60, so the spawn falls in the first update. 0 and 1 also run out
// there; 2 and 59 do not. One spawn in each stay also shows that `Enter` arms the spawn again.
TEST_F(NpcType09SummonTest, ShortStaysSpawnAndEndInTheirFirstUpdate) {
  Fake<Cdecl, uint32_t()>(0xE7AED, [] { return 5u; });
  for (int32_t duration : {0, 1, 2, 59}) {
    calls.clear();
    N().stateMachine.requested = kNoStateRequest;
    memory::Ref<NpcType09HiddenState>(hidden).duration = duration;
    Call<Thiscall, void(uint32_t)>(kNpcType09HiddenEnterAt, hidden);
    Call<Thiscall, void(uint32_t)>(kNpcType09HiddenUpdateAt, hidden);
    EXPECT_EQ(Starting("hook").size(), 1u) << duration;
    EXPECT_EQ(N().stateMachine.requested, duration <= 1 ? 0 : kNoStateRequest) << duration;
  }
  // Without a circle from the hook, nothing is written.
  hookMakes = false;
  // The countdown does not depend on a circle: 10 still becomes 9.
  memory::Ref<NpcType09HiddenState>(hidden).duration = 10;
  Call<Thiscall, void(uint32_t)>(kNpcType09HiddenEnterAt, hidden);
  Call<Thiscall, void(uint32_t)>(kNpcType09HiddenUpdateAt, hidden);
  EXPECT_EQ(memory::Ref<NpcType09HiddenState>(hidden).duration, 9);
}

}  // namespace
}  // namespace characters
