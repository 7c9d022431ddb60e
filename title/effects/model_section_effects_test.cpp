/*
 * Checks the section spawners by calling them at their guest addresses, with the model,
 * allocation, sound and emission services replaced by fakes. SetUp plants the image constants and
 * installs fakes that are steered by some fixture fields and record their calls in others. A test
 * fills radii, enabled and script16, goes through Breakup, Sparks or Debris, and then compares the
 * records. Several tests assert the exact number of draws, so an added or dropped draw shows up
 * even when the output looks the same.
 */
#include "title/effects/model_section_effects.h"

#include <map>
#include <vector>

#include "title/effects/test_effect_objects.h"

namespace effects {
namespace {

using effect_testing::EffectObjectFakes;
using effect_testing::Lcg;
using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kModel = 0x6000000;

// One request for a placed section point. The radius and matrix are kept as addresses, so a test
// can tell whether 0 was passed.
struct SectionAsk {
  uint32_t model, pose;
  float x;
  int32_t heading, section;
  uint32_t radius, matrix;
  float scale;
};
// One debris constructor call; second tells which of the two constructors was reached.
struct Piece {
  bool second;
  uint32_t block;
  Vec3f at;
  int32_t kind;
};

class ModelSectionTest : public EffectObjectFakes {
 protected:
  void SetUp() override {
    EffectObjectFakes::SetUp();
    FakeSounds();
    PlantF32(0x1B3D48, 0.0f);
    PlantF32(0x1B8230, 10.0f);       // volume per breakup particle
    PlantF32(0x1B822C, 2.0f);        // spread per radius
    // With the 0.5 below, a draw d becomes d / 65536 - 0.5, which runs from -0.5 to just under
    // 0.5.
    PlantF32(0x1B4954, 1.0f / 65536);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B8228, 4.0f);        // breakup speed
    PlantF32(0x1B8224, 0.001f);      // breakup parameter per draw
    PlantF32(0x1B4788, 1.0f);        // spark jitter
    PlantF32(0x1B7B0C, 6.0f);        // spark speed
    // The section count follows radii, so clearing that vector gives a model without sections.
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this](uint32_t model) {
      EXPECT_EQ(model, kModel);
      return int32_t(radii.size());
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t model, uint32_t pose, float x, float, float, int32_t heading, int32_t n,
                        uint32_t centre, uint32_t radius, uint32_t matrix, float scale) {
          asks.push_back({model, pose, x, heading, n, radius, matrix, scale});
          // Section n is centred at x = 100 * n, which lets an emitted position tell the section
          // it came from.
          memory::Ref<Vec3f>(centre) = {100.0f * float(n), 7.0f, 9.0f};
          // Sparks and debris pass 0 here because they use just the centre.
          if (radius) memory::StoreF32(radius, radii[size_t(n)]);
        });
    Fake<Cdecl, uint32_t(uint32_t)>(0x45FFB, [this](uint32_t p) {
      // Copied during the call, because the point lies in argument slots that do not outlive it.
      nearAsked = memory::Ref<Vec3f>(p);
      return nearViewPoint;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x55FD7, [this](uint32_t model, uint32_t a, uint32_t b) {
      EXPECT_EQ(model, kModel);
      masks = {a, b};
    });
    Fake<Cdecl, uint8_t(uint32_t, int32_t)>(0x55FB8, [this](uint32_t, int32_t n) {
      tested.push_back(n);
      return uint8_t(enabled.count(n) ? 1 : 0);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [](uint32_t out, uint32_t m, uint32_t in) {
      // Read in full before out is written, since the sparks pass one address for both. The fake
      // doubles the point and adds the vector at byte 36 of the matrix.
      const Vec3f v = memory::Ref<Vec3f>(in);
      const Vec3f t = memory::Ref<Vec3f>(m + 36);
      memory::Ref<Vec3f>(out) = {v.x * 2 + t.x, v.y * 2 + t.y, v.z * 2 + t.z};
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x3EBBC, [this](uint32_t out) {
      ++samples;
      // A fixed sample that takes no 16-bit draw, so the draw totals in the spark tests count
      // section candidates alone.
      memory::Ref<Vec3f>(out) = {0.0f, 0.0f, 1.0f};
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, kDebrisBlockSize);
      return failNew ? 0u : AllocFilled(size);
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, int32_t)>(
        0xF6C82, [this](uint32_t self, float x, float y, float z, int32_t kind) {
          pieces.push_back({false, self, {x, y, z}, kind});
          return self;
        });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, int32_t)>(
        0xF6CCD, [this](uint32_t self, float x, float y, float z, int32_t kind) {
          pieces.push_back({true, self, {x, y, z}, kind});
          return self;
        });
  }

  // Pose, place (1, 2, 3) and scale 1.5 are fixed, and the tests check some of them in the
  // recorded requests.
  void Breakup(uint32_t object, uint32_t model, int32_t heading, float pushOut, uint32_t flag) {
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, float, float, float, int32_t, float, float, uint32_t)>(
        0x3F62C, object, model, 0x7700u, 1.0f, 2.0f, 3.0f, heading, 1.5f, pushOut, flag);
  }
  void Sparks(uint32_t matrix) {
    Call<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x3F8AA, kModel, 0x7700u, 1.0f, 2.0f, 3.0f, 0x100, 2.0f, matrix, 0xAAu, 0xBBu);
  }
  // Returns what the routine left in its count argument, which shows how far it counted down.
  int32_t Debris(uint32_t at, int32_t count, float pushOut, int32_t heading = 0x4000) {
    const uint32_t esp = c.esp;
    Call<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, uint32_t, int32_t, float, float)>(
        at, kModel, 0x7700u, 1.0f, 2.0f, 3.0f, heading, 0xDEADu, count, 1.5f, pushOut);
    // The ten argument words take 40 bytes below the old stack pointer, and count is the eighth,
    // 28 bytes in. The stack pointer is therefore saved before the call.
    return int32_t(memory::Load32(esp - 40 + 28));
  }

  std::vector<float> radii;
  std::vector<SectionAsk> asks;
  std::vector<int32_t> tested;
  std::map<int32_t, bool> enabled;
  std::pair<uint32_t, uint32_t> masks;
  std::vector<Piece> pieces;
  Vec3f nearAsked{};
  // Nonzero means the point is near the view centre, so sparks appear unless a test clears it.
  uint32_t nearViewPoint = 1;
  int samples = 0;
  bool failNew = false;
};

// The null model has to be caught before the state bit is added: the low state word stays 0x10.
TEST_F(ModelSectionTest, BreakupOfNoModelDoesNothing) {
  const uint32_t object = MakeObject({0, 0, 0});
  memory::Ref<core::GameObject>(object).stateMaskLow = 0x10;
  Breakup(object, 0, 0, 0.0f, 0);
  EXPECT_EQ(memory::Ref<core::GameObject>(object).stateMaskLow, 0x10u);
  EXPECT_TRUE(sounds.empty());
  EXPECT_TRUE(emissions.empty());
}

TEST_F(ModelSectionTest, BreakupMarksPendingPlaysAndSharesTheVolume) {
  const uint32_t object = MakeObject({0, 0, 0}, 0x1C);
  memory::Ref<core::GameObject>(object).stateMaskLow = 0x10;
  radii = {3.0f, 1.0f, 2.0f};  // volumes 27, 1 and 8 against 10 per particle: 3, 0 and 1
  Breakup(object, kModel, 0, 0.0f, 0);
  EXPECT_EQ(memory::Ref<core::GameObject>(object).stateMaskLow, 0x200010u);
  EXPECT_EQ(memory::Ref<core::GameObject>(object).stateMaskHigh, 0x1Cu);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(lookups[0], (std::pair<uint32_t, uint32_t>{0x1B47DC, kBreakupSoundItem}));
  EXPECT_EQ(sounds[0].at.z, 3.0f);
  EXPECT_EQ(Count(kBreakupTemplate), 4u);
  ASSERT_EQ(asks.size(), 3u);
  EXPECT_EQ(asks[2].section, 2);
  EXPECT_EQ(asks[0].pose, 0x7700u);
  EXPECT_EQ(asks[0].scale, 1.5f);
  // Radius 2 gives a spread of 4, and offsets reach at most 0.5 either way, so x stays within 2 of
  // 200.
  EXPECT_NEAR(emissions[3].at.x, 200.0f, 2.0f);  // the last comes from section 2
  EXPECT_EQ(draws, 4 * 7);
}

TEST_F(ModelSectionTest, BreakupParticleFromSevenDraws) {
  // Volume 8 against 10 leaves -2 after one particle, so the loop stops there.
  radii = {2.0f};  // one particle
  const uint32_t object = MakeObject({0, 0, 0});
  // 49152 maps to 0.25, 16384 to -0.25.
  script16 = {49152, 16384, 32768, 16384, 49152, 32768, 1000};
  // Heading 0x4000 is a quarter turn, with sine 1 and cosine 0, so the push-out of 2 shows up in y
  // alone.
  Breakup(object, kModel, 0x4000, 2.0f, 1);
  ASSERT_FALSE(emissions.empty());
  const effect_testing::Emission& e = emissions[0];
  EXPECT_EQ(e.def, kBreakupTemplateB);
  // spread 4: x takes the second draw, y the first, z the third; push-out 2 along the heading.
  ASSERT_EQ(emissions.size(), 1u);
  EXPECT_EQ(e.at.x, 0.0f - 1.0f);
  EXPECT_EQ(e.at.y, 7.0f + 1.0f + 2.0f);
  EXPECT_EQ(e.at.z, 9.0f);
  EXPECT_EQ(e.velocity.x, 1.0f);   // the fifth draw
  EXPECT_EQ(e.velocity.y, -1.0f);  // the fourth
  EXPECT_EQ(e.velocity.z, 0.0f);
  // The seventh draw, 1000, times 0.001.
  EXPECT_FLOAT_EQ(e.preAge, 1.0f);
  EXPECT_EQ(angles, (std::vector<int32_t>{0x4000, 0x4000}));
}

TEST_F(ModelSectionTest, SparksComeFromEnabledSections) {
  radii.assign(8, 1.0f);
  enabled = {{3, true}};
  PlantU32(effect_testing::kGameTickAt, 8);
  script16 = {3};  // the first candidate is enabled
  Sparks(0);
  EXPECT_EQ(nearAsked.x, 1.0f);
  EXPECT_EQ(nearAsked.z, 3.0f);
  EXPECT_EQ(masks, (std::pair<uint32_t, uint32_t>{0xAA, 0xBB}));
  ASSERT_FALSE(asks.empty());
  EXPECT_EQ(asks[0].section, 3);
  EXPECT_EQ(asks[0].radius, 0u);
  EXPECT_EQ(asks[0].heading, 0x100);
  // Twice: the centre moves by a sample, the first template, then a flying one on a tick of 4.
  ASSERT_GE(emissions.size(), 4u);
  EXPECT_EQ(emissions[0].def, kSparkTemplate);
  // The centre's z of 9 plus one sample of length 1 at jitter 1.
  EXPECT_EQ(emissions[0].at.z, 10.0f);
  EXPECT_EQ(emissions[0].velocity.x, 0.0f);
  EXPECT_EQ(emissions[1].def, kSparkFlyTemplate);
  EXPECT_EQ(emissions[1].velocity.z, 6.0f);
  EXPECT_EQ(emissions[2].at.z, 11.0f);  // the moves add up

  // A tick that is even but not a multiple of 4 emits only the first template.
  PlantU32(effect_testing::kGameTickAt, 6);
  emissions.clear();
  script16 = {3};
  Sparks(0);
  // A lower bound, because the passes after the first draw beyond the script and may also land on
  // section 3.
  EXPECT_GE(Count(kSparkTemplate), 2u);
  EXPECT_EQ(Count(kSparkFlyTemplate), 0u);
}

TEST_F(ModelSectionTest, SparksSkipAPassAfterFiveFailedTests) {
  radii.assign(8, 1.0f);
  PlantU32(effect_testing::kGameTickAt, 9);
  enabled = {{5, true}};
  // The first pass tests 0, 1, 2, 3, 4 and has drawn a sixth candidate; the second finds 5.
  script16 = {0, 1, 2, 3, 4, 6, 13};
  // 7 is a disabled section, and a hundred of them cover the 48 draws of the eight passes that
  // remain.
  for (int i = 0; i < 100; ++i) script16.push_back(7);
  Sparks(0);
  EXPECT_EQ(std::vector<int32_t>(tested.begin(), tested.begin() + 6), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(Count(kSparkFlyTemplate), 0u);  // tick 9
  EXPECT_EQ(Count(kSparkTemplate), 2u);     // only the second pass found a section
  // Six for the failed first pass, one for the second, which accepts 13 % 8 = 5 at once, and six
  // for each of the eight passes that fail after it.
  EXPECT_EQ(draws, 6 + 1 + 8 * 6);
}

TEST_F(ModelSectionTest, SparksThroughAMatrixAndNotAwayFromTheView) {
  radii.assign(2, 1.0f);
  // Both sections are enabled, so a pass accepts its first candidate whatever is drawn.
  enabled = {{0, true}, {1, true}};
  const uint32_t m = Alloc(48);
  memory::Ref<Vec3f>(m + 36) = {1000.0f, 0.0f, 0.0f};
  script16 = {0};
  Sparks(m);
  // (0, 7, 9) - (1, 2, 3), times 2, plus the translation, then the sample.
  EXPECT_EQ(emissions[0].at.x, 998.0f);
  EXPECT_EQ(emissions[0].at.y, 10.0f);
  EXPECT_EQ(emissions[0].at.z, 13.0f);

  emissions.clear();
  draws = 0;
  // Away from the view the routine returns before it draws. With radii cleared further down, it is
  // the section count of 0 that stops it.
  nearViewPoint = 0;
  Sparks(0);
  EXPECT_TRUE(emissions.empty());
  EXPECT_EQ(draws, 0);
  nearViewPoint = 1;
  radii.clear();
  Sparks(0);
  EXPECT_EQ(draws, 0);
}

TEST_F(ModelSectionTest, DebrisKindsFollowTheirGenerator) {
  radii.assign(4, 1.0f);
  // Seeds whose next draw mod 10 gives each row of the kind table.
  std::map<uint32_t, uint32_t> seedOf;
  // Tries seeds upwards until each of the ten remainders has one; emplace keeps the first seed
  // found for a remainder.
  for (uint32_t s = 1; seedOf.size() < 10; ++s) seedOf.emplace((Lcg(s) >> 16) % 10, s);
  const int32_t kindOf[10] = {2, 3, 3, 4, 4, 4, 4, 4, 4, 4};
  for (uint32_t t = 0; t < 10; ++t) {
    SCOPED_TRACE(t);
    pieces.clear();
    DebrisSeedState = seedOf[t];
    EXPECT_EQ(Debris(0x3FA8E, 1, 0.0f), 0);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].kind, kindOf[t]);
    EXPECT_FALSE(pieces[0].second);
    // One piece advances the generator by exactly one step.
    EXPECT_EQ(DebrisSeedState.Get(), Lcg(seedOf[t]));
  }
}

TEST_F(ModelSectionTest, DebrisCountsDownSkipsFailedBlocksAndPushesOut) {
  radii.assign(4, 1.0f);
  // With four sections, 6 picks section 2 for the piece whose block fails, then 1 and 3 serve the
  // two that succeed. The failed piece still asks for its point, so the successful ones start at
  // asks[1].
  script16 = {6, 1, 3};
  failNew = true;
  EXPECT_EQ(Debris(0x3FBAD, 1, 0.0f), 0);
  EXPECT_TRUE(pieces.empty());
  failNew = false;
  EXPECT_EQ(Debris(0x3FBAD, 2, 2.0f, 0x14000), 0);  // heading taken as a signed 16-bit angle
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_TRUE(pieces[0].second);
  EXPECT_EQ(asks[1].section, 1);
  EXPECT_EQ(asks[2].section, 3);
  EXPECT_EQ(asks[1].radius, 0u);
  // The cosine of 0x4000 is 0, so x stays at the centre of section 3.
  EXPECT_EQ(pieces[1].at.x, 300.0f);
  EXPECT_EQ(pieces[1].at.y, 9.0f);  // 7 + 2 * sin(0x4000)
  EXPECT_EQ(angles[0], 0x4000);

  pieces.clear();
  EXPECT_EQ(Debris(0x3FA8E, 0, 0.0f), 0);
  // A count of zero or less comes back unchanged, as does any count when the model has no
  // sections.
  EXPECT_EQ(Debris(0x3FA8E, -2, 0.0f), -2);
  radii.clear();
  EXPECT_EQ(Debris(0x3FA8E, 3, 0.0f), 3);
  EXPECT_TRUE(pieces.empty());
}

TEST_F(ModelSectionTest, PresetDestructorTakesTheMembersThenTheBase) {
  std::vector<uint32_t> order;
  // Both member fakes append to one list, which makes their order visible; the base destructor's
  // call is recorded in destroyed.
  Fake<Thiscall, void(uint32_t)>(0x1039B8, [&](uint32_t m) { order.push_back(m); });
  Fake<Thiscall, void(uint32_t)>(0x10513A, [&](uint32_t m) { order.push_back(m); });
  Call<Thiscall, void(uint32_t)>(0x3FCCC, 0x500000u);
  EXPECT_EQ(order, (std::vector<uint32_t>{0x500000 + 360, 0x500000 + 312}));
  EXPECT_EQ(destroyed, std::vector<uint32_t>{0x500000});
}

}  // namespace
}  // namespace effects
