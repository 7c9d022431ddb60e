/*
 * Runs the knock states and the dust routine against guest memory, with the routines they call
 * replaced by fakes that write one line each into a shared log. A case plants animations, angles,
 * position and motion, sets the tick, runs one routine, then compares the whole log, so the order
 * of calls is checked as well as their arguments. State that outlives a call, such as phase, end
 * tick and launch vector, is read from the state object itself. The launch must be set before
 * Enter, and Enter must run before the updates of a flight.
 */
#include "title/hero/hero_knock_states.h"

#include <cmath>

#include "title/hero/test_hero_state_fixture.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Adds to the state fixture what the knock states need: their callees, their image constants and a
// hero at (3, 4, 5).
class HeroKnockStatesTest : public HeroStateFixture {
 protected:
  void SetUp() override {
    HeroStateFixture::SetUp();
    // A player other than 0 shows that the button mask is looked up by player.
    H().player = 1;
    // Each is handed the hero; a line marked "?" names a call made on another object.
    Fake<Thiscall, void(uint32_t, int32_t)>(0x7F496, [this](uint32_t h, int32_t k) {
      Log((h == hero ? "sound " : "? sound ") + std::to_string(k));
    });
    Fake<Thiscall, void(uint32_t)>(0x84DCB, [this](uint32_t h) { Log(h == hero ? "drop" : "? drop"); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x82769, [this](uint32_t h, uint32_t w) {
      Log((h == hero ? "release " : "? release ") + std::to_string(w));
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x7E79C, [this](uint32_t h, int32_t m) {
      Log((h == hero ? "carry " : "? carry ") + std::to_string(m));
    });
    Fake<Thiscall, void(uint32_t)>(0x7E8A7, [this](uint32_t h) { Log(h == hero ? "base tracks" : "? base tracks"); });
    // With playing left at 0 no real animation counts as playing, so pushes go through the track
    // fade unless a test sets it.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x7DEAA, [this](uint32_t h, uint32_t a) {
      EXPECT_EQ(h, hero);
      return a == playing;
    });
    // Keeps random numbers and particles out of the state tests; HitDust calls the real routine
    // directly.
    Fake<Cdecl, void(uint32_t)>(kEmitHitDustAt, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      Log("dust");
    });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const double x = memory::LoadF32(v), y = memory::LoadF32(v + 4), z = memory::LoadF32(v + 8);
      return -std::sqrt(x * x + y * y + z * z);  // the sign is dropped by the caller
    });
    // Leaves out the third component, so the launch (3, 4) has length 5.
    Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
      return std::hypot(double(memory::LoadF32(v)), double(memory::LoadF32(v + 4)));
    });
    // A fixed angle, so the heading in the log depends only on the half turn added: 0x1234 +
    // 0x8000 = 0x9234. The arguments are logged y first.
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float y, float x) {
      Log("atan " + F(y) + " " + F(x));
      return 0x1234;
    });
    // Checks that the motion arrives as it was read and that the mask was cleared before the call.
    // The answer is the test's choice; non-zero means the view held the hero back.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x7D7C8, [this](uint32_t o, uint32_t v, uint32_t mask) {
      EXPECT_EQ(o, hero);
      const math::Vec3f read = memory::Ref<math::Vec3f>(v);  // the motion as read
      EXPECT_EQ(read.x, motionVelocity.x);
      EXPECT_EQ(read.y, motionVelocity.y);
      EXPECT_EQ(read.z, motionVelocity.z);
      EXPECT_EQ(memory::Load32(mask), 0u);
      Log("constrain");
      return constrained;
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x22E3F, [](int32_t code) { return code == 5 || code == 7 || code == 8 ? 1u : 0u; });
    // These values have exact binary forms, so results can be compared with plain equality. The
    // 0.25 is a squared speed, which makes 0.5 the slowest flight that goes on.
    PlantU32(0x1B59AC, 0xABCD1234);
    PlantF32(0x1B7F50, 0.75f);
    PlantF32(0x1BD2A8, 2.0f);
    PlantF32(0x1BD2AC, 0.5f);
    PlantF32(0x1B49F8, 0.25f);
    memory::Ref<math::Vec3f>(position) = {3.0f, 4.0f, 5.0f};
  }
  KnockbackRecord& K() { return memory::Ref<KnockbackRecord>(State(4)); }
  // Allocates two floats only, since the routine reads no third one. The log is cleared so that it
  // starts with what follows the launch.
  void Launch(float x, float y) {
    const uint32_t v = Alloc(8);
    PlantF32(v, x);
    PlantF32(v + 4, y);
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(kKnockbackSetLaunchAt, State(4), v);
  }
  uint32_t playing = 0, constrained = 0;
};

TEST_F(HeroKnockStatesTest, KnockdownBySide) {
  // Each entry gets its own length, so an end tick also tells which animation was used.
  for (int n = 9; n <= 12; ++n) Animation(n, 10 + n);
  const uint32_t stand = Animation(1, 5);
  // With the standing animation on the base track, no base tracks call is expected in the log.
  memory::Store32(hero + 172, stand);
  struct Case {
    uint16_t rel;
    const char* push;
    uint32_t getUp;
  };
  // Both ends of each quarter are covered: 0xA000 still gives entry 9 while 0xA001 gives 12, and
  // 0x2000 gives 10 while 0x2001 gives 11.
  const Case cases[] = {{0x6000, "push e9 0.125 806", 13},  {0x8000, "push e9 0.125 806", 13},
                        {0xA000, "push e9 0.125 806", 13},  {0x2000, "push e10 0.125 806", 14},
                        {0x0000, "push e10 0.125 806", 14}, {0x2001, "push e11 0.125 806", 15},
                        {0x5FFF, "push e11 0.125 806", 15}, {0xE000, "push e12 0.125 806", 16},
                        {0xA001, "push e12 0.125 806", 16}, {0xE001, "push e10 0.125 806", 14}};
  for (const Case& k : cases) {
    // The heading is 0x1000, so the blow's angle is 0x1000 past the side.
    PlantU16(hero + 4, 0x1000);
    PlantU16(hero + 514, uint16_t(k.rel + 0x1000));
    // Set again for each case, so that the zero checked below must come from this run.
    H().hoverMode = 1;
    Run(kKnockdownEnterAt, 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"sound 2", "drop", "release 0", "carry 0", k.push, "dust"})) << k.rel;
    EXPECT_EQ(memory::Load32(hero + 1400), k.getUp) << k.rel;
    EXPECT_EQ(H().hoverMode, 0);
  }
  // The last case played entry 10, which is 20 ticks long, from tick 100.
  EXPECT_EQ(memory::Load32(State(3) + 12), uint32_t(100 + 20));
}

// Entry 9 exists, but the side 0x2000 asks for entry 10. There is no fallback to another side, and
// the single line in the log shows that nothing else was done first.
TEST_F(HeroKnockStatesTest, KnockdownWithoutItsAnimationStands) {
  Animation(9, 10);
  PlantU16(hero + 4, 0);
  PlantU16(hero + 514, 0x2000);
  Run(kKnockdownEnterAt, 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"request 0"}));
}

TEST_F(HeroKnockStatesTest, KnockdownTopTrackAndRest) {
  const uint32_t a = Animation(10, 10);
  Animation(1, 5);
  // Six tracks are more than the four allowed, so the top one, index 5, is faded.
  PlantU8(hero + 168, 6);
  PlantF32(HeroTrackField(5, 16), 3.0f);
  Run(kKnockdownEnterAt, 3);
  EXPECT_TRUE(Called("base tracks"));
  EXPECT_EQ(memory::Load32(HeroTrackField(5, 20)), 0xABCD1234u);
  EXPECT_EQ(memory::LoadF32(HeroTrackField(5, 16)), 1.0f);
  // Already playing: the top track is left alone.
  playing = a;
  PlantF32(HeroTrackField(5, 16), 3.0f);
  Run(kKnockdownEnterAt, 3);
  EXPECT_EQ(memory::LoadF32(HeroTrackField(5, 16)), 3.0f);

  const uint32_t pad = Pad();
  // The end tick is written by hand, so the times below do not depend on the animation's length.
  memory::Store32(State(3) + 12, 110);
  Tick(109);
  // A length of 1.0, exactly on the edge of the rest test used further down.
  motionVelocity = {0.6f, 0.8f, 0.0f};
  RunWith(kKnockdownUpdateAt, 3, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"move 5 pad"}));
  // Over: still moving at 1.0 keeps the hero down; slower gets it up; the level's flag skips the test.
  Tick(110);
  RunWith(kKnockdownUpdateAt, 3, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"move 5 pad"}));
  // The length is now about 0.92, just under 1.0.
  motionVelocity = {0.6f, 0.7f, 0.0f};
  RunWith(kKnockdownUpdateAt, 3, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"move 5 pad", "request 5"}));
  // Far too fast for the rest test, so the request can only come from the flag.
  motionVelocity = {3.0f, 0.0f, 0.0f};
  PlantU8(0x2AFCDD, 4);
  RunWith(kKnockdownUpdateAt, 3, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"move 5 pad", "request 5"}));
  // The move's contact ends it whatever the speed, once the time is up.
  Tick(109);
  Run(kKnockdownCheckEndAt, 3);
  EXPECT_TRUE(calls.empty());
  Tick(110);
  Run(kKnockdownCheckEndAt, 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"request 5"}));
}

TEST_F(HeroKnockStatesTest, OnlyTheGetUpInterruptsAKnock) {
  for (int32_t s = -2; s <= 18; ++s) {
    // Only the low byte of the result holds the bool, so the rest is masked off before comparing.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(kKnockdownAllowsAt, State(3), s) & 0xFF), s == 5 ? 1u : 0u)
        << s;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(kKnockbackAllowsAt, State(4), s) & 0xFF),
              s == 5 || s == 0 ? 1u : 0u)
        << s;
  }
}

TEST_F(HeroKnockStatesTest, KnockbackWithoutAFlightAnimation) {
  Launch(3.0f, 4.0f);
  Run(kKnockbackEnterAt, 4);
  EXPECT_EQ(calls, (std::vector<std::string>{"request 0"}));
}

TEST_F(HeroKnockStatesTest, KnockbackEnter) {
  Animation(17, 12);
  // The standing animation exists but is not on the base track yet, so the first Enter sets the
  // base tracks and does not lift.
  const uint32_t stand = Animation(1, 5);
  Launch(3.0f, 4.0f);
  EXPECT_EQ(K().launch[0], 3.0f);
  EXPECT_EQ(K().launch[2], 0.0f);
  H().hoverMode = 1;
  Run(kKnockbackEnterAt, 4);
  // The release comes before the drop here, the reverse of the knock-down.
  EXPECT_EQ(calls, (std::vector<std::string>{"sound 2", "release 0", "drop", "carry 0", "vertical 0", "base tracks",
                                             "push e17 0.125 803", "velocity 3 4 0", "atan 4 3", "heading 9234",
                                             "dust"}));
  EXPECT_EQ(K().startX, 3.0f);
  EXPECT_EQ(K().startY, 4.0f);
  // The scale 2 times the launch length 5.
  EXPECT_EQ(K().limit, 10.0f);
  EXPECT_EQ(K().landing, 18);
  EXPECT_EQ(K().phase, 0);
  EXPECT_EQ(H().hoverMode, 0);
  // Standing when struck: the hero is lifted instead.
  memory::Store32(hero + 172, stand);
  Run(kKnockbackEnterAt, 4);
  // The lift raises z from 5 to 5.75, and the base tracks call is gone.
  EXPECT_EQ(calls, (std::vector<std::string>{"sound 2", "release 0", "drop", "carry 0", "vertical 0", "place 3 4 5.75",
                                             "push e17 0.125 803", "velocity 3 4 0", "atan 4 3", "heading 9234",
                                             "dust"}));
  PlantF32(0x1DE2A4, -2.0f);
  Run(kKnockbackExitAt, 4);
  EXPECT_EQ(calls, (std::vector<std::string>{"vertical -0.5"}));
}

TEST_F(HeroKnockStatesTest, FullFlightLandsAndGetsUpWith14) {
  Animation(17, 12), Animation(18, 8);
  Launch(3.0f, 4.0f);
  Run(kKnockbackEnterAt, 4);
  const uint32_t pad = Pad();
  // The squared speed 1.0 is above 0.25 and the hero has not left its start, so the flight goes
  // on.
  motionVelocity = {1.0f, 0.0f, 0.0f};
  RunWith(kKnockbackUpdateAt, 4, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"velocity 3 4 0", "move 5 pad 1 0 0"}));
  // Halved after use: the log above still shows the full 3 and 4.
  EXPECT_EQ(K().launch[0], 1.5f);
  EXPECT_EQ(K().launch[1], 2.0f);
  EXPECT_EQ(K().phase, 0);
  // The move meets the floor: the landing animation, then state 5 with entry 14.
  Fake<Thiscall, uint16_t(uint32_t, int32_t, uint32_t, uint32_t)>(kMoveStepAt, [this, pad](uint32_t self, int32_t mode,
                                                                                          uint32_t r, uint32_t) {
    EXPECT_EQ(self, hero);
    EXPECT_EQ(mode, 5);
    EXPECT_EQ(r, pad);
    Log("move");
    Call<Thiscall, void(uint32_t)>(kKnockbackLandAt, State(4));
    return uint16_t(0);
  });
  // Too slow to fly on, so if Update went past the landing, phase 3 would turn into 2.
  motionVelocity = {0.0f, 0.0f, 0.0f};
  RunWith(kKnockbackUpdateAt, 4, pad);
  EXPECT_EQ(K().phase, 3);
  // The landing inside the move: stopped, the normal vertical change, the landing animation.
  EXPECT_EQ(calls, (std::vector<std::string>{"velocity 1.5 2 0", "move", "velocity 0 0 0", "vertical -0.5",
                                             "push e18 0.125 806"}));
  // The landing began at tick 100 and lasts 8 ticks.
  EXPECT_EQ(K().endTick, 108);
  Tick(107);
  // The faked move calls Land again here. Phase 3 ignores it, so the end tick stays at 108.
  RunWith(kKnockbackUpdateAt, 4, pad);
  EXPECT_FALSE(CalledPrefix("request"));
  Tick(108);
  RunWith(kKnockbackUpdateAt, 4, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"move", "request 5"}));
  EXPECT_EQ(memory::Load32(hero + 1400), 14u);
  EXPECT_EQ(K().phase, 5);
  // Phase 5 does not even move the hero.
  RunWith(kKnockbackUpdateAt, 4, pad);
  EXPECT_TRUE(calls.empty());
}

TEST_F(HeroKnockStatesTest, FlightEndedInTheAirGetsUpWith13) {
  // The recovery animation is present and its button pressed, so phase 2 below proves that the
  // early end goes first.
  Animation(17, 12), Animation(19, 6), Animation(20, 9);
  const uint32_t pad = Pad(0, 0, 0, 0x400);
  PlantU32(0x2C43D8 + 4, 0x400);  // player 1's recovery button
  struct Case {
    float px;
    float speed;
    uint32_t constrained;
  };
  // Past the limit; too slow; held back by the view.
  const Case cases[] = {{7.0f, 1.0f, 0}, {3.0f, 0.4f, 0}, {3.0f, 1.0f, 1}};
  for (const Case& k : cases) {
    // Enter takes the start from the position, so it goes back before each launch; the launch is
    // set again because the last update halved it.
    memory::Ref<math::Vec3f>(position) = {3.0f, 4.0f, 5.0f};
    Launch(3.0f, 4.0f);
    Run(kKnockbackEnterAt, 4);
    memory::Ref<math::Vec3f>(position) = {k.px, 4.0f, 5.0f};
    motionVelocity = {k.speed, 0.0f, 0.0f};
    constrained = k.constrained;
    // Two driven players turn the view check on, which is why constrain appears in each case's
    // log.
    PlantU32(0x2C2F8C, 2);
    RunWith(kKnockbackUpdateAt, 4, pad);
    EXPECT_EQ(K().phase, 2) << k.px << " " << k.speed;
    EXPECT_EQ(K().landing, 19);
    // Held inside the view, moved, then the normal vertical change; the recovery button is not
    // read in that step.
    EXPECT_EQ(calls, (std::vector<std::string>{"velocity 3 4 0", "constrain", "move 5 pad " + F(k.speed) + " 0 0",
                                               "vertical -0.5"}));
  }
  // After the early end the hero's own motion is passed on as read, with no launch velocity set
  // and no view check.
  motionVelocity = {0.0f, -2.0f, 0.0f};
  RunWith(kKnockbackUpdateAt, 4, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"move 5 pad 0 -2 0"}));
  Call<Thiscall, void(uint32_t)>(kKnockbackLandAt, State(4));
  EXPECT_EQ(K().phase, 4);
  Tick(106);
  RunWith(kKnockbackUpdateAt, 4, pad);
  // Entry 13 instead of 14, because landing animation 19 was used.
  EXPECT_EQ(memory::Load32(hero + 1400), 13u);
  EXPECT_EQ(calls, (std::vector<std::string>{"move 5 pad", "request 5"}));
}

TEST_F(HeroKnockStatesTest, RecoveryInTheAir) {
  Animation(17, 12), Animation(18, 8);
  Launch(3.0f, 4.0f);
  Run(kKnockbackEnterAt, 4);
  motionVelocity = {1.0f, 0.0f, 0.0f};
  PlantU32(0x2C43D8 + 4, 0x400);
  // Without the recovery animation the button does nothing.
  const uint32_t pad = Pad(0, 0, 0, 0x401);
  RunWith(kKnockbackUpdateAt, 4, pad);
  EXPECT_EQ(K().phase, 0);
  Animation(20, 9);
  RunWith(kKnockbackUpdateAt, 4, pad);
  EXPECT_EQ(K().phase, 1);
  EXPECT_EQ(calls.back(), "play e20 0.125 0.125 806");
  EXPECT_EQ(K().startTick, 100);
  // The recovery began at tick 100 and lasts 9 ticks.
  EXPECT_EQ(K().endTick, 109);
  // Landing while recovering changes nothing.
  Call<Thiscall, void(uint32_t)>(kKnockbackLandAt, State(4));
  EXPECT_EQ(K().phase, 1);
  // Heroes 5, 7 and 8 step their companion while recovering.
  PlayerSlotOf(1).heroIndex = 7;
  const uint32_t companion = Alloc(8);
  // The step is slot 1 of the companion's table; slot 0 stays empty because it is not called.
  PlantU32(companion, FixtureTable({0, FixtureSlot(300)}));
  H().companion = companion;
  Fake<Thiscall, void(uint32_t)>(FixtureSlot(300), [this, companion](uint32_t o) {
    Log(o == companion ? "companion" : "? companion");
  });
  Tick(109);
  RunWith(kKnockbackUpdateAt, 4, pad);
  // The last step still moves the hero and its companion before asking for the default state.
  EXPECT_EQ(calls, (std::vector<std::string>{"move 5 pad", "companion", "request 0"}));
  EXPECT_EQ(K().phase, 5);
}

TEST_F(HeroKnockStatesTest, HitDust) {
  // Less the spread of 0.5, this puts the two sides 2.5 from the middle.
  Hero(hero).base.word8 = 3.0f;
  PlantU16(hero + 4, 0x4000);  // facing +y
  PlantF32(0x1B4944, 0.5f);
  PlantF32(0x1B4990, 2.0f);
  // Two numbers for each of four puffs, x before y.
  std::vector<float> randoms = {0.25f, 0.5f, 0.75f, 1.0f, 0.0f, 0.5f, 1.0f, 0.25f};
  size_t next = 0;
  Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [&] { return randoms[next++]; });
  // The quarter turn returns exact values, because the library's cosine there is not quite zero
  // and the points are compared as text.
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return (a & 0xFFFF) == 0x4000 ? 0.0 : std::cos(a * 3.14159265358979323846 / 32768); });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return (a & 0xFFFF) == 0x4000 ? 1.0 : std::sin(a * 3.14159265358979323846 / 32768); });
  std::vector<std::string> points;
  // The template depends on which side of the hero's x the point lies, so the log shows that it
  // was chosen from the point emitted.
  Fake<Cdecl, uint32_t(uint32_t)>(0x3FDB5, [](uint32_t p) { return memory::LoadF32(p) > 3.0f ? 0x2C11E8u : 0x2C1240u; });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float age) {
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(age, 0.0f);
    points.push_back(Hex(def) + " " + F(memory::LoadF32(p)) + " " + F(memory::LoadF32(p + 4)) + " " +
                     F(memory::LoadF32(p + 8)));
  });
  // The fixture fakes the entry for the states; the routine itself is called here.
  EmitHitDust(c, hero);
  // Forward (0, 2), side 2.5 * (-1, 0): the passes start at (-2.5, 2) and (2.5, 2) from (3, 4).
  EXPECT_EQ(points, (std::vector<std::string>{"2C1240 0.625 6.25 5", "2C1240 0.875 6.5 5", "2C11E8 5.5 6.25 5",
                                              "2C11E8 6 6.125 5"}));
}

}  // namespace
}  // namespace hero
