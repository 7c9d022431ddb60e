/*
 * Runs the defeated state's three routines by address against faked engine calls and compares the
 * ordered call log, then the bytes and words left in guest memory. The fixture is set up as player
 * 1 at tick 100, with constants and animation lengths planted so that each logged number can be
 * worked out by hand. Each run is checked against a log of its own calls, so an expected list
 * covers one Enter or Update and nothing before it.
 */
#include "title/hero/hero_defeated_state.h"

#include "title/hero/test_hero_state_fixture.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class HeroDefeatedStateTest : public HeroStateFixture {
 protected:
  void SetUp() override {
    HeroStateFixture::SetUp();
    // Player 1 makes Enter use the second counter, at display + 2.
    H().player = 1;
    // Enter calls slot 12 of this object, the last entry of the table.
    memory::Store32(list, FixtureTable({0, 0, FixtureSlot(102), 0, 0, 0, 0, 0, 0, 0, 0, 0, FixtureSlot(112)}));
    Fake<Thiscall, void(uint32_t, float)>(FixtureSlot(112), [this](uint32_t l, float v) {
      EXPECT_EQ(l, list);
      Log("components " + F(v));
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x7F496, [this](uint32_t h, int32_t k) {
      EXPECT_EQ(h, hero);
      Log("sound " + std::to_string(k));
    });
    // Packs the mask as the code under test takes it apart: low word from +80, high word from +84.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) {
      return (uint64_t(memory::Load32(o + 84)) << 32) | memory::Load32(o + 80);
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t lo, uint32_t hi) {
      EXPECT_EQ(o, hero);
      PlantU32(o + 80, lo);
      PlantU32(o + 84, hi);
      Log("mask " + Hex(lo));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x82769, [this](uint32_t h, uint32_t keep) {
      EXPECT_EQ(h, hero);
      Log("release " + std::to_string(keep));
    });
    Fake<Thiscall, void(uint32_t)>(0x84DCB, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      Log("drop");
    });
    // A marker value: the fake below only checks that the word stored here is passed on unchanged.
    PlantU32(0x2C4B78, 0x4B4B);
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x4EFEC, [this](uint32_t l, uint32_t o) {
      EXPECT_EQ(l, 0x4B4Bu);
      EXPECT_EQ(o, hero);
      Log("hud");
    });
    Fake<Cdecl, void(uint32_t)>(0x8C2D6, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      Log("dust");
    });
    // Answers "not playing", so Enter is not kept from its track loop by this check.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x7DEAA, [this](uint32_t h, uint32_t clip) {
      EXPECT_EQ(h, hero);
      Log("playing " + Name(clip));
      return 0u;
    });
    display = Alloc(124);
    Fake<Cdecl, uint32_t()>(0x4B54F, [this] { return display; });
    // Against the fixture's gravity of -2, a factor of 0.5 gives the "vertical -1" expected below.
    PlantF32(0x1B4F10, 0.5f);
    PlantF32(0x1B58D0, 0.25f);
    // The second argument is the length, so animations 9 to 12 last 29 to 32 ticks.
    for (int n = 9; n <= 12; ++n) Animation(n, 20 + n);
  }
  uint32_t display = 0;
};

TEST_F(HeroDefeatedStateTest, FallBySideOfTheBlow) {
  struct Case {
    int32_t d;
    const char* push;
  };
  // Pairs on both sides of each border: 8192 against 8193, 24575 against 24576, -24575 against
  // -24576. The half turn 0x8000 lands in the same group as the two outer borders.
  const Case cases[] = {{0x8000, "push e9 0.25 806"},  {8192, "push e10 0.25 806"}, {8193, "push e11 0.25 806"},
                        {-8192, "push e12 0.25 806"}, {-24575, "push e12 0.25 806"}, {24576, "push e9 0.25 806"},
                        {-24576, "push e9 0.25 806"}, {24575, "push e11 0.25 806"}, {0, "push e10 0.25 806"}};
  for (const Case& k : cases) {
    // A facing other than zero proves that the difference counts, not the blow's angle alone; the
    // sum may wrap past 16 bits.
    PlantU16(hero + 4, 0x1234);
    PlantU16(hero + 514, uint16_t(0x1234 + k.d));
    // The bit 0x10 must survive next to the defeat bit, hence 800010 in the log.
    H().base.stateMaskLow = 0x10;
    // Put back above the cap on every pass, because the pass before has left 15 here.
    PlantU16(display + 2, 20);
    Run(kDefeatedEnterAt, 12);
    // Cuts the clip name out of the push text: "push e9 0.25 806" yields "e9".
    const std::string clip = std::string(k.push).substr(5, std::string(k.push).find(' ', 5) - 5);
    EXPECT_EQ(calls, (std::vector<std::string>{"sound 3", "mask 800010", "release 0", "drop", "hud", "components 1",
                                               "vertical -1", "dust", "playing " + clip, k.push}))
        << k.d;
    EXPECT_EQ(memory::Load8(hero + 985), 1);
    EXPECT_EQ(memory::Load16(display + 2), 15);
  }
  // The last case, d = 0, chose animation 10 with length 30; a quarter of 30 is cut to 7.
  EXPECT_EQ(memory::Load32(State(12) + 12), 100u + 30u);
  EXPECT_EQ(memory::Load32(State(12) + 16), 100u + 7u);
  EXPECT_EQ(memory::Load8(State(12) + 20), 0);
}

TEST_F(HeroDefeatedStateTest, ExitClearsTheBitSoTheRequestedStateIsEntered) {
  H().base.stateMaskLow = 0x800010;
  Run(kDefeatedExitAt, 12);
  EXPECT_EQ(H().base.stateMaskLow, 0x10u);
}

TEST_F(HeroDefeatedStateTest, WithoutTheAnimationStandsUp) {
  // Table entries are 8 bytes with the animation at +4. Equal angles pick entry 10, the one
  // emptied here.
  memory::Store32(table + 8 * 10 + 4, 0);
  PlantU16(hero + 514, 0);
  PlantU16(hero + 4, 0);
  Run(kDefeatedEnterAt, 12);
  EXPECT_EQ(calls, (std::vector<std::string>{"sound 3", "mask 800000", "release 0", "drop", "hud", "components 1",
                                             "request 0"}));
}

TEST_F(HeroDefeatedStateTest, BlownAwayAndDone) {
  PlantU8(0x2AFCDD, 4);
  // In the blow-away branch the first word of the table is the pack handed to the lookup.
  memory::Store32(table, AllocString("herozz"));
  const uint32_t blown = Animation(60, 8);
  Fake<Cdecl, bool(uint32_t)>(0x34B41, [this](uint32_t h) {
    EXPECT_EQ(h, hero);
    Log("state bit");
    return true;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [blown](uint32_t pack, uint32_t item, uint32_t one) {
    EXPECT_EQ(memory::ReadGuestCString(pack, 16), "herozz");
    EXPECT_EQ(item, 0x1BD230u);
    EXPECT_EQ(one, 1u);
    return blown;
  });
  // Along the blow's angle (hero +514): cos 0.6, sin 0.8.
  PlantU16(hero + 514, 0x2345);
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) {
    EXPECT_EQ(a, 0x2345);
    return 0.6;
  });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) {
    EXPECT_EQ(a, 0x2345);
    return 0.8;
  });
  PlantF32(0x1B4960, 3.0f);
  // The velocity is 3 * 0.6 and 3 * 0.8. No dust is logged, as that belongs to the ordinary fall.
  Run(kDefeatedEnterAt, 12);
  EXPECT_EQ(calls, (std::vector<std::string>{"sound 3", "mask 800000", "release 0", "drop", "hud", "components 1",
                                             "state bit", "velocity 1.8 2.4 1", "playing e60", "push e60 0.25 806"}));
  // The done flag comes with the time, without a ground test.
  const uint32_t pad = Pad();
  // With a length of 8 the cue is due at 102 and the end at 108, so tick 101 brings only the move
  // step.
  Tick(101);
  RunWith(kDefeatedUpdateAt, 12, pad);
  EXPECT_EQ(memory::Load8(State(12) + 20), 0);
  Tick(102);
  Fake<Thiscall, void(uint32_t)>(0x7DD89, [this](uint32_t h) {
    EXPECT_EQ(h, hero);
    Log("cue");
  });
  RunWith(kDefeatedUpdateAt, 12, pad);
  EXPECT_EQ(calls, (std::vector<std::string>{"move 5 pad", "cue"}));  // at a quarter of the length
  Tick(108);
  RunWith(kDefeatedUpdateAt, 12, pad);
  EXPECT_EQ(memory::Load8(State(12) + 20), 1);
  // With the flag set, Update returns before the move step, so the log stays empty.
  RunWith(kDefeatedUpdateAt, 12, pad);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace hero
