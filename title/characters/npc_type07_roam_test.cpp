/*
 * Exercises NpcType07's roam frame and its attack choice through their guest entry points, with
 * the routines they call replaced by fakes. A test puts the answers into fixture fields such as
 * distance, draw or clock, writes the npc's own state into guest memory, then calls Roam() or
 * Choose() and compares the return value, the state and the ordered call log. The script setters
 * only log, so the script the npc appears to run changes only when a test assigns tracker or
 * running. Table rows share one npc, so the log is cleared before each of them.
 */
#include "title/characters/npc_type07.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "title/characters/character_routines.h"
#include "title/characters/test_characters.h"

namespace characters {
namespace {

using namespace characters_testing;
using math::Vec3f;

class NpcType07RoamTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    npc = MakeObject({}, 2560);
    Game(npc).position = {10.0f, 20.0f, 1.0f};
    N7().phase = 2;
    N7().state = kN7StateRoam;
    // Frame 1 keeps the idle re-engage out of the way: it is expected at frame 2 and not at frame
    // 1.
    N7().stateFrames = 1;
    // The target must reach past byte 1880, where the attack choice test stores the alternate
    // mode.
    target = MakeObject({}, 2000);
    // Normalises the vector in place and also copies it to out. A zero vector would divide 0 by 0
    // and give NaN, so the caller has to deal with zero length before asking.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f& p = memory::Ref<Vec3f>(v);
      const float n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      p = {p.x / n, p.y / n, p.z / n};
      memory::Ref<Vec3f>(out) = p;
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x10E9EC, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return target;
    });
    LogAskedOf(0x10EB22, npc, "flag400000");
    LogAskedOf(0x10EA4F, npc, "flag10");
    LogAskedOf(0x10EFEB, npc, "clear target");
    LogAskedOf(0x10F6D6, npc, "nearest");
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F20C, [this](uint32_t, uint32_t n) {
      Log("script " + memory::ReadGuestCString(n, 32));
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F343, [this](uint32_t, uint32_t n) {
      Log("tracker " + memory::ReadGuestCString(n, 32));
    });
    // Compares against the name the test planted, which the logged tracker calls do not update.
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0x10F3C7, [this](uint32_t, uint32_t n) {
      return memory::ReadGuestCString(n, 32) == tracker;
    });
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0x10F2B0, [this](uint32_t, uint32_t n) {
      return memory::ReadGuestCString(n, 32) == running;
    });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0x10F7B8, [this](uint32_t, int32_t p, uint32_t f) {
      Log("engage " + std::to_string(p) + " " + std::to_string(f));
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float)>(0x10F9E5, [this](uint32_t, uint32_t p, float v) {
      const Vec3f q = memory::Ref<Vec3f>(p);
      char b[96];
      std::snprintf(b, sizeof b, "move (%g %g %g) %g", q.x, q.y, q.z, v);
      Log(b);
    });
    Fake<Cdecl, bool(float)>(0x10EBC7, [this](float s) {
      Log("clock " + std::to_string(s));
      return clock;
    });
    // The percentage is only logged and the answer is always chanceYes, so the odds are checked
    // through the log and the outcome is set separately.
    Fake<Cdecl, uint32_t(int32_t)>(0x131CB8, [this](int32_t n) {
      Log("chance " + std::to_string(n));
      return uint32_t(chanceYes);
    });
    Fake<Cdecl, bool(uint32_t)>(0x10ECD7, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return state8;
    });
    Fake<Cdecl, int32_t(uint32_t)>(0x10F10B, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return angle;
    });
    Fake<Cdecl, double(uint32_t)>(0x10E91B, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return distance;
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return draw;
    });
    // The beam entry only logs and leaves the state alone, so a row with a beam and no charge
    // still ends in state 3 with result 0.
    Fake<Thiscall, void(uint32_t)>(kNpcType07EnterBeamAt, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      Log("beam");
    });
  }
  NpcType07& N7() { return memory::Ref<NpcType07>(npc); }
  uint8_t Choose() { return Call<Thiscall, uint8_t(uint32_t)>(kNpcType07ChooseAttackAt, npc); }
  uint8_t Roam() { return Call<Thiscall, uint8_t(uint32_t)>(kNpcType07RoamAt, npc); }

  uint32_t npc = 0, target = 0;
  std::string tracker, running;
  bool clock = true, chanceYes = false, state8 = true;
  int32_t angle = 10, draw = 0;
  double distance = 100.0;
};

// A result of 1 goes with a new state and 0 with staying in roam, state 3. The cone is inclusive,
// 30 passes and 31 does not. At distance 15.0 the beam chance is 20, at 15.5 and 25.0 it is 50,
// and at 25.5 it is not asked. A ball field suppresses the beam even when the chance succeeds. The
// final stage's charge needs a distance under 20: 19.5 asks a second chance, 20.0 does not.
TEST_F(NpcType07RoamTest, TheAttackChoiceGoesByConeRangesAndTheDraw) {
  const struct {
    bool state8;
    int32_t angle;
    double distance;
    bool chance, field, finalStage, alternate;
    // The draw counts modulo 100 and splits into quarters: 0 to 24 shockwave (5), 25 to 49 attack
    // A (6), 50 to 74 attack B (7), 75 to 99 charge (8). So 125 acts as 25 and gives 6, and 199
    // acts as 99 and gives 8.
    int32_t draw;
    uint8_t result;
    int32_t state;
    std::vector<std::string> want;
  } cases[] = {
      {false, 0, 1.0, true, false, false, false, 0, 0, 3, {}},
      {true, 31, 1.0, true, false, false, false, 0, 0, 3, {}},
      // Beam range: 20 per cent near, 50 beyond the long range; a beam stays when nothing follows.
      {true, 30, 15.0, true, false, false, false, 0, 0, 3, {"clock 1.000000", "chance 20", "beam", "clock 1.000000"}},
      {true, 30, 15.5, false, false, false, false, 0, 0, 3, {"clock 1.000000", "chance 50", "clock 1.000000"}},
      {true, 30, 25.0, true, true, false, false, 0, 0, 3, {"clock 1.000000", "chance 50", "clock 1.000000"}},
      {true, 30, 25.5, true, false, false, false, 0, 0, 3, {"clock 1.000000"}},
      // The final stage charges within its range.
      {true, 30, 19.5, true, false, true, false, 0, 1, 8,
       {"clock 1.000000", "chance 50", "beam", "clock 1.000000", "chance 50", "flag10", "clear target", "flag400000",
        "script npc07_charge"}},
      {true, 30, 20.0, true, false, true, false, 0, 0, 3,
       {"clock 1.000000", "chance 50", "beam", "clock 1.000000"}},
      // Melee: the draw picks the attack; the alternate mode refuses the shockwave and attack B.
      {true, 30, 5.0, false, false, false, false, 24, 1, 5, {}},
      {true, 30, 5.0, false, false, false, true, 24, 0, 3, {}},
      {true, 30, 5.0, false, false, false, true, 125, 1, 6, {}},
      {true, 30, 5.0, false, false, false, false, 49, 1, 6, {}},
      {true, 30, 5.0, false, false, false, false, 50, 1, 7, {}},
      {true, 30, 5.0, false, false, false, true, 74, 0, 3, {}},
      {true, 30, 5.0, false, false, false, false, 75, 1, 8, {}},
      {true, 30, 5.0, false, false, false, true, 199, 1, 8, {}},
  };
  for (const auto& k : cases) {
    calls.clear();
    N7().state = kN7StateRoam;
    state8 = k.state8;
    angle = k.angle;
    distance = k.distance;
    chanceYes = k.chance;
    // Any nonzero value marks a field as present here; no object is created behind it.
    N7().ballField = k.field ? 0x4321u : 0u;
    N7().finalStage = k.finalStage;
    memory::Store8(target + 1880, k.alternate);
    draw = k.draw;
    const std::string at = std::to_string(k.distance) + " " + std::to_string(k.draw);
    EXPECT_EQ(Choose(), k.result) << at;
    EXPECT_EQ(N7().state, k.state) << at;
    // Rows at 5.0 or nearer leave want empty and are judged by result and state alone.
    if (k.distance > 5.0) {
      EXPECT_EQ(calls, k.want) << at;
    }
  }
}

// nearAnchor gives the ring hysteresis: the npc enters below 11 and, once in, stays until 13. Thus
// 11.0 does not enter, while 12.9 does not leave. Inside, a distance up to 6 takes the near script
// and anything beyond it the far one.
TEST_F(NpcType07RoamTest, InsideTheRingItWalksToTheFieldUnderARingScript) {
  const uint32_t field = MakeObject({});
  N7().ballField = field;
  const struct {
    float dx;
    uint8_t near, nearAfter;
    const char* tracker;
    bool inside;
    const char* script;
  } cases[] = {
      {10.9f, 0, 1, "", true, "npc07_ring_far"},   {11.0f, 0, 0, "", false, nullptr},
      {12.9f, 1, 1, "", true, "npc07_ring_far"},   {13.0f, 1, 0, "", false, nullptr},
      {6.0f, 0, 1, "", true, "npc07_ring_near"},   {6.1f, 0, 1, "npc07_ring_far", true, nullptr},
  };
  for (const auto& k : cases) {
    calls.clear();
    N7().nearAnchor = k.near;
    tracker = k.tracker;
    state8 = false;
    clock = false;
    // The field differs from the npc by 6 in z, yet 10.9 still counts as inside 11, so the ring is
    // measured in x and y only.
    Game(field).position = {10.0f - k.dx, 20.0f, 7.0f};
    EXPECT_EQ(Roam(), 0) << k.dx;
    EXPECT_EQ(N7().nearAnchor, k.nearAfter) << k.dx;
    if (!k.inside) {
      EXPECT_EQ(calls, std::vector<std::string>{"nearest"}) << k.dx;
      continue;
    }
    std::vector<std::string> want;
    // A ring script that is already the tracker is not set again, so the 6.1 row expects only the
    // move.
    if (k.script) want = {"flag400000", std::string("tracker ") + k.script};
    char move[64];
    // The goal lies 3 from the npc towards the field, not at the field: x goes from 10 to 7 in
    // every inside row, and z stays the npc's 1.
    std::snprintf(move, sizeof move, "move (%g 20 1) 0.5", 10.0 - 3.0);
    want.push_back(move);
    EXPECT_EQ(calls, want) << k.dx;
  }
  // Standing on the field the step goes along +x.
  calls.clear();
  N7().nearAnchor = 0;
  // The x and y offset is zero, so there is no direction to normalise; the expected goal is 10 + 3
  // = 13.
  Game(field).position = {10.0f, 20.0f, 0.0f};
  Roam();
  EXPECT_EQ(calls.back(), "move (13 20 1) 0.5");
  // With the shield up the field's ring does not hold it.
  calls.clear();
  N7().shieldUp = 1;
  // With no tracker there is no ring script to leave, which would add calls of its own.
  tracker = "";
  Roam();
  EXPECT_EQ(calls, std::vector<std::string>{"nearest"});
}

// Once outside, a ring script is swapped for npc07_engage if a field exists and for npc07_roam if
// not, followed by a new engage call. Any other tracker is left alone, as the npc07_engage rows
// show.
TEST_F(NpcType07RoamTest, LeavingARingScriptReturnsToTheEngageOrRoamScript) {
  const uint32_t field = MakeObject({});
  Game(field).position = {100.0f, 20.0f, 0.0f};
  state8 = false;
  clock = false;
  for (const bool withField : {true, false}) {
    for (const char* t : {"npc07_ring_far", "npc07_ring_near", "npc07_engage"}) {
      calls.clear();
      N7().ballField = withField ? field : 0;
      tracker = t;
      Roam();
      std::vector<std::string> want;
      if (std::string(t) != "npc07_engage")
        want = {"flag400000", withField ? "tracker npc07_engage" : "tracker npc07_roam", "engage 3 0"};
      want.push_back("nearest");
      EXPECT_EQ(calls, want) << withField << t;
    }
  }
  // An idle script after the first frame re-engages first.
  calls.clear();
  tracker = "";
  running = "npc07_idle";
  N7().stateFrames = 2;
  Roam();
  EXPECT_EQ(calls, (std::vector<std::string>{"flag400000", "engage 3 0", "nearest"}));
  calls.clear();
  N7().stateFrames = 1;
  Roam();
  EXPECT_EQ(calls, std::vector<std::string>{"nearest"});
}

// The chance is a time share plus a nearness share. Time gives one point per 12 frames, rounded
// down and capped at 50: 599 gives 49, 600 and 5000 give 50, 11 gives 0. Nearness gives 37 at dx
// 0, 20 at dx 8 and nothing at 16 or 40.
TEST_F(NpcType07RoamTest, TheRepositionChanceGrowsWithTimeAndNearnessToTheBall) {
  const uint32_t ball = MakeObject({}, 400);
  N7().ball = ball;
  state8 = false;
  const struct {
    int32_t frames;
    float dx;
    uint8_t pickedUp;
    int32_t chance;  // -1: not asked
  } cases[] = {
      {599, 8.0f, 0, 49 + 20}, {600, 8.0f, 0, 70}, {5000, 8.0f, 0, 70}, {11, 8.0f, 0, 20}, {12, 8.0f, 0, 21},
      {600, 16.0f, 0, 50},     {600, 40.0f, 0, 50}, {600, 0.0f, 0, 50 + 37}, {600, 8.0f, 1, -1},
  };
  for (const auto& k : cases) {
    calls.clear();
    N7().stateFrames = k.frames;
    memory::Store8(ball + 336, k.pickedUp);
    // The ball is also 8 away in z, so dx 0 is not zero distance.
    Game(ball).position = {10.0f + k.dx, 20.0f, 9.0f};
    // chanceYes is still false, so the npc stays in roam and the next row can use it.
    EXPECT_EQ(Roam(), 0);
    const std::string want = "chance " + std::to_string(k.chance);
    EXPECT_EQ(std::find(calls.begin(), calls.end(), want) != calls.end(), k.chance >= 0) << k.frames << " " << k.dx;
  }
  // A hit enters the reposition state.
  chanceYes = true;
  Game(ball).position = {18.0f, 20.0f, 9.0f};
  // The last row left the ball picked up, which would keep the question from being asked.
  memory::Store8(ball + 336, 0);
  N7().stateFrames = 600;
  calls.clear();
  EXPECT_EQ(Roam(), 1);
  EXPECT_EQ(N7().state, kN7StateReposition);
  EXPECT_EQ(calls.back(), "tracker npc07_reposition");
  // Off the interval nothing is asked.
  clock = false;
  N7().state = kN7StateRoam;
  calls.clear();
  EXPECT_EQ(Roam(), 0);
  // The interval of 2 is asked after the nearest call, and a refusal ends the frame before any
  // chance is drawn.
  EXPECT_EQ(calls, (std::vector<std::string>{"nearest", "clock 2.000000"}));
}

// A draw of 30 falls in the second quarter, so attack A is chosen. The clock refuses throughout,
// which shows that the close attacks do not wait for it.
TEST_F(NpcType07RoamTest, AnAttackChosenEndsTheRoam) {
  distance = 4.0;
  draw = 30;
  clock = false;
  EXPECT_EQ(Roam(), 1);
  EXPECT_EQ(N7().state, kN7StateAttackA);
}

}  // namespace
}  // namespace characters
