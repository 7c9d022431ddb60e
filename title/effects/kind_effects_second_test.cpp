/*
 * Runs the kind effect members by address and checks what the fixture recorded: particle
 * emissions, still points, scaled sprays, sprites, lights, bursts and a log of helper calls. One
 * table test runs each member once and counts its output; the later tests check positions,
 * velocities, angles and arguments in numbers. The recorded lists are shared by all calls in a
 * test and grow until cleared, so a case either clears them first or indexes past what earlier
 * calls left. Expected values take their constants by address through Kv and narrow to float at
 * chosen steps, because the order of rounding is part of what is compared.
 */
#include "title/effects/kind_effects_second.h"

#include <map>
#include <vector>

#include "host/runtime/fpu.h"
#include "title/effects/test_kind_fx.h"

namespace effects {
namespace {

using testing_fx::FxEmit;
using testing_fx::KindFxTest;
using math::Vec3f;

// Adds to the common fixture one kind object and the two globals these members read, planted
// afresh for each test.
class KindEffectsSecondTest : public KindFxTest {
 protected:
  // The base set-up comes first, since Kind() and the two stores work on the fixture's state.
  void SetUp() override {
    KindFxTest::SetUp();
    self = Kind();
    memory::Store32(0x2AFAC8, 0x6A0C8);  // the glow sprite's texture record
    // The shared zero vector. Still particles take their velocity from this address, and later
    // cases compare the address itself (velocityAt), not just the zeros stored there.
    memory::Ref<Vec3f>(0x2AFA3C) = {0.0f, 0.0f, 0.0f};
  }
  // P and D of most cases.
  const Vec3f P = {100.0f, 200.0f, 300.0f}, D = {0.0f, 3.0f, 0.0f};
  // The kind object passed to each member. Tests of variant-dependent members write the variant
  // into its 32-bit word at offset 20 before the call.
  uint32_t self = 0;
};

// One member's expected output: its address, whether it takes the extra start delay, the number of
// emissions per particle template, and the number of calls of each other sort.
struct MemberCase {
  uint32_t at;
  bool start;
  std::map<uint32_t, size_t> emits;
  size_t points, scaled, sprites, lights, bursts;
};

// The rows stand in the same order as the member declarations in the header, so a new member needs
// a row at the matching place. The counts hold for a kind object whose variant word is left as the
// fixture made it; 0xEBB40, for one, gives 40 here but 10 or 20 for other variants.
TEST_F(KindEffectsSecondTest, EveryMemberEmitsItsTemplatesAndCalls) {
  const std::vector<MemberCase> cases = {
      {0xEA3B4, false, {}, 0, 0, 1, 0, 0},
      {0xEA402, false, {{0x4509D8, 33}, {0x450A30, 17}}, 0, 0, 0, 0, 0},
      {0xEA748, true, {}, 0, 0, 0, 1, 0},
      {0xEA7D5, false, {{0x450B38, 20}}, 0, 0, 0, 0, 0},
      {0xEA8FA, false, {{0x450B90, 8}}, 0, 0, 0, 0, 0},
      {0xEA9C0, true, {}, 0, 0, 0, 1, 0},
      {0xEAA4D, false, {{0x450BE8, 12}, {0x450C40, 12}, {0x450B38, 12}}, 0, 0, 0, 0, 0},
      {0xEAB87, false, {{0x450CF0, 20}}, 0, 0, 0, 0, 0},
      {0xEACAD, true, {}, 0, 0, 0, 1, 0},
      {0xEAD3E, false, {{0x450D48, 10}, {0x450DA0, 5}}, 0, 0, 0, 0, 0},
      {0xEADFF, false, {{0x450DF8, 50}, {0x450E50, 50}}, 0, 0, 0, 0, 0},
      {0xEAF0E, true, {}, 0, 0, 0, 1, 0},
      {0xEAF9F, false, {{0x450EA8, 10}, {0x450F00, 5}}, 0, 0, 0, 0, 0},
      {0xEB060, false, {{0x450F58, 50}, {0x450FB0, 50}}, 0, 0, 0, 0, 0},
      {0xEB16F, false, {{0x451060, 5}, {0x451008, 5}}, 0, 0, 0, 0, 0},
      {0xEB3C4, true, {{0x451218, 17}}, 0, 2, 1, 1, 0},
      {0xEB6BE, false, {{0x4511C0, 10}}, 0, 0, 0, 0, 0},
      {0xEB769, false, {{0x451270, 108}}, 0, 0, 0, 0, 0},
      {0xEB8FE, true, {}, 0, 1, 0, 0, 0},
      {0xEB935, false, {{0x4512C8, 20}}, 0, 0, 0, 0, 0},
      {0xEB9D8, false, {}, 0, 1, 0, 0, 0},
      {0xEBA60, true, {}, 0, 1, 0, 1, 0},
      {0xEBB40, false, {{0x451378, 40}}, 0, 0, 0, 0, 0},
      {0xEBC76, false, {}, 0, 1, 0, 0, 0},
      {0xEBCDA, true, {{0x451428, 77}, {0x4513D0, 37}}, 0, 0, 0, 1, 0},
      {0xEBEEB, false, {{0x451480, 4}}, 0, 0, 0, 0, 0},
      {0xEBFEE, false, {}, 2, 0, 0, 0, 0},
      {0xECC69, false, {}, 1, 0, 0, 0, 0},
      {0xECCA4, false, {{0x451848, 6}}, 0, 0, 0, 0, 0},
      {0xED2E5, false, {{0x451A58, 100}}, 0, 0, 0, 0, 0},
      {0xEDC06, true, {}, 0, 1, 0, 1, 0},
      {0xEDCBA, false, {{0x451DC8, 20}}, 0, 0, 0, 0, 0},
      {0xEDD94, false, {}, 0, 0, 0, 0, 1},
  };
  for (const MemberCase& k : cases) {
    // All six lists are emptied, as the members share one test and leftovers would be counted for
    // the next row.
    emits.clear(), points.clear(), scaled.clear(), sprites.clear(), lights.clear(), bursts.clear();
    if (k.start)
      Start(k.at, self, P, D);
    else
      Op(k.at, self, P, D);
    // Tallies by template, so emission order is not checked here. Comparing whole maps also fails
    // on a template the row does not list, which a count per expected template would miss.
    std::map<uint32_t, size_t> got;
    for (const FxEmit& e : emits) ++got[e.def];
    EXPECT_EQ(got, k.emits) << std::hex << k.at;
    EXPECT_EQ(points.size(), k.points) << std::hex << k.at;
    EXPECT_EQ(scaled.size(), k.scaled) << std::hex << k.at;
    EXPECT_EQ(sprites.size(), k.sprites) << std::hex << k.at;
    EXPECT_EQ(lights.size(), k.lights) << std::hex << k.at;
    EXPECT_EQ(bursts.size(), k.bursts) << std::hex << k.at;
  }
}

// Fixes the fan's sweep: 33 angles in steps of 500 starting 8191 below the heading, so the last is
// h - 8191 + 16000 = h + 7809. A streak goes with passes 0, 2, ..., 32, which makes 17.
TEST_F(KindEffectsSecondTest, HeadingFanRuns33PassesAroundAnySignedHeading) {
  for (int32_t answer : {0, 0x7FFF, 0x18000}) {  // the last reads as -0x8000
    emits.clear(), calls.clear(), atan2Args.clear();
    atan2Answer = answer;
    Op(0xEA402, self, P, {4.0f, -5.0f, 6.0f});
    ASSERT_EQ(atan2Args.size(), 1u);
    EXPECT_EQ(atan2Args[0].first, 4.0f);  // D.x first
    EXPECT_EQ(atan2Args[0].second, -5.0f);
    // The heading is cut to 16 signed bits before the sweep. 0x18000 becomes -32768, the first
    // angle is -40959, and the sine and cosine see it as the unsigned 16-bit value 24577.
    const int32_t h = int16_t(answer);
    ASSERT_EQ(Count(0x4509D8), 33u) << answer;
    EXPECT_EQ(Count(0x450A30), 17u);
    // Cos then sin of each angle, from h - 8191 by 500.
    const std::vector<std::string> angles = Calls({"cos", "sin"});
    ASSERT_EQ(angles.size(), 66u);
    for (int32_t i = 0; i < 33; ++i) {
      const int32_t a = h - 8191 + 500 * i;
      EXPECT_EQ(angles[2 * i], "cos " + std::to_string(uint16_t(a)));
      EXPECT_EQ(angles[2 * i + 1], "sin " + std::to_string(uint16_t(a)));
    }
  }
  // The first pass in numbers: p = (P.x + sin, P.y + cos, P.z), v = (sin, cos, 0) * k, and
  // its streak w = v * K(0x1B4990) from p - w.
  const double a0 = Radians(int16_t(0x18000) - 8191);
  // The lists still hold the last turn of the loop, so these numbers belong to the answer 0x18000.
  const double k = Kv(0x1B4A6C), s = std::sin(a0), co = std::cos(a0);
  const FxEmit& first = emits[0];
  ExpectVec(first.p, {float(100.0 + s), float(200.0 + co), 300.0f});
  ExpectVec(first.v, {float(s * k), float(co * k), 0.0f});
  const FxEmit& streak = emits[1];
  EXPECT_EQ(streak.def, 0x450A30u);
  // The streak's velocity is scaled from the particle's velocity after that was narrowed to float,
  // and its start is set back by this narrowed w. Working from s and k directly could differ in
  // the last bit.
  const Vec3f w = {float(first.v.x * double(Kv(0x1B4990))), float(first.v.y * double(Kv(0x1B4990))), 0.0f};
  ExpectVec(streak.v, w);
  ExpectVec(streak.p, {float(first.p.x - double(w.x)), float(first.p.y - double(w.y)), 300.0f});
  EXPECT_EQ(emits[2].def, 0x4509D8u);  // the second pass has no streak
  EXPECT_EQ(emits[3].def, 0x4509D8u);
}

// 77 outer and 37 inner particles make 114. The inner ones belong to rings 0 and 1 alone, 20 + 17
// = 37, so these rings fill emissions 0 to 73 in outer-inner pairs and outer particles follow from
// 74.
TEST_F(KindEffectsSecondTest, ConeOfRingsEmits77And37InShrinkingRings) {
  const Vec3f v = {0.5f, -0.25f, 0.125f};  // every sampler draw
  Start(0xEBCDA, self, P, {0.0f, 0.0f, 2.0f});
  ASSERT_EQ(emits.size(), 114u);
  // Two draws per outer particle, 154 in all. The 37 inner particles add none of their own.
  EXPECT_EQ(Logged("sphere"), 2u * 77u);
  // Ring 0: 20 particles, each followed by its inner one; ring 1 has 17.
  const double sphereScale = Kv(0x1B4944);
  // Position of a ring particle when both draws return v: s scales the first draw, the fixed
  // sphereScale the second, and e is the distance along the direction, which shows in z alone
  // because the direction is (0, 0, 2). The nested casts narrow after each addition, in that
  // order.
  auto expected = [&](double s, double e) {
    return Vec3f{float(float(float(P.x + v.x * s) + float(v.x * sphereScale))),
                 float(float(float(P.y + v.y * s) + float(v.y * sphereScale))),
                 float(float(float(P.z + v.z * s) + float(v.z * sphereScale)) + e)};
  };
  // Floats near 300 lie about 3e-5 apart, so the tolerance of 1e-4 allows a few rounding steps in
  // the coordinates.
  ExpectVec(emits[0].p, expected(Kv(0x1B49E0), 0.0), 1e-4f);
  ExpectVec(emits[0].v, {0.0f, 0.0f, 1.0f});  // the unit direction itself
  EXPECT_EQ(emits[1].def, 0x4513D0u);
  // Ring 1 begins at emission 2 * 20 = 40. Its scale is one step less than ring 0's, and it sits
  // K(0x1B49D8) further along the direction.
  const double s1 = double(Kv(0x1B49E0)) - Kv(0x1B49D0);
  ExpectVec(emits[40].p, expected(s1, Kv(0x1B49D8)), 1e-4f);
  EXPECT_EQ(emits[40].def, 0x451428u);
  // Ring 2 onwards: only the outer template.
  EXPECT_EQ(emits[74].def, 0x451428u);
  EXPECT_EQ(emits[75].def, 0x451428u);
  // Light flash G.
  ASSERT_EQ(lights.size(), 1u);
  // The position followed by the twelve numbers of the flash set, in the order the light received
  // them.
  const std::vector<float> g = {P.x,          P.y,          P.z,          Kv(0x1B4A70), Kv(0x1B58D8),
                                Kv(0x1B4A6C), Kv(0x1B8434), Kv(0x1B4A70), Kv(0x1B58D8), Kv(0x1B4A6C),
                                0.0f,         Kv(0x1B7AD0), Kv(0x1B4994), 1.0f,         Kv(0x1B4990)};
  EXPECT_EQ(lights[0].values, g);
}

// The frame axes are given different lengths and swapped directions, so that mixing up two axes or
// normalising them changes the result. D has length 3 and must arrive as the unit vector (0, 1,
// 0).
TEST_F(KindEffectsSecondTest, DirectedBlastRingSpriteAndLight) {
  frameX = {0, 0, 2}, frameY = {0, 3, 0}, frameZ = {5, 0, 0};
  Start(0xEB3C4, self, P, D);
  ASSERT_EQ(scaled.size(), 2u);
  EXPECT_EQ(scaled[0].size, Kv(0x1C0814));
  EXPECT_EQ(scaled[0].def, 0x451168u);
  ExpectVec(scaled[0].v, {0.0f, Kv(0x1B4FD4), 0.0f});
  EXPECT_EQ(scaled[1].size, 1.0f);
  ExpectVec(scaled[1].v, {0.0f, 0.0f, 0.0f});
  ASSERT_EQ(fromDirection.size(), 1u);
  EXPECT_EQ(fromDirection[0], (std::vector<float>{100, 200, 300, 0, 1, 0, 1.0f}));
  // 17 passes at a = 0, 4000, ..., 64000, the sine first.
  const std::vector<std::string> angles = Calls({"sin", "cos"});
  ASSERT_EQ(angles.size(), 34u);
  EXPECT_EQ(angles[0], "sin 0");
  EXPECT_EQ(angles[1], "cos 0");
  // The last pass is 16 * 4000 = 64000, still below 65536, so no angle wraps.
  EXPECT_EQ(angles[33], "cos 64000");
  ASSERT_EQ(emits.size(), 17u);
  // e = (cos, 0, sin) in the frame: cos * frameX + sin * frameZ; v = e * K(0x1B4B2C) + D^ * K(0x1B49C8).
  const double a = Radians(8000), k = Kv(0x1B4B2C), w = Kv(0x1B49C8);
  const Vec3f e = {float(std::sin(a) * 5.0), 0.0f, float(std::cos(a) * 2.0)};
  ExpectVec(emits[2].v, {float(e.x * k), float(0.0 + w), float(e.z * k)}, 1e-5f);
  ExpectVec(emits[2].p, {float(100.0 + 0.5 * Kv(0x1B4B34)), float(200.0 - 0.25 * Kv(0x1B4B34)),
                         float(300.0 + 0.125 * Kv(0x1B4B34))},
            1e-4f);
  ASSERT_EQ(sprites.size(), 1u);
  const testing_fx::FxSprite& s = sprites[0];
  ExpectVec(s.p, P);
  EXPECT_EQ(s.bias, Kv(0x1B4798));
  EXPECT_EQ(s.size, Kv(0x1C4F94));
  EXPECT_EQ(s.red, 146);
  EXPECT_EQ(s.green, 75);
  EXPECT_EQ(s.blue, 75);
  EXPECT_EQ(s.alpha, 200);  // QueueSprite limits it to 128
  EXPECT_EQ(s.texture, 0x6A0C8u);
  EXPECT_EQ(s.rotation, 0u);
  EXPECT_EQ(s.flags, 2u);
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_EQ(lights[0].values, (std::vector<float>{P.x, P.y, P.z, Kv(0x1B7AFC), Kv(0x1B7AFC), Kv(0x1B5904),
                                                   Kv(0x1B8434), Kv(0x1B7AFC), Kv(0x1B7AFC), Kv(0x1B5904), 0.0f,
                                                   Kv(0x1B4A70), Kv(0x1B4A68), 1.0f, Kv(0x1B4990)}));
  EXPECT_EQ(lights[0].target, 0u);
  EXPECT_EQ(lights[0].allowNegative, 0u);
  // A single allocation is logged for the whole call, though it makes two sprays, a ring, a sprite
  // and a light.
  EXPECT_EQ(Logged("new 200"), 1u);
}

// Each of the five bursts samples the cone once, turns the two sampled vectors if the direction is
// not zero, and emits a tail particle followed by a tip particle, ten in all.
TEST_F(KindEffectsSecondTest, ConeBurstsTurnOnlyForANonZeroDirection) {
  const Vec3f o1 = {1.0f, 2.0f, 7.0f}, o2 = {0.5f, 1.5f, 40.0f};
  std::vector<std::vector<uint8_t>> shapes;
  // Stands in for the cone sampler: it keeps the 26 shape bytes for a later comparison and answers
  // with fixed vectors, so that the expected tip and tail can be worked out exactly.
  Fake<guest::Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x5FC34, [&](uint32_t shape, uint32_t a, uint32_t b) {
    calls.push_back("cone");
    std::vector<uint8_t> bytes(26);
    memory::CopyFromGuest(bytes.data(), shape, 26);
    shapes.push_back(bytes);
    EXPECT_EQ(memory::Ref<Vec3f>(a).x, 0.0f);  // both cleared first
    EXPECT_EQ(memory::Ref<Vec3f>(b).z, 0.0f);
    memory::Ref<Vec3f>(a) = o1;
    memory::Ref<Vec3f>(b) = o2;
  });
  // A NaN component has to count as zero here. In C++ the test d.x != 0 is true for NaN, so a
  // check written that way would turn the vectors and fail this case.
  for (const Vec3f d : {Vec3f{0, 0, 0}, Vec3f{NAN, 0, 0}}) {
    emits.clear(), calls.clear();
    Op(0xEB16F, self, P, d);
    EXPECT_EQ(Logged("rotate") + Logged("transform") + Logged("identity"), 0u);
    ASSERT_EQ(emits.size(), 10u);
    // In the shape's own frame: tip = P + o1 - o2 * k, tail = tip - o2 * k.
    const double k = Kv(0x1B4A24);
    // Each product and each sum is narrowed on its own, and the tail is computed from the already
    // narrowed tip.
    const Vec3f tip = {float(float(P.x + o1.x) - float(o2.x * k)), float(float(P.y + o1.y) - float(o2.y * k)),
                       float(float(P.z + o1.z) - float(o2.z * k))};
    const Vec3f tail = {float(tip.x - float(o2.x * k)), float(tip.y - float(o2.y * k)), float(tip.z - float(o2.z * k))};
    EXPECT_EQ(emits[0].def, 0x451060u);
    ExpectVec(emits[0].p, tail);
    ExpectVec(emits[0].v, o2);
    EXPECT_EQ(emits[1].def, 0x451008u);
    ExpectVec(emits[1].p, tip);
  }
  // The shape: base (0, 0, 7), velocity (1, 1, 40), speed spread 20, the rest 0.
  const std::vector<uint8_t> want = {0, 0, 0, 0, 7, 0, 1, 0, 1, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0};
  // Thirteen little-endian 16-bit words, matching kUpwardConeShape: 7 is at byte 4, 40 at byte 10
  // and 20 at byte 22.
  EXPECT_EQ(shapes[0], want);
  // (0, 0, 1) is not zero: both turns, about z by atan2(0, 0) + 0x4000, then about x.
  calls.clear(), atan2Args.clear();
  atan2Answer = 0x1234;
  Op(0xEB16F, self, P, {0.0f, 0.0f, 1.0f});
  // Only the turn about z gets the extra 0x4000; the turn about x uses the bare answer. Both use
  // the same planted answer, so the difference in the log comes from the member.
  EXPECT_EQ(Logged("rotate 2 " + std::to_string(0x1234 + 0x4000)), 5u);
  EXPECT_EQ(Logged("rotate 0 " + std::to_string(0x1234)), 5u);
  // Two vectors are transformed per burst, and atan2 is asked twice per burst, heading first and
  // climb second, which gives ten of each.
  EXPECT_EQ(Logged("transform"), 10u);
  ASSERT_EQ(atan2Args.size(), 10u);
  EXPECT_EQ(atan2Args[0], (std::pair<float, float>{0.0f, 0.0f}));
  EXPECT_EQ(atan2Args[1], (std::pair<float, float>{0.0f, 1.0f}));
  // A direction along negative x alone turns too.
  calls.clear(), atan2Args.clear();
  // A check for a component greater than zero would take this direction for zero and skip the
  // turns.
  Op(0xEB16F, self, P, {-2.0f, 0.0f, 0.0f});
  EXPECT_EQ(Logged("rotate 2 " + std::to_string(0x1234 + 0x4000)), 5u);
  EXPECT_EQ(Logged("transform"), 10u);
  ASSERT_EQ(atan2Args.size(), 10u);
  EXPECT_EQ(atan2Args[0], (std::pair<float, float>{0.0f, -2.0f}));
}

// The number of sphere draws must equal the number of passes even for variant 4, whose radius is
// 0. Skipping the draw as pointless would leave positions unchanged but fail the log count.
TEST_F(KindEffectsSecondTest, TrailByVariantDrawsTheSphereEvenWithNoRadius) {
  struct Case {
    int32_t variant;
    size_t passes;
    // The distance along the direction at pass 0, and the factor applied to the sphere draw.
    float e0, r;
  };
  const Case cases[] = {{4, 10, Kv(0x1B4990), 0.0f}, {30, 20, Kv(0x1B4944), 1.0f}, {0, 40, 1.0f, Kv(0x1B4944)},
                        {2, 40, 1.0f, Kv(0x1B4944)}};
  for (const Case& k : cases) {
    emits.clear(), calls.clear();
    memory::Store32(self + 20, uint32_t(k.variant));
    Op(0xEBB40, self, P, {0.0f, -2.0f, 0.0f});
    ASSERT_EQ(emits.size(), k.passes) << k.variant;
    EXPECT_EQ(Logged("sphere"), k.passes);
    // Stepping by passes - 1 visits just the first and the last pass, for example 0 and 9 of ten.
    for (size_t i = 0; i < k.passes; i += k.passes - 1) {
      // The distance falls by 1 per pass and goes negative. For variant 0 it starts at 1 and is
      // -38 at pass 39; as the unit direction is (0, -1, 0), y becomes 200 + 38 before the draw is
      // added.
      const double e = double(k.e0) - double(i);
      ExpectVec(emits[i].p, {float(P.x + 0.5 * k.r), float(float(P.y - e) - 0.25 * k.r), float(P.z + 0.125 * k.r)},
                1e-4f);
      EXPECT_EQ(emits[i].velocityAt, 0x2AFA3Cu);
    }
  }
}

// Variants 4 and 30 have sizes of their own, while 1 and 31 share another one. The start member
// and the plain member must choose alike, so both run for each variant.
TEST_F(KindEffectsSecondTest, VariantSizesAndLightFlashE) {
  struct Case {
    int32_t variant;
    float size;
  };
  for (const Case k : {Case{4, 1.0f}, Case{30, Kv(0x1B4B34)}, Case{1, Kv(0x1B4FD4)}, Case{31, Kv(0x1B4FD4)}}) {
    scaled.clear(), lights.clear();
    memory::Store32(self + 20, uint32_t(k.variant));
    Start(0xEBA60, self, P, D);
    Op(0xEBC76, self, P, D);
    ASSERT_EQ(scaled.size(), 2u);
    EXPECT_EQ(scaled[0].size, k.size) << k.variant;
    EXPECT_EQ(scaled[1].size, k.size);
    EXPECT_EQ(scaled[0].def, 0x451378u);
    EXPECT_EQ(lights.size(), 1u);  // the start only
  }
  // The lists were cleared at the top of each turn, so this is the light of the last variant, 31.
  EXPECT_EQ(lights[0].values, (std::vector<float>{P.x, P.y, P.z, Kv(0x1B58D8), Kv(0x1B58D8), Kv(0x1B58D8),
                                                   Kv(0x1B8434), Kv(0x1B5904), Kv(0x1B58D8), Kv(0x1B58D8), 0.0f,
                                                   Kv(0x1B7AD0), Kv(0x1B4994), 1.0f, Kv(0x1B4990)}));
  // A failed allocation skips the light and nothing else.
  scaled.clear(), lights.clear();
  // The light needs an allocation and the scaled spray does not, so the spray must still appear
  // when memory runs out.
  failAllocations = true;
  Start(0xEBA60, self, P, D);
  EXPECT_EQ(scaled.size(), 1u);
  EXPECT_TRUE(lights.empty());
}

// Checks the twelve constants of each set in the order the light receives them, behind the
// position. Zeros are part of the set and have to be passed too.
TEST_F(KindEffectsSecondTest, LightFlashSetsAToD) {
  struct Case {
    uint32_t at;
    std::vector<float> set;
  };
  const std::vector<Case> cases = {
      {0xEA748,
       {Kv(0x1B4A58), Kv(0x1B5904), Kv(0x1B4A58), Kv(0x1B8434), Kv(0x1B5904), Kv(0x1B5904), 0, 0, Kv(0x1B7AD0),
        Kv(0x1B4994), 1.0f, Kv(0x1B4990)}},
      {0xEA9C0, {Kv(0x1B478C), Kv(0x1B5920), 0, Kv(0x1B8434), 0, 0, 0, 0, Kv(0x1B7AD0), Kv(0x1B4994), 1.0f, Kv(0x1B4990)}},
      {0xEACAD,
       {Kv(0x1B842C), Kv(0x1B7B10), Kv(0x1B8430), Kv(0x1B8434), 0, 0, 0, 0, Kv(0x1B7AD0), Kv(0x1B4994), 1.0f,
        Kv(0x1B4990)}},
      {0xEAF0E,
       {Kv(0x1B5904), Kv(0x1B4A74), Kv(0x1B49F4), Kv(0x1B8434), 0, 0, 0, 0, Kv(0x1B7AD0), Kv(0x1B4994), 1.0f,
        Kv(0x1B4990)}},
  };
  for (const Case& k : cases) {
    lights.clear();
    Start(k.at, self, P, D);
    ASSERT_EQ(lights.size(), 1u);
    std::vector<float> want = {P.x, P.y, P.z};
    want.insert(want.end(), k.set.begin(), k.set.end());
    EXPECT_EQ(lights[0].values, want) << std::hex << k.at;
  }
}

// Ten points along the unit direction; the five passes from i = 5 on emit a second particle at the
// same point, giving 15.
TEST_F(KindEffectsSecondTest, LinesOfTenAlongTheDirection) {
  for (const auto& [at, defs] : std::vector<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>>{
           {0xEAD3E, {0x450D48, 0x450DA0}}, {0xEAF9F, {0x450EA8, 0x450F00}}}) {
    emits.clear();
    Op(at, self, P, {0.0f, 0.0f, -4.0f});
    ASSERT_EQ(emits.size(), 15u);
    // Points at e = 0, k, 2k, ... along (0, 0, -1); from the sixth on a second template too.
    double e = 0.0;
    // Runs ahead of i once the second template joins in: pass 5 fills emissions 5 and 6, pass 9
    // fills 13 and 14.
    size_t j = 0;
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(emits[j].def, defs.first);
      ExpectVec(emits[j].p, {P.x, P.y, float(P.z - e)});
      ++j;
      if (i > 4) {
        EXPECT_EQ(emits[j].def, defs.second);
        ExpectVec(emits[j].p, {P.x, P.y, float(P.z - e)});
        ++j;
      }
      // The distance is built by repeated addition, as i * k could round differently.
      e += Kv(0x1B4944);
    }
  }
}

// The running distance must be rounded as the thread's x87 control word says: 0x07F selects 24-bit
// precision and 0x27F selects 53-bit.
TEST_F(KindEffectsSecondTest, DistancesAccumulateAtTheThreadPrecision) {
  // 0.1f is not a short binary fraction, so repeated sums round at single precision and the two
  // control words can be told apart.
  PlantF32(0x1B4944, 0.1f);
  for (uint16_t word : {uint16_t(0x07F), uint16_t(0x27F)}) {
    emits.clear();
    c.fpuControl = word;
    Op(0xEAD3E, self, {0.0f, 0.0f, 1000.0f}, {0.0f, 0.0f, 1.0f});
    double e = 0.0;
    // Nine additions lead to pass 9, whose first particle is emission 13. In single precision each
    // sum is narrowed before the next addition; in double precision it is kept.
    for (int i = 0; i < 9; ++i) e = word == 0x07F ? double(float(e + double(0.1f))) : e + double(0.1f);
    const double z = word == 0x07F ? double(float(1000.0 + double(float(e)))) : 1000.0 + e;
    EXPECT_EQ(emits[13].p.z, float(z)) << word;
  }
}

TEST_F(KindEffectsSecondTest, SmallMembersInNumbers) {
  // The mid spin sprite turns by 500 per game tick.
  memory::Store32(0x2AFD58, 1001);
  Op(0xEA3B4, self, P, D);
  ASSERT_EQ(sprites.size(), 1u);
  // Only the low 16 bits are kept: 1001 * 500 = 500500, which leaves 41748.
  EXPECT_EQ(sprites[0].rotation, (1001u * 500u) & 0xFFFF);
  EXPECT_EQ(sprites[0].red, 200);
  EXPECT_EQ(sprites[0].green, 200);
  EXPECT_EQ(sprites[0].blue, 25);
  EXPECT_EQ(sprites[0].alpha, 14);
  EXPECT_EQ(sprites[0].flags, 7u);
  EXPECT_EQ(sprites[0].size, Kv(0x1B58EC));
  // The backward streak: s = r16 * K + K, v = -s along the direction, four at 1..4.
  emits.clear();
  // One random draw serves the whole call, so the four particles share the speed s and differ only
  // in position.
  randoms = {300};
  Op(0xEBEEB, self, P, {2.0f, 0.0f, 0.0f});
  const float s = float(float(300.0 * Kv(0x1C4F98)) + Kv(0x1B4FE8));
  ASSERT_EQ(emits.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    ExpectVec(emits[i].p, {float(P.x + (i + 1)), P.y, P.z});
    ExpectVec(emits[i].v, {-s, -0.0f, -0.0f});
  }
  // The still pairs and points.
  Op(0xEBFEE, self, P, D);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].size, Kv(0x1B49D8));
  EXPECT_EQ(points[0].count, 10);
  EXPECT_EQ(points[0].steps, 20);
  EXPECT_EQ(points[0].def, 0x451428u);
  EXPECT_EQ(points[1].size, Kv(0x1B4990));
  EXPECT_EQ(points[1].steps, 10);
  EXPECT_EQ(points[1].def, 0x451480u);
  // The list was not cleared after the pair above, so this call's record is at index 2.
  Op(0xECC69, self, P, D);
  EXPECT_EQ(points[2].size, Kv(0x1B4944));
  EXPECT_EQ(points[2].count, 15);
  EXPECT_EQ(points[2].def, 0x451798u);
  // The quiet burst.
  Op(0xEDD94, self, P, D);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0].size, Kv(0x1B4990));
  EXPECT_EQ(bursts[0].quiet, 1u);
  // Joined with a bitwise or, the three values are zero only if each one is zero.
  EXPECT_EQ(bursts[0].smoke | bursts[0].trail | bursts[0].shell, 0u);
}

// Besides its 100 particles the member must call the impact effect exactly once, with the
// unchanged position.
TEST_F(KindEffectsSecondTest, ImpactCloudEndsWithAnImpactEffectAtTheSamePoint) {
  struct Impact {
    uint32_t at;
    float size;
    int32_t kind, variant;
    uint32_t flags, burst;
  };
  std::vector<Impact> impacts;
  // The position is checked inside the fake, while the call is running, because the record keeps
  // only its guest address and the memory there may be reused afterwards.
  Fake<guest::Cdecl, void(uint32_t, float, int32_t, int32_t, uint32_t, uint32_t)>(
      0x72769, [&](uint32_t at, float size, int32_t kind, int32_t variant, uint32_t flags, uint32_t burst) {
        impacts.push_back({at, size, kind, variant, flags, burst});
        ExpectVec(memory::Ref<Vec3f>(at), P);
      });
  Op(0xED2E5, self, P, D);
  ASSERT_EQ(impacts.size(), 1u);
  EXPECT_EQ(impacts[0].size, Kv(0x1B49F4));
  EXPECT_EQ(impacts[0].kind, 20);
  EXPECT_EQ(impacts[0].variant, 0);
  EXPECT_EQ(impacts[0].flags, 0u);
  EXPECT_EQ(impacts[0].burst, 0u);
  EXPECT_EQ(emits.size(), 100u);
  ExpectVec(emits[0].v, {float(0.5 * Kv(0x1B8410)), float(-0.25 * Kv(0x1B8410)), float(0.125 * Kv(0x1B8410))});
}

// One chosen emission of a member's call, with its expected template, position and velocity. When
// still is set, v is not compared.
struct FirstEmission {
  uint32_t at;
  size_t index;  // which emission of the call
  uint32_t def;
  Vec3f p, v;
  bool still;  // the velocity is the shared zero vector itself
};

TEST_F(KindEffectsSecondTest, EmissionsInNumbers) {
  // The two queued vectors differ in each component, which shows which draw went into the position
  // and which into the velocity. 0xEAB87 has them the other way round from 0xEA8FA.
  const Vec3f v1 = {0.5f, -1.5f, 0.25f}, v2 = {-0.75f, 0.125f, 1.0f};
  // Position at P plus a scaled vector, with the product narrowed to float before the addition.
  auto plus = [&](const Vec3f& v, float k) {
    return Vec3f{float(P.x + double(float(v.x * double(k)))), float(P.y + double(float(v.y * double(k)))),
                 float(P.z + double(float(v.z * double(k))))};
  };
  auto times = [](const Vec3f& v, float k) {
    return Vec3f{float(v.x * double(k)), float(v.y * double(k)), float(v.z * double(k))};
  };
  const Vec3f zero = {0, 0, 0};
  const float kRing = Kv(0x1B4F3C);
  const std::vector<FirstEmission> cases = {
      {0xEA7D5, 0, 0x450B38, {P.x, float(P.y + 1.0), P.z}, zero, true},  // D^ * (1 - 0)
      {0xEA7D5, 1, 0x450B38, plus(v1, Kv(0x1B4FD4)), zero, true},
      {0xEA7D5, 2, 0x450B38, P, zero, true},                             // D^ * (1 - 1)
      {0xEA8FA, 0, 0x450B90, plus(v1, Kv(0x1B4FD4)), times(v2, Kv(0x1B4A6C)), false},
      {0xEAA4D, 0, 0x450BE8, plus(v1, Kv(0x1B4FE0)), zero, true},
      {0xEAA4D, 1, 0x450C40, plus(v1, Kv(0x1B4FE0)), zero, true},
      {0xEAA4D, 2, 0x450B38, plus(v2, Kv(0x1B4994)), zero, true},
      {0xEAB87, 0, 0x450CF0, plus(v2, Kv(0x1B4A68)), times(v1, Kv(0x1B4FF8)), false},  // velocity drawn first
      {0xEADFF, 1, 0x450E50, plus(v1, Kv(0x1B4788)), times(v2, Kv(0x1B4A6C)), false},
      {0xEB060, 0, 0x450F58, plus(v1, Kv(0x1B4788)), times(v2, Kv(0x1B4A6C)), false},
      {0xEB6BE, 0, 0x4511C0, plus(v1, Kv(0x1B4FD4)), zero, true},
      {0xEB769, 0, 0x451270, P, times(v1, Kv(0x1B4A68)), false},
      {0xEB769, 20, 0x451270, plus(Vec3f{0.5f, -0.25f, 0.125f}, Kv(0x1B4B34)), {kRing, 0.0f, 0.0f}, false},
      {0xEB769, 21, 0x451270, plus(Vec3f{0.5f, -0.25f, 0.125f}, Kv(0x1B4B34)), {kRing, -0.0f, 0.0f}, false},
      {0xEB935, 1, 0x4512C8, {P.x, float(P.y - 1.0), P.z}, zero, true},
      {0xECCA4, 0, 0x451848, P, zero, true},
      {0xECCA4, 1, 0x451848, P, times(v1, Kv(0x1B49F4)), false},
      {0xEDCBA, 0, 0x451DC8, {float(P.x + 0.5), float(float(P.y + Kv(0x1B4944)) - 1.5), float(P.z + 0.25)}, zero,
       true},
  };
  for (const FirstEmission& k : cases) {
    emits.clear();
    // Refilled for each case, so the member under test starts with v1 whatever the one before it
    // used up.
    vectors = {v1, v2};
    Op(k.at, self, P, D);
    ASSERT_GT(emits.size(), k.index) << std::hex << k.at;
    const FxEmit& e = emits[k.index];
    EXPECT_EQ(e.def, k.def) << std::hex << k.at << " " << k.index;
    ExpectVec(e.p, k.p, 1e-4f);
    // A still particle must point at the shared zero vector; a copy of it holding zeros would
    // fail.
    if (k.still)
      EXPECT_EQ(e.velocityAt, 0x2AFA3Cu) << std::hex << k.at;
    else
      ExpectVec(e.v, k.v, 1e-5f);
  }
  // The trail behind normalises with the exact normaliser.
  calls.clear();
  Op(0xEB935, self, P, D);
  EXPECT_EQ(Logged("vec3normalize"), 1u);
  // The still sprays.
  scaled.clear();
  lights.clear();
  Start(0xEB8FE, self, P, D);
  Op(0xEB9D8, self, P, D);
  Start(0xEDC06, self, P, D);
  ASSERT_EQ(scaled.size(), 3u);
  EXPECT_EQ(scaled[0].size, Kv(0x1B49FC));
  EXPECT_EQ(scaled[0].def, 0x4512C8u);
  EXPECT_EQ(scaled[1].size, 1.0f);
  EXPECT_EQ(scaled[1].def, 0x451320u);
  EXPECT_EQ(scaled[2].size, Kv(0x1B4B34));
  EXPECT_EQ(scaled[2].def, 0x451DC8u);
  for (const auto& s : scaled) ExpectVec(s.p, P);
  // Of the three spray members just called, only 0xEDC06 starts a light as well.
  EXPECT_EQ(lights.size(), 1u);
}

}  // namespace
}  // namespace effects
