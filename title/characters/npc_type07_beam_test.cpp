/*
 * Runs NpcType07's beam through its guest entries against faked game routines, then checks the
 * object's fields and a log of the calls made. SetUp builds the NPC, its target and two distant
 * heroes in guest memory and makes randomness, the interval and the target predictable. Between
 * the first and the last test, each one lays out a beam with OneSegment, alters a few fields,
 * calls Update for a frame and compares. The calls, lines and draws members persist across frames,
 * so loops clear or refill the ones they compare. The last test leaves OneSegment out, because
 * that helper replaces the line routine under test.
 */
#include "title/characters/npc_type07.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "title/characters/character_routines.h"
#include "title/characters/test_characters.h"

namespace characters {
namespace {

using namespace characters_testing;
using math::Vec3f;

// Vectors are compared as text, so %g's six significant digits hide tiny rounding differences. A
// negative zero still prints as -0, which the shove test relies on.
std::string N7BeamText(const Vec3f& v) {
  char b[96];
  std::snprintf(b, sizeof b, "(%g %g %g)", v.x, v.y, v.z);
  return b;
}

// Holds the guest addresses of the faked world and the switches that its fakes read while the beam
// code runs. The lambdas capture this, so a test may change a switch after SetUp and the next call
// sees it.
class NpcType07BeamTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    npc = MakeObject({}, 2560);
    Game(npc).stateMaskLow = 0x10;
    // Phase 2 is the default because phase 1 has tighter limits on length and turning; tests of
    // those limits set the phase themselves.
    N7().phase = 2;
    target = MakeObject({});
    for (uint32_t i = 0; i < 2; ++i) {
      heroes[i] = MakeObject({}, 2000);
      Game(heroes[i]).stateMaskLow = 0x10;
      Game(heroes[i]).stateMaskHigh = 0x8;
      Game(heroes[i]).position = {500.0f, 500.0f, 0.0f};  // far away unless placed
      memory::Store32(kPlayerHeroWord + kPlayerSlotStride * i, heroes[i]);
    }
    // Normalises the vector in place and also writes the result to out, so both places hold the
    // unit vector afterwards. The input must not be zero, since its length is the divisor.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f& p = memory::Ref<Vec3f>(v);
      const float n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      p = {p.x / n, p.y / n, p.z / n};
      memory::Ref<Vec3f>(out) = p;
      return out;
    });
    // Gives the horizontal side of a direction: (1, 0, 0) becomes (0, -1, 0), and (0, -1, 0)
    // becomes (-1, -0, 0). The input is copied first, so out may be the same address as v.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x3A5B8, [](uint32_t out, uint32_t v) {
      const Vec3f p = memory::Ref<Vec3f>(v);
      const float n = std::sqrt(p.x * p.x + p.y * p.y);
      memory::Ref<Vec3f>(out) = {p.y / n, -p.x / n, 0.0f};
      return out;
    });
    // Node 19 gives one hand and any other node the second, two units apart in x and z, so their
    // midpoint is (2, 2, 4).
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t node, uint32_t out) {
      EXPECT_EQ(o, npc);
      memory::Ref<Vec3f>(out) = node == 19 ? Vec3f{1.0f, 2.0f, 3.0f} : Vec3f{3.0f, 2.0f, 5.0f};
    });
    // Draws come from the front of the queue, and an empty queue yields 99. With no hero near,
    // that is high enough to give a straight segment, so tests that don't care about turns can
    // leave the queue alone.
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      Log("random");
      const int32_t r = draws.empty() ? 99 : draws.front();
      if (!draws.empty()) draws.pop_front();
      return r;
    });
    // The object's fractions in turn: 0.5, 0.25, 0.75, 0.5, ...
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      static constexpr double kFractions[3] = {0.5, 0.25, 0.75};
      // The fraction is kept as it is handed out, so Length can work out the expected size without
      // knowing how many draws came before.
      return lastFraction = kFractions[fractions++ % 3];
    });
    Fake<Cdecl, bool(float)>(0x10EBC7, [this](float s) {
      EXPECT_EQ(s, 0.25f);
      return onInterval;
    });
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float, float,
                     float, int32_t, int32_t, int32_t, uint32_t)>(
        0x60126, [this](uint32_t d, int32_t r0, int32_t g0, int32_t b0, int32_t a0, int32_t r1, int32_t g1, int32_t b1,
                        int32_t a1, float s0, float s1, float gr, int32_t l, int32_t k, int32_t t, uint32_t e) {
          EXPECT_EQ(d, 0x455E90u);
          char b[160];
          std::snprintf(b, sizeof b, "reinit %d %d %d %d %d %d %d %d %g %g %g %d %d %d %u", r0, g0, b0, a0, r1, g1, b1,
                        a1, s0, s1, gr, l, k, t, e);
          Log(b);
        });
    // The answer is the same object in each test, so a change of target is set up by storing
    // another one in beamTarget.
    Fake<Cdecl, uint32_t(uint32_t)>(0x10E9EC, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return target;
    });
    LogAskedOf(0x10EB22, npc, "flag400000");
    LogAskedOf(0x10EA4F, npc, "flag10");
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F343, [this](uint32_t, uint32_t n) {
      Log("tracker " + memory::ReadGuestCString(n, 32));
    });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0x10F7B8, [this](uint32_t o, int32_t p, uint32_t f) {
      EXPECT_EQ(o, npc);
      EXPECT_EQ(p, 3);  // the nearer hero
      EXPECT_EQ(f, 0u);
      Log("engage");
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float, float, float, float)>(
        0x6CB92, [this](uint32_t bank, uint32_t name, float x, float y, float z, float v) {
          Log("sound " + memory::ReadGuestCString(name, 32) + " " + N7BeamText({x, y, z}) + " " + std::to_string(v));
          return 1;
        });
  }
  NpcType07& N7() { return memory::Ref<NpcType07>(npc); }
  BeamSegment& Seg(int i) { return N7().beamSegments[i]; }
  // Entries lie 28 bytes apart, and a marker keeps its side in the byte at offset 4: 1 for
  // positive, 0 for negative.
  uint8_t Side(int i) { return memory::Load8(npc + offsetof(NpcType07, beamSegments) + 28 * i + 4); }
  // Touches just the active flag and the side byte. Assigning a whole entry afterwards would
  // overwrite the side, so any clearing has to come first.
  void SetMarker(int i, uint8_t positive) {
    Seg(i).active = 0;
    memory::Store8(npc + offsetof(NpcType07, beamSegments) + 28 * i + 4, positive);
  }
  // Goes through the guest address instead of the C++ method, so the binding and its calling
  // convention are exercised too. One call is one frame.
  void Update() { Call<Thiscall, void(uint32_t)>(kNpcType07UpdateBeamAt, npc); }
  // One segment along +x from the origin, about to grow.
  void OneSegment() {
    // Keeps each rail as start-end text in the order of drawing, which the drawing tests compare.
    Fake<Cdecl, void(Vec3f, Vec3f)>(0x12D7AC, [this](Vec3f a, Vec3f b) {
      lines.push_back(N7BeamText(a) + "-" + N7BeamText(b));
    });
    N7().beamSegmentCount = 1;
    Seg(0) = {1, {}, {0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}};
    // A segment gains 0.25 per frame, so 0.75 reaches 1 in the next Update. That completes the
    // newest entry, and if there is room another is appended and growth returns to 0.
    N7().beamGrowth = 0.75f;
    N7().beamFade = 0.0f;
    // Must match what the target fake returns, or the next Update would end the beam.
    N7().beamTarget = target;
    N7().state = kN7StateBeam;
  }

  uint32_t npc = 0, target = 0;
  int fractions = 0;
  // Length reads this after the update. A fraction of 0.5 gives 3 + 2 x 0.5 = 4, 0.25 gives 3.5
  // and 0.75 gives 4.5.
  double lastFraction = 0.0;
  // A straight segment's length: 3 and 2 times the fraction drawn for it.
  float Length() const { return float(3.0 + 2.0 * lastFraction); }
  uint32_t heroes[2] = {};
  std::deque<int32_t> draws;
  // Answer to the interval question; the sweep test is the one that turns it on.
  bool onInterval = false;
  std::vector<std::string> lines;
};

TEST_F(NpcType07BeamTest, TheBeamStartsBetweenTheHandsAlongTheHeading) {
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F20C, [this](uint32_t o, uint32_t n) {
    EXPECT_EQ(o, npc);
    Log("script " + memory::ReadGuestCString(n, 32));
  });
  // The loop handle lies inside the NPC at offset 2420, and entering the beam sets it to 0.
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x6CBEE, [this](uint32_t r, uint32_t e) {
    EXPECT_EQ(r, npc + 2420);
    Log("loop " + Hex(e));
  });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, float)>(
      0x6CBC6, [this](uint32_t bank, uint32_t n, uint32_t e, float v) {
        EXPECT_EQ(bank, kNpcType07SoundBank);
        Log("sound " + memory::ReadGuestCString(n, 32) + " " + Hex(e) + " " + std::to_string(v));
        return 1;
      });
  Fake<Cdecl, void(uint32_t, int32_t)>(0x10F938, [this](uint32_t o, int32_t p) {
    EXPECT_EQ(o, npc);
    Log("player " + std::to_string(p));
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, npc);
    memory::Ref<Vec3f>(out) = {0.0f, 1.0f, 0.0f};
    return out;
  });
  Fake<Cdecl, void(uint32_t, float)>(kCharacterPickPlayerTargetAt, [this](uint32_t o, float r) {
    EXPECT_EQ(N7().beamTarget, target);  // kept before the pick may switch it
    Log("pick " + std::to_string(r));
  });
  // These fields get stale values first, so the zeros expected below prove that entering the beam
  // resets them.
  N7().stateFrames = 30;
  N7().beamGrowth = 0.5f;
  N7().beamFade = 0.5f;
  N7().beamTurnBalance = 1;
  Call<Thiscall, void(uint32_t)>(kNpcType07EnterBeamAt, npc);
  // The whole log is compared, so the order counts as well as the calls: flags, script, loop,
  // sound and then the target pick.
  EXPECT_EQ(calls, (std::vector<std::string>{"flag10", "flag400000", "script npc07_beam", "loop 0",
                                             "sound npc07_beam_start " + Hex(npc) + " 1.000000", "player -1",
                                             "pick 30.000000"}));
  EXPECT_EQ(N7().state, kN7StateBeam);
  EXPECT_EQ(N7().stateFrames, 0);
  EXPECT_EQ(N7().beamSegmentCount, 1);
  EXPECT_EQ(Seg(0).active, 1);
  // The start is the midpoint of the hands (1, 2, 3) and (3, 2, 5). The first fraction is 0.5, so
  // the segment is 4 long, and along the heading (0, 1, 0) it ends at (2, 6, 4).
  EXPECT_EQ(N7BeamText(Seg(0).start), "(2 2 4)");
  EXPECT_EQ(N7BeamText(Seg(0).end), "(2 6 4)");
  EXPECT_EQ(N7().beamGrowth, 0.0f);
  EXPECT_EQ(N7().beamFade, 0.0f);
  EXPECT_EQ(N7().beamTurnBalance, 0);
  EXPECT_EQ(N7().beamTarget, target);
}

TEST_F(NpcType07BeamTest, ThePhaseOneBeamHoldsEighteenEntriesAndThenOnlyFades) {
  for (const int32_t phase : {1, 2}) {
    N7().phase = phase;
    OneSegment();
    // Seventeen entries leave one place free under phase 1's limit of eighteen, while phase 2
    // still has room beyond it.
    N7().beamSegmentCount = 17;
    for (int i = 0; i < 17; ++i) Seg(i) = {1, {}, {float(4 * i), 0.0f, 0.0f}, {float(4 * i + 4), 0.0f, 0.0f}};
    calls.clear();
    Update();
    // The last free entry of phase 1 is always a segment, drawn without a random decision.
    EXPECT_EQ(N7().beamSegmentCount, 18) << phase;
    EXPECT_EQ(Seg(17).active, 1);
    // The seventeenth entry ends at 4 x 16 + 4 = 68, and the new one has to continue from there
    // without a gap.
    EXPECT_EQ(N7BeamText(Seg(17).start), "(68 0 0)");
    EXPECT_EQ(N7BeamText(Seg(17).end), N7BeamText({68.0f + Length(), 0.0f, 0.0f}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "random"), phase == 1 ? 0 : 1) << phase;
    EXPECT_EQ(N7().beamGrowth, 0.0f);
    // Four frames of 0.25 complete the new entry. Phase 2 then appends a nineteenth and restarts
    // growth, whereas phase 1 has no room, keeps growth at 1 and takes its first fade step of
    // 0.03125 in that same frame.
    for (int f = 0; f < 4; ++f) Update();
    EXPECT_EQ(N7().beamSegmentCount, phase == 1 ? 18 : 19);
    EXPECT_EQ(N7().beamFade, phase == 1 ? 0.03125f : 0.0f);
    EXPECT_EQ(N7().beamGrowth, phase == 1 ? 1.0f : 0.0f);
  }
  // Forty entries at most in the later phases.
  N7().phase = 3;
  OneSegment();
  N7().beamSegmentCount = 40;
  for (int i = 0; i < 40; ++i) Seg(i) = {1, {}, {float(i), 0.0f, 0.0f}, {float(i + 1), 0.0f, 0.0f}};
  Update();
  // A full list gains no forty-first entry; the frame that completes growth begins the fade
  // instead.
  EXPECT_EQ(N7().beamSegmentCount, 40);
  EXPECT_EQ(N7().beamFade, 0.03125f);
}

// With a hero ahead, a draw below 20 turns negative, 20 to 39 positive, and 40 or more goes
// straight. With a hero to one side, 40 or more turns towards that side and less goes straight.
// Phase 1 also keeps the balance within -1 to 1: from -1, a draw of 19 turns positive because
// another negative turn would reach -2, and from 1 a draw of 25 goes straight.
TEST_F(NpcType07BeamTest, TurnsFollowTheDrawAndTheNearestHero) {
  enum Where { kAhead, kSide, kOther, kNobody };
  const struct {
    Where where;
    int32_t phase, balance, r;
    int want;  // -1 negative, 1 positive, 0 straight
  } cases[] = {
      {kAhead, 2, 0, 19, -1},  {kAhead, 1, -1, 19, 1}, {kAhead, 2, 0, 20, 1},  {kAhead, 2, 0, 39, 1},
      {kAhead, 2, 0, 40, 0},   {kAhead, 1, 1, 25, 0},  {kAhead, 1, 1, 5, -1},  {kSide, 2, 0, 40, 1},
      {kSide, 2, 0, 39, 0},    {kSide, 1, 1, 99, 0},   {kOther, 2, 0, 40, -1}, {kOther, 2, 0, 39, 0},
      {kOther, 1, -1, 40, 0},  {kNobody, 2, 0, 19, -1}, {kNobody, 2, 0, 45, 0},
  };
  for (const auto& k : cases) {
    OneSegment();
    N7().phase = k.phase;
    // OneSegment leaves the balance as the previous case left it, so it is set for each case.
    N7().beamTurnBalance = k.balance;
    draws = {k.r};
    lines.clear();
    calls.clear();
    // Positions persist between cases, so the hero is moved far off before the case places it; the
    // kNobody cases depend on this.
    Game(heroes[0]).position = {500.0f, 500.0f, 0.0f};
    // Side of +x is -y. The homing lift raises the hero's point by 1.
    if (k.where == kAhead) Game(heroes[0]).position = {14.0f, 0.0f, -1.0f};
    if (k.where == kSide) Game(heroes[0]).position = {4.0f, -10.0f, -1.0f};
    if (k.where == kOther) Game(heroes[0]).position = {4.0f, 10.0f, -1.0f};
    Update();
    const std::string at = std::to_string(k.where) + " r" + std::to_string(k.r) + " p" + std::to_string(k.phase);
    ASSERT_EQ(N7().beamSegmentCount, 2) << at;
    if (k.want == 0) {
      EXPECT_EQ(Seg(1).active, 1) << at;
      EXPECT_EQ(N7BeamText(Seg(1).start), "(4 0 0)") << at;
      EXPECT_EQ(N7BeamText(Seg(1).end), N7BeamText({4.0f + Length(), 0.0f, 0.0f})) << at;
      EXPECT_EQ(N7().beamTurnBalance, k.balance) << at;
    } else {
      EXPECT_EQ(Seg(1).active, 0) << at;
      EXPECT_EQ(Side(1), k.want > 0 ? 1 : 0) << at;
      // The wanted direction doubles as the change in balance: a negative turn takes 1 away and a
      // positive one adds 1.
      EXPECT_EQ(N7().beamTurnBalance, k.balance + k.want) << at;
      // The turn sound comes from the corner, which is the end of the previous segment.
      EXPECT_NE(std::find(calls.begin(), calls.end(), "sound npc07_beam_turn (4 0 0) 1.000000"), calls.end()) << at;
    }
  }
}

TEST_F(NpcType07BeamTest, AMarkerIsFollowedByASegmentSidewaysFromTheCorner) {
  for (const uint8_t positive : {1, 0}) {
    OneSegment();
    N7().beamSegmentCount = 2;
    SetMarker(1, positive);
    N7().beamGrowth = 0.5f;  // markers grow by a half
    calls.clear();
    Update();
    ASSERT_EQ(N7().beamSegmentCount, 3);
    // No draw is made after a marker, because a segment must follow it and two turns can't be
    // adjacent.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "random"), 0);
    EXPECT_EQ(Seg(2).active, 1);
    // Tip: end + (side + dir) x (rail width x 0.5); side of +x is -y, negated for the other side.
    EXPECT_EQ(N7BeamText(Seg(2).start), positive ? "(4.25 -0.25 0)" : "(4.25 0.25 0)");
    // The new segment runs along the side, not the old heading, so x stays at 4.25. A drawn length
    // of 4 would end it at y -4.25 or 4.25.
    EXPECT_EQ(N7BeamText(Seg(2).end), N7BeamText({4.25f, positive ? -0.25f - Length() : 0.25f + Length(), 0.0f}));
  }
}

TEST_F(NpcType07BeamTest, TheSweepReachesAsFarAsTheBeamHasGrownAndShovesAPlayersHero) {
  OneSegment();
  N7().beamSegmentCount = 3;
  Seg(1) = {0, {}, {}, {}};
  // Comes after the entry is cleared, since the clearing also covers the side byte.
  SetMarker(1, 1);
  Seg(2) = {1, {}, {4.0f, 0.0f, 0.0f}, {4.0f, -8.0f, 0.0f}};
  N7().beamGrowth = 0.25f;  // + 0.25 this frame: half of the newest
  onInterval = true;
  std::vector<std::string> sweeps;
  // One answer for each expected sweep, in order: first the target, then the second hero.
  uint32_t hits[2] = {target, heroes[1]};
  int sweep = 0;
  Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, int32_t,
                     uint32_t, uint32_t, uint32_t)>(
      0x7B025, [&](uint32_t level, float sx, float sy, float sz, float mx, float my, float mz, float f, uint32_t skip,
                   uint32_t out, uint32_t a, int32_t b, uint32_t d, uint32_t e, uint32_t g) {
        EXPECT_EQ(f, 1.0f);
        // The sweep skips the NPC itself, so the beam can't hit its own source.
        EXPECT_EQ(skip, npc);
        EXPECT_EQ(a + uint32_t(b) + d + e, 0u);
        EXPECT_EQ(g, 1u);
        sweeps.push_back(N7BeamText({sx, sy, sz}) + " " + N7BeamText({mx, my, mz}));
        memory::Store32(out, hits[sweep++]);
        return 0.5;
      });
  std::vector<std::string> hurt;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t u, uint32_t v, uint32_t w,
                   uint32_t x) {
        EXPECT_EQ(a, npc);
        EXPECT_EQ(kind + u + v + w + x, 0u);
        hurt.push_back(Hex(t) + " " + std::to_string(lo) + " " + std::to_string(hi));
        return 1u;
      });
  // Player 1 alone passes this check, and the session with the shove method is stored in that
  // player's slot.
  Fake<Cdecl, bool(int32_t)>(0x7ED0F, [](int32_t p) { return p == 1; });
  const uint32_t session = MakeObject({});
  memory::Store32(kPlayerSessionWord + kPlayerSlotStride, session);
  SetSlot(session, 12, Stub<Thiscall, void(uint32_t, uint32_t, float)>([this](uint32_t, uint32_t v, float s) {
    Log("shove " + N7BeamText(memory::Ref<Vec3f>(v)) + " " + std::to_string(s));
  }));
  // With the high mask bits cleared, the first sweep's hit must cause no damage.
  Game(target).stateMaskHigh = 0;  // not damageable
  Update();
  // Three entries give two sweeps, as the marker has none. The finished segment is swept whole;
  // the newest is 8 long and half grown, so its sweep is (0, -4, 0).
  EXPECT_EQ(sweeps, (std::vector<std::string>{"(0 0 0) (4 0 0)", "(4 0 0) (0 -4 0)"}));
  EXPECT_EQ(hurt, std::vector<std::string>{Hex(heroes[1]) + " 10.000000 10.000000"});
  // Direction (0, -1, 0): the shove is (-1, 0, 0).
  EXPECT_NE(std::find(calls.begin(), calls.end(), "shove (-1 -0 0) 3.000000"), calls.end());
}

TEST_F(NpcType07BeamTest, TheColourFollowsTheFadeAndTheRailsAreDrawnToTheGrownLength) {
  OneSegment();
  N7().beamSegmentCount = 2;
  Seg(1) = {1, {}, {4.0f, 0.0f, 0.0f}, {4.0f, -4.0f, 0.0f}};
  // Growth reaches 0.5 this frame. That is short of 1, so no entry is added and the fade stays at
  // 0.5 for the colour.
  N7().beamGrowth = 0.25f;
  N7().beamFade = 0.5f;
  draws = {99};
  Update();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "reinit 255 50 127 20 255 50 27 20 0.5 0.5 0 0 1 6 0"), calls.end());
  // Entry 0 from the hand nodes, entry 1 from its start either side, both to half its length.
  EXPECT_EQ(lines, (std::vector<std::string>{"(1 2 3)-(4 -0.25 0)", "(3 2 5)-(4 0.25 0)", "(3.75 0 0)-(3.75 -2 0)",
                                             "(4.25 0 0)-(4.25 -2 0)"}));
}

TEST_F(NpcType07BeamTest, AMarkersCornerGrowsInTwoLegs) {
  for (const float growth : {0.25f, 0.0f}) {
    OneSegment();
    N7().beamSegmentCount = 2;
    SetMarker(1, 0);
    N7().beamGrowth = growth;  // + 0.5 this frame
    lines.clear();
    Update();
    // The first two lines are entry 0's rails, so the corner starts at the third. A complete
    // second leg would reach (4.5, 0.25, 0), and half of it stops at y 0.
    if (growth == 0.25f) {
      // k = 0.75 x 2 = 1.5: the first leg whole, the second to a half.
      EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
                (std::vector<std::string>{"(4 -0.25 0)-(4.5 -0.25 0)", "(4.5 -0.25 0)-(4.5 0 0)"}));
    } else {
      // k = 1.0: the first leg only.
      EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
                (std::vector<std::string>{"(4 -0.25 0)-(4.5 -0.25 0)"}));
    }
  }
}

TEST_F(NpcType07BeamTest, TheBeamEndsOnANewTargetTheBallFieldOrAFullFade) {
  const struct {
    bool newTarget, field;
    float fade;
    bool ends, flag;
  } cases[] = {{false, false, 0.5f, false, false},
               {true, false, 0.0f, true, true},
               {false, true, 0.0f, true, true},
               {false, false, 0.96875f, false, false},
               {false, false, 1.0f, true, false}};
  for (const auto& k : cases) {
    OneSegment();
    N7().beamSegmentCount = 18;
    N7().phase = 1;
    N7().beamGrowth = 1.0f;  // full: fades by one step this frame
    // Stored one step low, because this frame adds 0.03125 before the test for the end. Thus
    // 0.96875 after the step keeps the beam alive and 1.0 ends it.
    N7().beamFade = k.fade - 0.03125f;
    N7().beamTarget = k.newTarget ? heroes[0] : target;
    // Any non-zero value counts as a ball field here.
    N7().ballField = k.field ? 0x1234u : 0u;
    calls.clear();
    Update();
    EXPECT_EQ(N7().state, k.ends ? kN7StateEngage : kN7StateBeam) << k.fade;
    // Entering the engage state asks for the flag once. Ending early, on a new target or the ball
    // field, asks for it one extra time, while a full fade does not.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "flag400000"), k.ends ? (k.flag ? 2 : 1) : 0) << k.fade;
  }
}

TEST_F(NpcType07BeamTest, ALineEmitsOneParticlePerSpacingFromItsStart) {
  std::vector<std::string> at;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t d, uint32_t p, uint32_t v, float a) {
    EXPECT_EQ(d, 0x455E90u);
    EXPECT_EQ(N7BeamText(memory::Ref<Vec3f>(v)), "(0 0 0)");
    EXPECT_EQ(a, 0.0f);
    at.push_back(N7BeamText(memory::Ref<Vec3f>(p)));
  });
  auto line = [&](Vec3f a, Vec3f b) {
    at.clear();
    Call<Cdecl, void(Vec3f, Vec3f)>(0x12D7AC, a, b);
  };
  line({1.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 0.0f});
  // Particles are 0.25 apart and the far end gets none, so a line of length 1 gives four.
  EXPECT_EQ(at, (std::vector<std::string>{"(1 1 0)", "(1 1.25 0)", "(1 1.5 0)", "(1 1.75 0)"}));
  line({1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f});
  // A line of no length emits nothing, not even at its start.
  EXPECT_TRUE(at.empty());
  line({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.1f});
  // A line shorter than the spacing still emits its first particle.
  EXPECT_EQ(at, (std::vector<std::string>{"(0 0 0)"}));
}

}  // namespace
}  // namespace characters
