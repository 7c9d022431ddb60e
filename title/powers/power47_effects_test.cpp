#include <cstdint>
#include <vector>

#include "title/powers/test_power47.h"

namespace powers {
namespace {

using guest::ThisCdecl;
using guest::Thiscall;
using math::Vec3f;
using power47_testing::Power47Fixture;

constexpr uint32_t kT1 = 0x44E258, kT2 = 0x44E2B0, kT3 = 0x44E308, kT4 = 0x44E360, kT5 = 0x44E3B8;

uint32_t P47StepRandom(uint32_t s) { return s * 1664525u + 1013904223u; }
bool P47Bursts(uint32_t s) { return (s >> 16) % 100 <= 14; }

class Power47EffectsTest : public Power47Fixture {
 protected:
  void Segments(uint32_t p, int32_t e, int32_t n, int32_t first, int32_t end) {
    Call<ThisCdecl, void(uint32_t, int32_t, int32_t, int32_t, int32_t, float)>(0xBBE84, p, e, n, first, end, 9.5f);
  }
  void Rings(uint32_t p, float g) { Call<Thiscall, void(uint32_t, float)>(0xBC31C, p, g); }
  void Trails(uint32_t p, int32_t b) { Call<Thiscall, void(uint32_t, int32_t)>(0xBCBB8, p, b); }
  // An instance in the hold phase past the ramp.
  uint32_t Held(int32_t level) {
    const uint32_t p = Create(level);
    P(p).phase = 1;
    P(p).updates = 100;
    return p;
  }
  std::vector<uint32_t> Defs() const {
    std::vector<uint32_t> d;
    for (const auto& e : emits) d.push_back(e.def);
    return d;
  }
};

TEST_F(Power47EffectsTest, SixteenSegmentsEmitT3AtFourteenAndT5AndT1AtIndices4To14) {
  const uint32_t p = Held(5);
  P(p).base.random = 0x2468ACE1;
  reinits.clear();
  Segments(p, 150, 1, 0, 16);

  std::vector<uint32_t> expected;
  uint32_t s = 0x2468ACE1;
  int32_t t3 = 0, t5 = 0;
  for (int32_t i = 0; i < 16; ++i) {
    if (i % 9 != 0) expected.push_back(kT3), ++t3;
    if (i >= 4 && i <= 14) expected.insert(expected.end(), {kT5, kT1}), ++t5;
    expected.insert(expected.end(), {kT2, kT2});
    s = P47StepRandom(s);
    if (P47Bursts(s)) expected.insert(expected.end(), 4, kT4);  // two bursts of two below 201
  }
  EXPECT_EQ(t3, 14);
  EXPECT_EQ(t5, 11);
  EXPECT_EQ(Defs(), expected);
  EXPECT_EQ(P(p).base.random, s);
  for (const auto& e : emits) EXPECT_EQ(e.extra, 0.0f);

  // In the hold phase T5 is set up before each of its emissions: v = (1.0 x K - K) x 8 + 12.
  ASSERT_EQ(reinits.size(), 11u);
  for (const auto& r : reinits)
    EXPECT_EQ(r, (std::vector<float>{float(kT5), 35, 25, 15, 12, 35, 25, 15, 0, 6.0f, 2.0f, 25.0f, 0, 1, 6, 0}));
  reinits.clear();
  P(p).charge = 2.0f;  // (2 x 0.5 - 0.5) x 8 + 12 = 16
  Segments(p, 150, 1, 4, 5);
  ASSERT_EQ(reinits.size(), 1u);
  EXPECT_EQ(reinits[0][4], 16.0f);

  // Outside the hold phase T5 is emitted as it stands.
  reinits.clear();
  P(p).phase = 2;
  Segments(p, 150, 1, 4, 5);
  EXPECT_TRUE(reinits.empty());

  // No segments when the first is not below the end.
  emits.clear();
  spheres = 0;
  const uint32_t before = P(p).base.random;
  Segments(p, 150, 1, 16, 16);
  Segments(p, 150, 1, 17, 16);
  EXPECT_TRUE(emits.empty());
  EXPECT_EQ(spheres, 0);
  EXPECT_EQ(P(p).base.random, before);
}

TEST_F(Power47EffectsTest, TheSpiralWindsOutwardsAndUpwardsAroundTheHero) {
  const uint32_t p = Held(3);
  // A seed whose first step draws no sparkle and whose second does.
  uint32_t seed = 1;
  while (P47Bursts(P47StepRandom(seed)) || !P47Bursts(P47StepRandom(P47StepRandom(seed)))) ++seed;
  P(p).base.random = seed;
  state::GameTick = 0;  // the clock's turn is 0: its offset lies along x
  Segments(p, 0x4000, 1, 0, 2);
  // Segment 0 at angle 0: x = 10 + 2, Z = 30 + 0.5; r = 2.25; Q = (12 + 0.5 x 2.25, 20, 30.5 + 2.25 x 0.5).
  // Segment 1 at a quarter turn: y = 20 + 2.25, Z = 31.625 + 0.5; r = 2.5.
  const Vec3f j0{15.125f, 19.0f, 32.125f}, j1{13.25f, 21.25f, 33.875f};  // Q + (0.5, -0.25, 0.125) x 4
  // Sparkles about Q1 = (11.25, 22.25, 33.375), offset by the unit point x 2, moving (0, 0.5, 0) x 2.
  const Vec3f x1{12.25f, 21.75f, 33.625f}, v1{0.0f, 1.0f, 0.0f};
  struct Want {
    uint32_t def;
    Vec3f at, velocity;
  };
  const std::vector<Want> want = {{kT2, j0, {}},
                                  {kT2, j0, {}},
                                  {kT3, {10.0f, 22.25f, 31.25f}, {0.0f, 2.25f, 1.59375f}},
                                  {kT2, j1, {}},
                                  {kT2, j1, {}},
                                  {kT4, x1, v1}, {kT4, x1, v1}, {kT4, x1, v1}, {kT4, x1, v1},
                                  {kT4, x1, v1}, {kT4, x1, v1}, {kT4, x1, v1}, {kT4, x1, v1}};
  ASSERT_EQ(emits.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(emits[i].def, want[i].def) << i;
    EXPECT_EQ(std::vector<float>({emits[i].position.x, emits[i].position.y, emits[i].position.z}),
              std::vector<float>({want[i].at.x, want[i].at.y, want[i].at.z}))
        << i;
    EXPECT_EQ(std::vector<float>({emits[i].velocity.x, emits[i].velocity.y, emits[i].velocity.z}),
              std::vector<float>({want[i].velocity.x, want[i].velocity.y, want[i].velocity.z}))
        << i;
  }
  // The clock turns the spiral by 1250 per tick.
  sines.clear();
  state::GameTick = 3;
  Segments(p, 0x4000, 1, 0, 1);
  ASSERT_FALSE(sines.empty());
  EXPECT_EQ(sines[0], 3750);

  // In the hold phase's first 60 updates each segment rises by the ramp: 10 x 0.0625 x 0.25 + 0.125.
  emits.clear();
  P(p).updates = 10;
  state::GameTick = 0;
  P(p).base.random = seed;
  Segments(p, 0x4000, 1, 0, 2);
  ASSERT_GE(emits.size(), 3u);
  EXPECT_EQ(emits[2].def, kT3);
  // Z = 30 + 0.5 x 0.28125 + 2.25 x 0.5 + 0.5 x 0.28125; the velocity's rise is (Z - 30) x 0.75.
  EXPECT_EQ(emits[2].velocity.z, 1.40625f * 0.75f);
}

TEST_F(Power47EffectsTest, TheRingsTurnByChargeAndTheirSpinCountersWrap) {
  const uint32_t p = Held(3);
  P(p).firstRingEnd = 2;
  P(p).secondRingEnd = 3;
  state::GameTick = 0;
  struct Case {
    float charge;
    int32_t spinA, spinB, nextA, nextB, turn;
  };
  for (const Case& k : {Case{1.0f, 8, 8, 9, 9, 150}, Case{1.25f, 8, 8, 9, 9, 225}, Case{1.0f, 197, 299, 198, 300, 150},
                        Case{1.0f, 198, 300, 97, 50, 150}}) {
    P(p).charge = k.charge;
    P(p).spinA = k.spinA;
    P(p).spinB = k.spinB;
    cosines.clear();
    Rings(p, 1.5f);
    EXPECT_EQ(P(p).spinA, k.nextA);
    EXPECT_EQ(P(p).spinB, k.nextB);
    // Each ring: the clock's angle, then one angle per segment; the second ring turns the other way.
    EXPECT_EQ(cosines, (std::vector<int32_t>{0, 0, k.turn * k.nextA, 0, -k.turn * k.nextB * 2})) << k.spinA;
  }
}

TEST_F(Power47EffectsTest, TrailsReachTheFirstTwoHeldObjectsAndSpritesRiseAboveTheHero) {
  struct Case {
    int32_t level, phase;
    size_t trails, sprites;
  };
  for (const Case& k : {Case{3, 1, 0, 0}, Case{5, 2, 0, 0}, Case{4, 1, 2, 9}, Case{5, 1, 3, 12}}) {
    trailMoves.clear();
    sprites.clear();
    const uint32_t p = Create(k.level);
    P(p).phase = k.phase;
    P(p).updates = 10;
    P(p).trails[0] = 0x201;
    P(p).trails[1] = 0x202;
    P(p).trails[2] = 0x203;
    Trails(p, 101);
    EXPECT_EQ(trailMoves.size(), k.trails) << k.level;
    ASSERT_EQ(sprites.size(), k.sprites) << k.level;
    // Without targets every trail runs from the hero to 3 above it at the given brightness.
    for (size_t t = 0; t < trailMoves.size(); ++t) {
      EXPECT_EQ(trailMoves[t].pair, 0x201 + t);
      EXPECT_EQ(std::vector<float>({trailMoves[t].a.x, trailMoves[t].a.y, trailMoves[t].a.z}),
                std::vector<float>({10.0f, 20.0f, 30.0f}));
      EXPECT_EQ(std::vector<float>({trailMoves[t].b.x, trailMoves[t].b.y, trailMoves[t].b.z}),
                std::vector<float>({10.0f, 20.0f, 33.0f}));
      EXPECT_EQ(trailMoves[t].alpha, 101);
      EXPECT_EQ(trailMoves[t].width, 200);
    }
    // Sprite m at the hero + (0.5, -0.25, 0.125) x 1.25, risen m x 2.5 x the ramp 0.28125.
    for (size_t m = 0; m < sprites.size(); ++m) {
      const power47_testing::P47Sprite& s = sprites[m];
      EXPECT_EQ(s.at.x, 10.625f);
      EXPECT_EQ(s.at.y, 19.6875f);
      EXPECT_EQ(s.at.z, 30.0f + 0.15625f + float(m) * 0.703125f) << m;
      EXPECT_EQ(s.a4, 1.25f);
      EXPECT_EQ(s.size, 26.0f);
      EXPECT_EQ(std::vector<int32_t>({s.red, s.green, s.blue, s.alpha, s.w1, s.w2}),
                std::vector<int32_t>({20, 20, 60, 50, 0, 2}));
      EXPECT_EQ(s.texture, 0x7E57u);
    }
  }

  // Targets: the first two held objects that can be taken.
  const uint32_t p = Create(5);
  P(p).phase = 1;
  P(p).trails[0] = 0x201;
  P(p).trails[1] = 0x202;
  P(p).trails[2] = 0x203;
  const uint32_t refused = Takable(1, 2, 3, 0x40, 0x1008), a = Takable(40, 50, 60), b = Takable(70, 80, 90),
                 c3 = Takable(5, 5, 5);
  memory::StoreF32(a + power_testing::kObjHeight, 4.0f);
  memory::StoreF32(b + power_testing::kObjHeight, 6.0f);
  for (int32_t i = 0; i < 4; ++i) memory::Store32(p + 392 + 4 * uint32_t(i), std::vector<uint32_t>{refused, a, b, c3}[i]);
  trailMoves.clear();
  Trails(p, 101);
  ASSERT_EQ(trailMoves.size(), 3u);
  EXPECT_EQ(std::vector<float>({trailMoves[0].b.x, trailMoves[0].b.y, trailMoves[0].b.z}),
            std::vector<float>({40.0f, 50.0f, 62.0f}));
  EXPECT_EQ(std::vector<float>({trailMoves[1].b.x, trailMoves[1].b.y, trailMoves[1].b.z}),
            std::vector<float>({70.0f, 80.0f, 93.0f}));
  EXPECT_EQ(std::vector<float>({trailMoves[2].b.x, trailMoves[2].b.y, trailMoves[2].b.z}),
            std::vector<float>({70.0f, 80.0f, 93.0f}));
  for (const auto& t : trailMoves) EXPECT_EQ(t.alpha, 255);
  // The sprites keep half the brightness passed in.
  EXPECT_EQ(sprites.back().alpha, 50);
}

TEST_F(Power47EffectsTest, TheHoldRampsTheTrailBrightnessWithTheCharge) {
  PlantF32(0x1B49F4, 100.0f);
  SetStat(0x934CC, 100.0f);
  Hold(false);
  const uint32_t p = Holding(5);
  P(p).trails[0] = 0x201;
  struct Case {
    int32_t updates, brightness;
  };
  // min(u x 0.0625 x 100, 100) x the charge after its fall (2.0 - 0.125), truncated.
  for (const Case& k : {Case{4, 46}, Case{20, 187}}) {
    P(p).updates = k.updates - 1;
    P(p).charge = 2.0f;
    trailMoves.clear();
    Update(p);
    ASSERT_FALSE(trailMoves.empty());
    EXPECT_EQ(trailMoves[0].alpha, k.brightness) << k.updates;
  }
}

TEST_F(Power47EffectsTest, TheReleaseFadesTheFiveTemplatesAndCapturesTheRingSizeOnce) {
  struct Case {
    int32_t updates;
    std::vector<std::vector<float>> lists;
  };
  // d = updates / 8: 0.25 and 1.25 (the last update may pass the end: negative values).
  const std::vector<Case> cases = {
      {2,
       {{float(kT1), 35, 37, 20, 30, 129, 83, 55, 39, 24.0f, 17.0f, 0.5f, 0, 1, 6, 0},
        {float(kT2), 35, 37, 20, 36, 95, 63, 35, 39, 24.0f, 17.0f, 0.5f, 0, 0, 6, 0},
        {float(kT3), 35, 37, 20, 33, 95, 63, 35, 42, 20.0f, 14.0f, 0.0f, 1, 0, 6, 0},
        {float(kT4), 0, 0, 0, 2, 0, 0, 0, 12, 3.0f, 2.0f, 0.0f, 0, 0, 6, 0},
        {float(kT5), 35, 25, 15, 45, 35, 25, 15, 0, 6.0f, 2.0f, 0.5f, 0, 1, 6, 0}}},
      {10,
       {{float(kT1), 35, 37, 20, -10, 129, 83, 55, -13, 24.0f, 17.0f, 0.5f, 0, 1, 6, 0},
        {float(kT2), 35, 37, 20, -12, 95, 63, 35, -13, 24.0f, 17.0f, 0.5f, 0, 0, 6, 0},
        {float(kT3), 35, 37, 20, -11, 95, 63, 35, -14, 20.0f, 14.0f, 0.0f, 1, 0, 6, 0},
        {float(kT4), 0, 0, 0, 0, 0, 0, 0, -4, 3.0f, 2.0f, 0.0f, 0, 0, 6, 0},
        {float(kT5), 35, 25, 15, -15, 35, 25, 15, 0, 6.0f, 2.0f, 0.5f, 0, 1, 6, 0}}}};
  Power47ReleaseRingGuard = 0;
  Power47ReleaseRingSize = 0.0f;
  for (const Case& k : cases) {
    const uint32_t p = Create(5);
    P(p).ringScale = k.updates == 2 ? 1.5f : 3.0f;
    P(p).phase = 2;
    P(p).frames = 8;
    P(p).updates = k.updates - 1;
    P(p).trails[0] = 0x201;
    reinits.clear();
    trailMoves.clear();
    sprites.clear();
    Update(p);
    ASSERT_GE(reinits.size(), 5u);
    EXPECT_EQ(std::vector<std::vector<float>>(reinits.begin(), reinits.begin() + 5), k.lists) << k.updates;
    EXPECT_EQ(reinits.size(), 5u);  // the spirals do not set T5 up outside the hold
    EXPECT_TRUE(trailMoves.empty());
    EXPECT_TRUE(sprites.empty());
    EXPECT_EQ(Power47ReleaseRingSize, 1.5f);  // captured from the first release only
    EXPECT_EQ(Power47ReleaseRingGuard & 1, 1u);
  }
}

TEST_F(Power47EffectsTest, TheConstructorSetsUpTheFourTemplates) {
  reinits.clear();
  Create(4);
  EXPECT_EQ(reinits, (std::vector<std::vector<float>>{
                         {float(kT1), 35, 37, 20, 10, 129, 83, 55, 9, 24.0f, 17.0f, 0.5f, 0, 1, 6, 0},
                         {float(kT2), 35, 37, 20, 60, 95, 63, 35, 9, 24.0f, 17.0f, 0.5f, 0, 0, 6, 0},
                         {float(kT3), 35, 37, 20, 35, 95, 63, 35, 3, 20.0f, 14.0f, 0.0f, 1, 0, 6, 0},
                         {float(kT4), 0, 0, 0, 20, 0, 0, 0, 40, 0.5f, 1.25f, 0.0f, 0, 0, 6, 0}}));
}

}  // namespace
}  // namespace powers
