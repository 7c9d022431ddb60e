/*
 * Drives the two state handlers and the drain beam by guest address, against a rig whose engine
 * calls are replaced by fakes that append text lines to a shared call log. A test sets the
 * character's fields, runs single updates and then checks the resulting state and the log. Float
 * constants are planted in guest memory first, because the handlers read their ranges, reaches and
 * sizes from there. The second fixture builds on the first but lets the real beam routine run,
 * with fakes for the vitals, damage, push and vector helpers beneath it.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "title/characters/npc_type05.h"
#include "title/characters/test_characters.h"
#include "title/state/frame.h"

namespace characters {
namespace {

using characters_testing::CharacterRigTest;
using guest::Cdecl;
using guest::Thiscall;

// An NpcType05 with the nearer hero 50 away (drain cut-off 120); the drain beam, scripts,
// sounds, blasts and the generator are faked and logged.
class NpcType05RangedTest : public CharacterRigTest {
 protected:
  void SetUp() override {
    CharacterRigTest::SetUp();
    npc = Alloc(1392);
    const uint32_t rigTable = memory::Load32(self);
    // The rig's 48 virtual slots are copied into the character's own table, so virtual calls on it
    // reach the rig's handlers.
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(kNpcType05Vtable + 4 * i, memory::Load32(rigTable + 4 * i));
    memory::Store32(npc, kNpcType05Vtable);
    memory::Ref<core::GameObject>(npc).position = {0.0f, 0.0f, 0.0f};
    N().drainSound = -1;
    N().home = {0.0f, 0.0f, 0.0f};
    // 30 and 40 are the legs of a right triangle with hypotenuse 50, which is below the cut-off of
    // 120. The other hero is over 1200 away and never the nearer one.
    PlaceHero(0, 30.0f, 40.0f);
    PlaceHero(1, 900.0f, 900.0f);
    PlantF32(0x1B5930, 120.0f);
    Fake<Cdecl, bool(uint32_t, int32_t, uint32_t, float, uint8_t)>(
        0x33C25, [this](uint32_t o, int32_t w, uint32_t p, float size, uint8_t flag) {
          EXPECT_EQ(o, npc);
          EXPECT_EQ(w, 0);
          EXPECT_EQ(flag, 1);
          const math::Vec3f q = memory::Ref<math::Vec3f>(p);
          // Coordinates and size are truncated to whole numbers, so the planted values should be
          // whole for the log to be exact.
          Log("blast " + std::to_string(int(q.x)) + " " + std::to_string(int(q.y)) + " " + std::to_string(int(size)));
          return true;
        });
    // A fixed direction along y replaces the random one, which makes the scatter of later blasts
    // in a row predictable.
    Fake<Cdecl, uint32_t(uint32_t)>(0x11B14E, [](uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {0.0f, 1.0f, 0.0f};
      return out;
    });
    PlantF32(0x1B49E8, 150.0f);
    PlantF32(0x1B3E48, 5.0f);
    PlantF32(0x1B58D8, 2.0f);
    PlantU32(0x1E6764, 0x1C9200);
    PlantU32(0x1E6768, 0x1C9204);
    PlantU32(0x1E676C, 0x1C9208);
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return draw;
    });
    // Read during SetUp, so a derived fixture has to clear the flag before then, in its
    // constructor.
    if (fakeBeam) {
      Fake<Thiscall, void(uint32_t)>(0x11BFFE, [this](uint32_t o) {
        EXPECT_EQ(o, npc);
        Log("beam");
      });
    }
    // The added offset shows that the sound was played with the looked-up item and not with the
    // raw word: 0x1C9204 is logged as 0x101c9204.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) {
      return item + 0x10000000u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t, float) {
      char b[32];
      std::snprintf(b, sizeof b, "sound 0x%x", item);
      Log(b);
      return 44;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
    // The ring objects' spawn: the name at 0x1C8D1C at the queried point, the object's draw, 0.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
        0x59653, [this](uint32_t name, float x, float y, float z, int32_t heading, uint32_t last) {
          EXPECT_EQ(name, 0x1C8D1Cu);
          EXPECT_EQ(x, queried.x);
          EXPECT_EQ(y, queried.y);
          EXPECT_EQ(z, queried.z);
          EXPECT_EQ(heading, draw);
          EXPECT_EQ(last, 0u);
          Log("hook");
          return 0u;
        });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      Log("new " + std::to_string(size));
      return 0u;
    });
    // Scripts log their entry address.
    LogStartedScripts(npc, characters_testing::LowerHexScriptLine);
  }
  NpcType05& N() { return memory::Ref<NpcType05>(npc); }
  bool Called(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }
  // rfind with position 0 matches only at the start of a line, so this counts by prefix: "beam" or
  // "damage" finds lines whatever arguments follow.
  long Count(const std::string& p) const {
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& s) { return s.rfind(p, 0) == 0; });
  }
  // One update of state 9 as the update step runs it: the frame count first.
  void Step(uint32_t handler) {
    // The handlers compare the count but do not advance it, so a count of 0 makes the first call
    // see frame 1.
    N().stateFrames += 1;
    Call<Thiscall, void(uint32_t)>(handler, npc);
  }

  uint32_t npc = 0;
  int32_t draw = 0;
  math::Vec3f queried{};  // the point the last segment query answered
  bool fakeBeam = true;
};

// With the limit at 900 and seizing left unset, the 37th update starts the script, drains once and
// leaves at once. The drain still happens because the exit tests come after it.
TEST_F(NpcType05RangedTest, SeizeLimitWithoutASeizeEndsTheDrainRightAfterFrameThirtySix) {
  N().state = 5;
  N().drainLimit = 900;
  N().drainSound = 12;
  for (int i = 0; i < 36; ++i) Step(0x11C4F1);
  EXPECT_EQ(N().state, 5);
  EXPECT_EQ(Count("beam"), 0);
  Step(0x11C4F1);
  EXPECT_EQ(Count("beam"), 1);
  EXPECT_TRUE(Called("script 0x1c8d40"));
  EXPECT_TRUE(Called("stop 12"));
  EXPECT_TRUE(Called("sound 0x101c9204"));
  EXPECT_EQ(N().state, 4);
  EXPECT_EQ(N().drainSound, 12);
}

TEST_F(NpcType05RangedTest, DrainHoldsUntilItsLimitOrTheHeroWalksAway) {
  N().state = 5;
  N().drainLimit = 300;
  // The first step sees frame 300, which is not above the limit; the second sees 301 and leaves.
  N().stateFrames = 299;
  Step(0x11C4F1);
  EXPECT_EQ(N().state, 5);
  Step(0x11C4F1);
  EXPECT_EQ(N().state, 4);
  // With drainSound at -1 there is no handle to stop, so the stop call must be skipped.
  EXPECT_FALSE(Called("stop -1"));
  N().state = 5;
  N().stateFrames = 100;
  N().drainLimit = 900;
  // With a limit of 900 the drain survives only because seizing is set, which leaves distance as
  // the sole way out at these low frame counts.
  N().seizing = 1;
  Step(0x11C4F1);
  EXPECT_EQ(N().state, 5);
  // 130 is beyond the planted cut-off of 120, so the next update ends the drain well before its
  // limit.
  PlaceHero(0, 130.0f, 0.0f);
  Step(0x11C4F1);
  EXPECT_EQ(N().state, 4);
}

TEST_F(NpcType05RangedTest, UnaimedBlastFallsBackToStateFourAfterNinetyOneFrames) {
  N().state = 8;
  // A held hero blocks aiming whatever the facing angle, so the state can only wait. Frame 90 is
  // still allowed and 91 is the first above the bound.
  N().heldHero = heroes[0];
  for (int i = 0; i < 90; ++i) Step(0x11D108);
  EXPECT_EQ(N().state, 8);
  Step(0x11D108);
  EXPECT_EQ(N().state, 4);
  EXPECT_EQ(Count("script"), 0);
}

TEST_F(NpcType05RangedTest, BlastLineTable) {
  N().state = 8;
  // A direction set beforehand skips the aiming stage, so the count is not restarted and the rows
  // fire on updates 30 to 59.
  N().blastDirection = {1.0f, 0.0f, 0.0f};
  const float reach[] = {10, 20, 30, 40, 50};
  const uint32_t reachAt[] = {0x1B4A58, 0x1B58D8, 0x1B4A70, 0x1B5904, 0x1B589C};
  for (int i = 0; i < 5; ++i) PlantF32(reachAt[i], reach[i]);
  const uint32_t sizes[] = {0x1C8E4C, 0x1C8E48, 0x1C8E44, 0x1C8E40, 0x1C8E3C, 0x1C8E38, 0x1C8E34, 0x1C8E30, 0x1BA3A8};
  // The nine sizes become 101 to 109 in table order, so each logged size tells which word was
  // read.
  for (int i = 0; i < 9; ++i) PlantF32(sizes[i], float(101 + i));
  PlantF32(0x1B4994, 3.0f);
  // The 59th update fires the last row and the 60th switches to state 2. In that last row the y
  // values 0, 3 and 6 show each blast moving 3 on from the one before, not from the row's first
  // point.
  for (int i = 0; i < 60; ++i) Step(0x11D108);
  std::vector<std::string> blasts;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(blasts),
               [](const std::string& s) { return s.rfind("blast", 0) == 0; });
  EXPECT_EQ(blasts, (std::vector<std::string>{"blast 10 0 101", "blast 20 0 102", "blast 30 0 103", "blast 30 3 104",
                                             "blast 40 0 105", "blast 40 3 106", "blast 50 0 107", "blast 50 3 108",
                                             "blast 50 6 109"}));
  EXPECT_EQ(N().state, 2);
}


// The beam's hits: hero 0 is 50 away straight ahead; the ring and sparks are faked away.
class NpcType05DrainBeamTest : public NpcType05RangedTest {
 protected:
  // Set here because the base SetUp decides whether to install the beam fake; changing it after
  // that call would be too late.
  NpcType05DrainBeamTest() { fakeBeam = false; }
  void SetUp() override {
    NpcType05RangedTest::SetUp();
    PlantF32(0x1B4A74, 100.0f);
    PlantF32(0x1B4A6C, 10.0f);
    PlantF32(0x1B478C, 4.0f);
    PlantF32(0x1B4FF8, 25.0f);
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571,
                                                           [](uint32_t def, uint32_t p, uint32_t v, float last) {
                                                             EXPECT_NE(def, 0u);
                                                             EXPECT_NE(p, 0u);
                                                             EXPECT_NE(v, 0u);
                                                             EXPECT_EQ(last, 0.0f);
                                                           });
    Fake<Cdecl, float()>(0xA39A7, [] { return 0.5f; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, npc);
      memory::Ref<math::Vec3f>(out) = {0.25f, -0.5f, 0.125f};
      return out;
    });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint8_t, uint8_t)>(
        0x33D0F, [this](uint32_t t, uint32_t d, uint32_t push, uint32_t, uint8_t, uint8_t flag) {
          const math::Vec3f p = memory::Ref<math::Vec3f>(push);
          char b[64];
          std::snprintf(b, sizeof b, "push 0x%x %u %.1f %.1f %u", t, d, p.x, p.y, flag);
          Log(b);
          return true;
        });
    // Equal bounds make the damage amount fixed. The three trailing pointers are or-ed together so
    // that one check proves all of them zero.
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                        uint32_t resultOut, uint32_t impulse) {
          EXPECT_EQ(a, npc);
          EXPECT_EQ(hi, lo);
          EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
          char b[64];
          std::snprintf(b, sizeof b, "damage 0x%x %d 0x%x", t, int(lo), kind);
          Log(b);
        });
    // The vitals object answers current health in slot 9 and the maximum of 1000 in slot 7, and
    // takes new health in slot 10.
    const uint32_t vitals = MakeObject({});
    SetSlot(vitals, 9, Stub<Thiscall, float(uint32_t)>([this, vitals](uint32_t self) {
              EXPECT_EQ(self, vitals);
              return health;
            }));
    SetSlot(vitals, 7, Stub<Thiscall, float(uint32_t)>([vitals](uint32_t self) {
              EXPECT_EQ(self, vitals);
              return 1000.0f;
            }));
    SetSlot(vitals, 10, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t, float v) {
      Log("heal " + std::to_string(int(v)));
      // Writing the value back lets the next heal build on it, so health accumulates over the
      // ticks.
      health = v;
    }));
    SetSlot(npc, 40, Returns(vitals));
    SetSlot(npc, 7, Stub<Thiscall, float(uint32_t)>([this](uint32_t self) {
              EXPECT_EQ(self, npc);
              return 2.0f;
            }));
    PlaceHero(0, 50.0f, 0.0f);  // straight ahead
    heading = 0;
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    // Normalises the source vector in place as well as writing the result. The input must not have
    // zero length.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& a = memory::Ref<math::Vec3f>(v);
      const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
      a = {a.x / n, a.y / n, a.z / n};
      memory::Ref<math::Vec3f>(out) = a;
      return out;
    });
    // These helpers hand back one of their pointers without computing anything, so no result here
    // may depend on their output.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [](uint32_t, uint32_t out) { return out; });
    Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [](uint32_t m) { return m; });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [](uint32_t m, int32_t, int32_t) { return m; });
    Fake<Cdecl, uint32_t(uint32_t)>(0x38CF2, [](uint32_t m) { return m; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [](uint32_t out, uint32_t, uint32_t) { return out; });
  }
  void Beam() { Call<Thiscall, void(uint32_t)>(0x11BFFE, npc); }
  float health = 900.0f;
};

// Of the ticks 1 to 45 only 15, 30 and 45 hurt, giving three hits, all on the near hero. Each adds
// 25 to health: 900, 925, 950, 975.
TEST_F(NpcType05DrainBeamTest, HurtsEachHeroOncePerFifteenTicksAndHealsBelowTheMaximum) {
  int hurts = 0;
  for (int32_t tick = 1; tick <= 45; ++tick) {
    state::GameTick = tick;
    // Clearing the log per tick makes the count cover one beam call, so the sum does not count
    // earlier hits again.
    calls.clear();
    Beam();
    hurts += int(Count("damage"));
    if (tick == 15) {
      char push[64];
      std::snprintf(push, sizeof push, "push 0x%x 15 4.0 0.0 0", heroes[0]);
      EXPECT_TRUE(Called(push)) << ::testing::PrintToString(calls);  // (50, 0) normalised, times 4
      EXPECT_TRUE(Called("heal 925"));
    }
  }
  EXPECT_EQ(hurts, 3);
  EXPECT_FLOAT_EQ(health, 975.0f);
  // 975 + 25 is not below the maximum: no heal.
  state::GameTick = 60;
  calls.clear();
  Beam();
  // The hit still lands on tick 60 although the heal is withheld, so the two are independent.
  EXPECT_EQ(Count("damage"), 1);
  EXPECT_EQ(Count("heal"), 0);
  EXPECT_EQ(memory::Load8(0x1DEFF8), 1);
}

TEST_F(NpcType05DrainBeamTest, HeldHeroIsHurtButNotPushed) {
  N().heldHero = heroes[0];
  // 30 is a multiple of 15, so this single call is one that hurts.
  state::GameTick = 30;
  Beam();
  EXPECT_EQ(Count("push"), 0);
  EXPECT_EQ(Count("damage"), 1);
}

}  // namespace
}  // namespace characters
