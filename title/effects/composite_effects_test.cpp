/*
 * Plays recipes through the guest entry point with the routines they call replaced by fakes, and
 * checks what each recipe passes on. Table writes a recipe's address into the entry for a kind,
 * Spawn makes the call, and the fakes append what they receive to vectors for the test to compare.
 * Queued draws and vectors must stand in the order the recipe takes them. Records pile up from one
 * spawn to the next, so a test that spawns twice either clears them or counts the total. Expected
 * positions and velocities are computed from image constants read with Kv, cast to float at the
 * intermediate steps.
 */
#include "title/effects/composite_effects.h"

#include <map>
#include <string>
#include <vector>

#include "title/effects/test_kind_fx.h"
#include "title/libs/entries.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using testing_fx::FxEmit;
using testing_fx::FxEntry;
using testing_fx::KindFxTest;

constexpr uint32_t kImpactTemplate = 0x2C7700;  // what the impact template choice answers
constexpr uint32_t kOtherRoutine = 0x4D000;     // an entry of the table that names no recipe

// One call of the faked glow constructor: the block it was given and the position passed with it.
struct Glow {
  uint32_t block;
  Vec3f p;
};

class CompositeEffectsTest : public KindFxTest {
 protected:
  void SetUp() override {
    KindFxTest::SetUp();
    // The flash test expects this value back as its sprite's texture.
    memory::Store32(0x2AFAC8, 0x6A0C8);
    // Stands in for the view check. It records the position asked about, so a test can tell a
    // spawn that was refused from one that never asked.
    Fake<Cdecl, uint32_t(uint32_t)>(0x45FFB, [this](uint32_t p) {
      calls.push_back("nearview");
      asked.push_back(memory::Ref<Vec3f>(p));
      return near ? 1u : 0u;
    });
    // Both vector sources go through the same helper, and the letter keeps them apart. Only the
    // second returns a value to its caller.
    Fake<Thiscall, void(uint32_t)>(0x3EB36, [this](uint32_t v) { Vector("S", v); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x3EBBC, [this](uint32_t v) { return Vector("V", v); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x3FDB5, [this](uint32_t p) {
      chosenAt.push_back(memory::Ref<Vec3f>(p));
      return kImpactTemplate;
    });
    // Returns the block it was given, as a constructor called through its this pointer does here.
    Fake<Thiscall, uint32_t(uint32_t, float, float, float)>(0x3ECD7, [this](uint32_t b, float x, float y, float z) {
      glows.push_back({b, {x, y, z}});
      return b;
    });
    // The template constructor. Its fifteen arguments after self are kept in call order as floats,
    // so one vector comparison covers the integers and the floats together.
    Fake<Thiscall, uint32_t(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float,
                            float, float, int32_t, int32_t, int32_t, uint32_t)>(
        0x601E9, [this](uint32_t self, int32_t r0, int32_t g0, int32_t b0, int32_t a0, int32_t r1, int32_t g1,
                        int32_t b1, int32_t a1, float s0, float s1, float g, int32_t l, int32_t k, int32_t t,
                        uint32_t expiry) {
          built.push_back(self);
          builtValues[self] = {float(r0), float(g0), float(b0), float(a0), float(r1), float(g1), float(b1),
                               float(a1), s0,        s1,        g,         float(l),  float(k),  float(t),
                               float(expiry)};
          return self;
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t)>(
        libs::kSnprintfAt, [](uint32_t buffer, uint32_t size, uint32_t format, int32_t n) {
          // The fake ignores the format's text and builds the name itself, so the address is the
          // only check that the recipe passed the right format.
          EXPECT_EQ(format, 0x1B8468u);
          const std::string text = "spark" + std::to_string(n);
          memory::WriteGuestCString(buffer, text, size);
          return int32_t(text.size());
        });
    PlantString(0x1B47DC, "sounds");
  }
  // A cdecl call must leave the guest stack where it began, so each spawn also checks that the
  // stack pointer is back at the top.
  void Spawn(int32_t kind, const Vec3f& p, const Vec3f& d) {
    Call<Cdecl, void(int32_t, float, float, float, float, float, float)>(kSpawnCompositeEffectAt, kind, p.x, p.y, p.z,
                                                                          d.x, d.y, d.z);
    EXPECT_EQ(c.esp, kStackTop);
  }
  // Kind k plays `body`.
  void Table(int32_t kind, uint32_t body) { PlantU32(kCompositeKindTable + 4 * uint32_t(kind - 1), body); }
  // Leaves asked, chosenAt and builtValues alone, as well as guest memory. Template guard bits set
  // by one spawn therefore still hold for the next.
  void Clear() {
    emits.clear(), bursts.clear(), sprites.clear(), lights.clear(), sounds.clear(), glows.clear(), calls.clear();
    built.clear(), found.clear();
  }

  // With a zero D, recipes that use the direction take their undirected path. Tests that need a
  // direction pass their own.
  const Vec3f P = {1000.0f, 2000.0f, 3000.0f}, D = {0.0f, 0.0f, 0.0f};
  bool near = true;
  std::vector<Vec3f> asked, chosenAt;
  std::vector<Glow> glows;
  std::vector<uint32_t> built;
  // Keyed by template address, so building a template again would overwrite its values. The built
  // vector is what shows repeats.
  std::map<uint32_t, std::vector<float>> builtValues;
};

// One row of expected output: particle counts by template address, then the number of bursts,
// sprites, lights and sounds. The kind matters because some recipes choose their template by it.
struct BodyCase {
  uint32_t body;
  int32_t kind;
  std::map<uint32_t, size_t> emits;
  size_t bursts, sprites, lights, sounds;
};

// Counts outputs only; places and speeds are left to the tests below. The glow recipe has no row
// here because its count depends on a seed, which its own test sets.
TEST_F(CompositeEffectsTest, EveryRecipeEmitsItsTemplates) {
  // Any value but zero lets the level sparks play. With zero the first row would emit nothing.
  memory::Store32(kCompositeLevelStateWord, 3);
  const std::vector<BodyCase> cases = {
      {kBodySparksLevel, 7, {{0x2C12F0, 300}}, 0, 0, 0, 1},
      {kBodySparks, 7, {{0x2C12F0, 300}}, 0, 0, 0, 1},
      {kBodySparks, 1, {{0x2C1298, 300}}, 0, 0, 0, 1},
      {kBodyImpactCloud, 7, {{kImpactTemplate, 150}}, 0, 0, 0, 0},
      {kBodyCloudRaised, 7, {{0x2C13A0, 150}}, 0, 0, 0, 0},
      {kBodyCloudScattered, 7, {{0x2C13F8, 150}}, 0, 0, 0, 0},
      {kBodyRisingPuffsA, 7, {{0x2C1450, 3}}, 0, 0, 0, 0},
      {kBodyRisingPuffsB, 7, {{0x2C14A8, 3}}, 0, 0, 0, 0},
      {kBodyCloudLarge, 7, {{0x2C1500, 300}}, 0, 0, 0, 0},
      {kBodyTwoClouds, 7, {{0x2C1558, 25}, {0x2C15B0, 80}}, 0, 0, 0, 0},
      {kBodyTwoCloudsSmall, 7, {{0x2C1608, 15}, {0x2C1660, 20}}, 0, 0, 0, 0},
      {kBodyTwoCloudsSmall, 11, {{0x2C1608, 15}, {0x2C1660, 20}, {0x2C16B8, 5}}, 0, 0, 0, 0},
      {kBodyDiscByKind, 13, {{0x2C1710, 1}}, 0, 0, 0, 0},
      {kBodyDiscByKind, 14, {{0x2C1768, 1}}, 0, 0, 0, 0},
      {kBodyDiscByKind, 15, {{0x2C17C0, 1}}, 0, 0, 0, 0},
      {kBodyDiscByKind, 12, {}, 0, 0, 0, 0},
      {kBodyDiscA, 7, {{0x2C1818, 1}}, 0, 0, 0, 0},
      {kBodyDiscB, 7, {{0x2C1870, 1}}, 0, 0, 0, 0},
      {kBodySingle, 7, {{0x2C18C8, 1}}, 0, 0, 0, 0},
      {kBodyLaunch, 7, {{0x2C1920, 1}}, 0, 0, 0, 0},
      {kBodyTwoPuffsUp, 7, {{0x2C19D0, 5}, {0x2C1A28, 5}}, 0, 0, 0, 0},
      {kBodyFountainPair, 7, {{0x2C1A80, 1}, {0x2C1AD8, 1}}, 0, 0, 0, 0},
      {kBodyFlash, 7, {}, 0, 1, 1, 0},
      {kBodyBall, 7, {{0x2C1B30, 10}}, 0, 0, 0, 0},
      {kBodyBallSpray, 7, {{0x2C1B88, 100}, {0x2C1BE0, 100}}, 0, 0, 0, 0},
      {kBodyAlongDirection, 7, {{0x2C1C38, 1}}, 0, 0, 0, 0},
      {kBodyBurst, 7, {}, 1, 0, 0, 0},
      {kBodyBurstLarge, 7, {}, 1, 0, 0, 0},
      {kBodyBurstOwnTemplates, 7, {}, 1, 0, 0, 0},
      {kBodyConeSpray, 7, {{0x2C1080, 5}}, 0, 0, 0, 0},
      {kBodyShellA, 7, {{0x2C1C90, 100}}, 0, 0, 0, 0},
      {kBodyShellB, 7, {{0x2C1CE8, 100}}, 0, 0, 0, 0},
  };
  for (const BodyCase& k : cases) {
    Clear();
    randoms.assign(2000, 3);  // R(10) is never 0 here
    Table(k.kind, k.body);
    Spawn(k.kind, P, {0.0f, 1.0f, 0.0f});
    // Comparing whole maps fails on an unexpected template as well as on a wrong count. An empty
    // map, as for the disc recipe with kind 12, demands that nothing is emitted.
    std::map<uint32_t, size_t> got;
    for (const FxEmit& e : emits) ++got[e.def];
    EXPECT_EQ(got, k.emits) << std::hex << k.body << " kind " << std::dec << k.kind;
    EXPECT_EQ(bursts.size(), k.bursts) << std::hex << k.body;
    EXPECT_EQ(sprites.size(), k.sprites) << std::hex << k.body;
    EXPECT_EQ(lights.size(), k.lights) << std::hex << k.body;
    EXPECT_EQ(sounds.size(), k.sounds) << std::hex << k.body;
  }
}

TEST_F(CompositeEffectsTest, OnlyKindFivePlaysFarFromTheView) {
  // Every kind gets the same one-particle recipe, so any difference in the result comes from the
  // kind number and not from the table.
  for (int32_t kind = 1; kind <= 32; ++kind) Table(kind, kBodySingle);
  near = false;
  Spawn(7, P, D);
  EXPECT_TRUE(emits.empty());
  ASSERT_EQ(asked.size(), 1u);
  ExpectVec(asked[0], P);
  Spawn(5, P, D);
  EXPECT_EQ(emits.size(), 1u);
  EXPECT_EQ(asked.size(), 1u);  // kind 5 does not ask
  // Kinds outside 1..32 play nothing, even near the view.
  near = true;
  emits.clear();
  // The entry index is kind - 1, so 0 and 33 would read just before and just after the table. The
  // spawns of 1 and 32 below show that both ends of the range still play.
  for (int32_t kind : {0, 33, -1, 1000}) Spawn(kind, P, D);
  EXPECT_TRUE(emits.empty());
  Spawn(1, P, D);
  Spawn(32, P, D);
  EXPECT_EQ(emits.size(), 2u);
}

// An address outside the known recipes is called as a cdecl routine with the same seven arguments,
// so a table entry may point at other guest code.
TEST_F(CompositeEffectsTest, AnEntryThatNamesNoRecipeRunsAsARoutine) {
  Table(9, kOtherRoutine);
  std::vector<float> args;
  int32_t kindSeen = 0;
  Fake<Cdecl, void(int32_t, float, float, float, float, float, float)>(
      kOtherRoutine, [&](int32_t k, float x, float y, float z, float dx, float dy, float dz) {
        kindSeen = k;
        args = {x, y, z, dx, dy, dz};
      });
  Spawn(9, P, {4.0f, 5.0f, 6.0f});
  EXPECT_EQ(kindSeen, 9);
  EXPECT_EQ(args, (std::vector<float>{1000, 2000, 3000, 4, 5, 6}));
}

TEST_F(CompositeEffectsTest, DiscKindsEmitOneParticleOfTheirOwnTemplate) {
  Table(13, kBodyDiscByKind);
  Table(15, kBodyDiscByKind);
  randoms = {0x4000, 1000, 3000};  // the angle, r, then the height draw
  Spawn(13, P, D);
  ASSERT_EQ(emits.size(), 1u);
  EXPECT_EQ(emits[0].def, 0x2C1710u);
  const double k = Kv(0x1B4FE8), unit = Kv(0x1B4954);
  // The radius is the second draw scaled to a float. It is rounded here, before the sine and
  // cosine are applied, because the rounding point affects the last digits.
  const double r = float(1000.0 * unit);
  // Angle 0x4000: cos 0, sin 1.
  ExpectVec(emits[0].p, {float(P.x + float(k * float(r * std::cos(Radians(0x4000))))), float(P.y + float(k * r)),
                         float(P.z + float(float(float(3000.0 * unit) - Kv(0x1B4990)) * k))},
            1e-2f);
  ExpectVec(emits[0].v, {0.0f, 0.0f, 0.0f});
  emits.clear();
  Spawn(15, P, D);
  EXPECT_EQ(Defs(), (std::vector<uint32_t>{0x2C17C0}));
}

TEST_F(CompositeEffectsTest, GlowSpritesAreThreeOrFourFromThePowerSeed) {
  Table(3, kBodyGlowSprites);
  // The generator's step, repeated here so the test can predict the draws. Unsigned arithmetic
  // wraps at 32 bits, which the sequence depends on.
  auto step = [](uint32_t s) { return s * 1664525u + 1013904223u; };
  // Seeds whose first step sets bit 16 or leaves it clear.
  uint32_t withBit = 0, withoutBit = 0;
  // Starts at 1 so that 0 can mean not found yet. Seed 1 steps to 1015568748, where bit 16 is
  // clear, and seed 2 to 1017233273, where it is set, so the loop ends after two rounds.
  for (uint32_t s = 1; !withBit || !withoutBit; ++s) ((step(s) >> 16) & 1 ? withBit : withoutBit) = s;
  for (const auto& [seed, n] : {std::pair<uint32_t, size_t>{withBit, 4}, {withoutBit, 3}}) {
    glows.clear(), calls.clear();
    memory::Store32(kPowerSeedStateWord, seed);
    Spawn(3, P, D);
    ASSERT_EQ(glows.size(), n);
    EXPECT_EQ(Logged("new 96"), n);
    // The first step only decides the count. The glows' own draws start from the state after it.
    uint32_t s = step(seed);
    for (size_t i = 0; i < n; ++i) {
      // Three steps for each glow, in x, y, z order, using the upper half of the state. Remainders
      // give 0 to 11 for x and y, and 0 to 17 for z.
      const uint32_t s1 = (s = step(s)) >> 16, s2 = (s = step(s)) >> 16, s3 = (s = step(s)) >> 16;
      ExpectVec(glows[i].p, {float(float(P.x - Kv(0x1B49E0)) + float(s1 % 12)),
                             float(float(P.y - Kv(0x1B49E0)) + float(s2 % 12)), float(P.z + float(s3 % 18))});
    }
    // The state written back must include every step: 1 + 3 * 4 = 13 for four glows, 1 + 3 * 3 =
    // 10 for three.
    EXPECT_EQ(memory::Load32(kPowerSeedStateWord), s);
    EXPECT_EQ(draws, 0);  // the shared generator is left alone
  }
  glows.clear();
  // When the allocation fails, the constructor must not run on the null block.
  failAllocations = true;
  Spawn(3, P, D);
  EXPECT_TRUE(glows.empty());
}

TEST_F(CompositeEffectsTest, BurstTemplatesAreBuiltOnce) {
  Table(4, kBodyBurstOwnTemplates);
  Spawn(4, P, D);
  EXPECT_EQ(built, (std::vector<uint32_t>{0x2C1188, 0x2C1130, 0x2C10D8}));
  // Three templates built, three low guard bits set: 1 + 2 + 4 = 7.
  EXPECT_EQ(memory::Load8(0x2C11E0), 7);
  EXPECT_EQ(builtValues[0x2C1188], (std::vector<float>{0, 240, 0, 200, 160, 160, 160, 170, Kv(0x1B49D8),
                                                        Kv(0x1B8424), Kv(0x1B8428), 2, 2, 2, 0}));
  EXPECT_EQ(builtValues[0x2C1130],
            (std::vector<float>{0, 128, 0, 128, 0, 16, 0, 32, Kv(0x1B841C), Kv(0x1B8420), 0, 1, 1, 6, 0}));
  // The 257 shows that these arguments travel as full integers; cut to a byte it would arrive as
  // 1. The -10 values of the cone template below depend on the same thing.
  EXPECT_EQ(builtValues[0x2C10D8],
            (std::vector<float>{64, 64, 112, 257, 16, 16, 64, 0, Kv(0x1B8418), Kv(0x1B80A8), 0, 1, 1, 2, 0}));
  // The second spawn finds the guards set, so the build count stays at 3 while a second burst is
  // still emitted with the same template addresses.
  Spawn(4, P, D);
  EXPECT_EQ(built.size(), 3u);
  ASSERT_EQ(bursts.size(), 2u);
  for (const auto& b : bursts) {
    ExpectVec(b.p, P);
    EXPECT_EQ(b.size, Kv(0x1B4FD4));
    EXPECT_EQ(b.smoke, 0x2C1188u);
    EXPECT_EQ(b.trail, 0x2C1130u);
    EXPECT_EQ(b.shell, 0x2C10D8u);
    EXPECT_EQ(b.quiet, 0u);
  }
  // A guard bit already set keeps its template as it is.
  built.clear();
  memory::Store8(0x2C11E0, 0xFF);
  Table(6, kBodyConeSpray);
  Spawn(6, P, D);
  EXPECT_TRUE(built.empty());
  // Leaves only the cone template's bit clear among the low four. Building it adds 8, so 0x07
  // becomes 0x0F and the burst bits are kept.
  memory::Store8(0x2C11E0, 0x07);
  Spawn(6, P, D);
  EXPECT_EQ(built, (std::vector<uint32_t>{0x2C1080}));
  EXPECT_EQ(memory::Load8(0x2C11E0), 0x0F);
  EXPECT_EQ(builtValues[0x2C1080], (std::vector<float>{255, 200, 48, 176, -10, -10, -10, 0, Kv(0x1B8410),
                                                        Kv(0x1B8414), 0, 2, 1, 1, 0}));
}

TEST_F(CompositeEffectsTest, ConeSprayTurnsForAnyDirectionNotZero) {
  Table(2, kBodyConeSpray);
  coneOffset = {1.0f, 2.0f, 7.0f};
  coneVelocity = {0.5f, 0.25f, 40.0f};
  // With a zero direction the cone's offset and velocity are used as drawn, with no rotation.
  Spawn(2, P, D);
  EXPECT_EQ(Logged("rotate"), 0u);
  ASSERT_EQ(emits.size(), 5u);
  ExpectVec(emits[0].p, {P.x + 1.0f, P.y + 2.0f, P.z + 7.0f});
  ExpectVec(emits[0].v, coneVelocity);
  EXPECT_EQ(Logged("cone"), 5u);
  // NaN compares unequal to zero, so a direction holding one counts as a direction and is turned
  // like any other.
  for (const Vec3f d : {Vec3f{0.0f, 0.0f, 1.0f}, Vec3f{NAN, 0.0f, 0.0f}}) {
    calls.clear(), atan2Args.clear();
    atan2Answer = 0x100;
    Spawn(2, P, d);
    // Both rotations use the faked angle 0x100, the first with a quarter turn added: 0x100 +
    // 0x4000 = 0x4100. Five particles give five of each rotation and two transforms apiece, 10 in
    // all.
    EXPECT_EQ(Logged("rotate 2 " + std::to_string(0x4100)), 5u);
    EXPECT_EQ(Logged("rotate 0 256"), 5u);
    EXPECT_EQ(Logged("transform"), 10u);
  }
}

TEST_F(CompositeEffectsTest, SparksWaitForTheLevelStateAndPickOneOfFourSounds) {
  Table(16, kBodySparksLevel);
  memory::Store32(kCompositeLevelStateWord, 0);
  Spawn(16, P, D);
  EXPECT_TRUE(emits.empty());
  // The level word is tested before any random draw, so a waiting effect does not disturb the
  // shared random sequence.
  EXPECT_EQ(draws, 0);
  memory::Store32(kCompositeLevelStateWord, 1);
  // Centre: three R(12); the sound's n = (draw & 3) + 1 = 3.
  randoms = {5, 6, 7, 0x1232};
  vectors = {{0.0f, 0.0f, 2.0f}};  // u's direction (normalised), then the default for every S
  Spawn(16, P, D);
  EXPECT_EQ(found, (std::vector<std::string>{"sounds/spark3"}));
  ASSERT_EQ(sounds.size(), 1u);
  // The sound plays at the point passed in, while the sparks start around the randomly shifted
  // centre.
  ExpectVec(sounds[0].p, P);
  ASSERT_EQ(emits.size(), 300u);
  const double k = Kv(0x1B49E0);
  const Vec3f centre = {float(float(P.x - k) + 5.0f), float(float(P.y - k) + 6.0f), float(float(P.z - k) + 7.0f)};
  // Each spark: w = S * K, s = F, velocity w + s * u; position S + centre.
  const Vec3f s = {0.5f, -0.25f, 0.125f};
  ExpectVec(emits[0].p, {centre.x + s.x, centre.y + s.y, centre.z + s.z}, 1e-3f);
  const double uz = float(float(1.0 * Kv(0x1B8480)) + Kv(0x1B8070));
  // The four queued draws went to the centre and the sound, so the first spark's factor is the
  // fifth draw: 0x4000 + 0x111 * 5 = 17749 before scaling.
  const double f = float(double(0x4000 + 0x111 * 5) * Kv(0x1B4954));  // the fixture's fifth draw
  const double kw = Kv(0x1B8464);
  // The direction u has only a z part, so x and y show the spark's own vector alone.
  ExpectVec(emits[0].v, {float(s.x * kw), float(s.y * kw), float(float(s.z * kw) + float(f * uz))}, 1e-2f);
}

TEST_F(CompositeEffectsTest, CloudsAroundARandomCentre) {
  Table(6, kBodyCloudRaised);
  Table(7, kBodyCloudRaised);
  // Both kinds share one recipe and must start at the same place; only the speed constant differs.
  for (int32_t kind : {6, 7}) {
    emits.clear();
    randoms = {1, 2, 3};
    vectors = {{0.5f, 0.5f, 0.5f}};
    Spawn(kind, P, D);
    const double k = Kv(0x1B49E0);
    // The queued vector sets the velocity only. The position is the shifted centre, with z raised
    // by a further constant.
    ExpectVec(emits[0].p, {float(float(P.x - k) + 1.0f), float(float(P.y - k) + 2.0f),
                           float(float(float(P.z - k) + 3.0f) + Kv(0x1B4FEC))});
    const double speed = kind == 6 ? Kv(0x1B4E0C) : Kv(0x1B845C);
    ExpectVec(emits[0].v, {float(0.5 * speed), float(0.5 * speed), float(0.5 * speed)});
  }
  // The impact cloud asks for its template at each particle's place.
  Table(8, kBodyImpactCloud);
  chosenAt.clear(), emits.clear();
  // The first three draws place the centre. The next three, 7, 8 and 9, move the first particle 1,
  // 2 and 3 units from it.
  randoms = {10, 11, 12, 7, 8, 9};
  Spawn(8, P, D);
  ASSERT_EQ(chosenAt.size(), 150u);
  const double k = Kv(0x1B4994);
  ExpectVec(chosenAt[0], {float(float(float(P.x - k) + 10.0f) + 1.0f), float(float(float(P.y - k) + 11.0f) + 2.0f),
                          float(float(float(P.z - Kv(0x1B4FEC)) + 12.0f) + 3.0f)});
  // The particle must appear exactly where its template was asked for, or the choice would belong
  // to another point.
  ExpectVec(emits[0].p, chosenAt[0]);
}

TEST_F(CompositeEffectsTest, LaunchAddsItsSecondParticleOnceInTen) {
  Table(10, kBodyLaunch);
  // The second particle needs a draw that divides by 10: 20 and 30 give two particles, 21 and 29
  // one.
  for (const auto& [draw, n] : {std::pair<uint32_t, size_t>{20, 2}, {21, 1}, {29, 1}, {30, 2}}) {
    emits.clear();
    randoms = {draw};
    vectors = {{1.0f, 2.0f, 3.0f}};
    Spawn(10, P, D);
    ASSERT_EQ(emits.size(), n) << draw;
    const double k = Kv(0x1B5C4C);
    const Vec3f u = {float(1.0 * k), float(2.0 * k), float(float(3.0 * k) + Kv(0x1B5C48))};
    ExpectVec(emits[0].v, u);
    // The second particle follows the first's velocity scaled by one constant, including the z
    // part added above.
    if (n == 2) ExpectVec(emits[1].v, {float(u.x * Kv(0x1B4A0C)), float(u.y * Kv(0x1B4A0C)), float(u.z * Kv(0x1B4A0C))});
  }
}

TEST_F(CompositeEffectsTest, FlashQueuesItsSpriteAndLight) {
  Table(12, kBodyFlash);
  Spawn(12, P, D);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].bias, Kv(0x1B4798));
  EXPECT_EQ(sprites[0].size, Kv(0x1B8438));
  EXPECT_EQ(sprites[0].red, 146);
  EXPECT_EQ(sprites[0].green, 70);
  EXPECT_EQ(sprites[0].blue, 201);
  EXPECT_EQ(sprites[0].alpha, 255);
  EXPECT_EQ(sprites[0].texture, 0x6A0C8u);
  EXPECT_EQ(sprites[0].rotation, 0u);
  EXPECT_EQ(sprites[0].flags, 2u);
  ASSERT_EQ(lights.size(), 1u);
  // The light sits exactly at P, with no random shift.
  EXPECT_EQ(lights[0].values,
            (std::vector<float>{P.x, P.y, P.z, Kv(0x1B842C), Kv(0x1B7B10), Kv(0x1B8430), Kv(0x1B8434), 0, 0, 0, 0,
                                Kv(0x1B7AD0), Kv(0x1B4994), 1.0f, Kv(0x1B4990)}));
  EXPECT_EQ(Logged("new 200"), 1u);
}

}  // namespace
}  // namespace effects
