/*
 * Checks the template colours and the choice by light through guest calls, with the template
 * routine and the light map sampler replaced by fakes. The first fake stores its arguments as a
 * Reinit, so a colour test reads back two records, lit first and shaded second. The second returns
 * a sample that the test changes between calls.
 */
#include "title/effects/impact_colours.h"

#include <cmath>
#include <limits>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace effects {
namespace {

using guest::Cdecl;

// The arguments of one template call. The values run red, green, blue, alpha for the start and
// then the same four for the end, so index 3 and index 7 are the alphas.
struct Reinit {
  uint32_t def;
  int32_t values[8];
  float size, endSize, gravity;
  int32_t lifetime, kind, texture;
  uint32_t expiry;
};

class ImpactColoursTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The planted floats differ from one another, so a swapped size, end size or gravity shows up
    // in the record.
    PlantF32(0x1B8250, 1.5f);
    PlantF32(0x1B8254, 4.5f);
    PlantF32(0x1B821C, -0.25f);
    PlantF32(0x1B8068, 0.5f);  // light threshold
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float, float,
                     float, int32_t, int32_t, int32_t, uint32_t)>(
        0x60126, [this](uint32_t def, int32_t r, int32_t g, int32_t b, int32_t a, int32_t er, int32_t eg, int32_t eb,
                        int32_t ea, float size, float endSize, float gravity, int32_t lifetime, int32_t kind,
                        int32_t texture, uint32_t expiry) {
          reinits.push_back({def, {r, g, b, a, er, eg, eb, ea}, size, endSize, gravity, lifetime, kind, texture, expiry});
        });
  }
  std::vector<Reinit> reinits;
};

TEST_F(ImpactColoursTest, LitTakesTheColoursAndShadedHalvesThem) {
  // The alphas passed here, 99 and 77, differ from the fixed 50 and 0, which proves that they are
  // dropped.
  Call<Cdecl, void(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)>(0x3FCED, 10, -5, 85, 99,
                                                                                           92, 85, -6, 77);
  ASSERT_EQ(reinits.size(), 2u);
  const Reinit& lit = reinits[0];
  EXPECT_EQ(lit.def, kImpactParticleLit);
  EXPECT_EQ(std::vector<int32_t>(lit.values, lit.values + 8), (std::vector<int32_t>{10, -5, 85, 50, 92, 85, -6, 0}));
  const Reinit& shaded = reinits[1];
  EXPECT_EQ(shaded.def, kImpactParticleShaded);
  // Halved toward minus infinity: -5 becomes -3; the alphas stay 50 and 0.
  EXPECT_EQ(std::vector<int32_t>(shaded.values, shaded.values + 8),
            (std::vector<int32_t>{5, -3, 42, 50, 46, 42, -3, 0}));
  // Colour is the only difference between the two records; the remaining fields must match in
  // both.
  for (const Reinit& r : reinits) {
    EXPECT_EQ(r.size, 1.5f);
    EXPECT_EQ(r.endSize, 4.5f);
    EXPECT_EQ(r.gravity, -0.25f);
    EXPECT_EQ(r.lifetime, 2);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.texture, 2);
    EXPECT_EQ(r.expiry, 0u);
  }
}

TEST_F(ImpactColoursTest, ResetGivesTheBuiltInPair) {
  Call<Cdecl, void()>(0x4101F);
  ASSERT_EQ(reinits.size(), 2u);
  EXPECT_EQ(std::vector<int32_t>(reinits[0].values, reinits[0].values + 8),
            (std::vector<int32_t>{92, 90, 64, 50, 92, 85, 64, 0}));
  // 85 is odd, so its half is cut from 42.5 to 42.
  EXPECT_EQ(reinits[1].values[5], 42);  // the shaded end green
  EXPECT_EQ(std::vector<int32_t>(reinits[1].values, reinits[1].values + 8),
            (std::vector<int32_t>{46, 45, 32, 50, 46, 42, 32, 0}));
}

TEST_F(ImpactColoursTest, ChoiceFollowsTheLightMap) {
  PlantU32(kCurrentLevelGeometryWord, 0x6A0000);
  // The fake captures this by reference, so the loop below can change the answer without
  // installing it again.
  double sample = 0.0;
  Fake<Cdecl, double(uint32_t, float, float, float)>(0x7863F, [&](uint32_t level, float x, float y, float z) {
    // The level is the word stored at kCurrentLevelGeometryWord, not the address of that word.
    EXPECT_EQ(level, 0x6A0000u);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(z, 3.0f);
    return sample;
  });
  auto p = New<math::Vec3f>();
  *p = {1.0f, 2.0f, 3.0f};
  // The planted threshold is 0.5: an equal sample is still lit, 0.49 is shaded, and NaN, which
  // fails the comparison, is shaded too.
  struct Case {
    double sample;
    uint32_t def;
  } cases[] = {{0.5, kImpactParticleLit},
               {1.0, kImpactParticleLit},
               {0.49, kImpactParticleShaded},
               {std::numeric_limits<double>::quiet_NaN(), kImpactParticleShaded}};
  for (const Case& k : cases) {
    sample = k.sample;
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x3FDB5, p.address)), k.def);
  }
}

}  // namespace
}  // namespace effects
