/*
 * Runs the noise, Hermite and logarithm routines through their guest entry addresses and checks
 * what they return or leave in guest memory. The fixture plants the constants the routines read,
 * so expected values can be worked out by hand. The table tests seed NoiseRandomState themselves
 * before building, while the interpolation test writes its own table and needs no build.
 */
#include "title/math/noise.h"

#include <cmath>

#include "title/math/test_math.h"
#include "title/math/vector.h"

namespace math {
namespace {

// These must match the addresses given to GUEST_ROUTINE beside each routine.
constexpr uint32_t kBuildAt = 0x39096;
constexpr uint32_t kInterpolateAt = 0x37DB8;
constexpr uint32_t kHermiteAt = 0x36DAA;
constexpr uint32_t kHermiteVec3At = 0x38040;
constexpr uint32_t kLog2At = 0x37458;

class NoiseTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
    // With this scale a random target lies from -0.5 up to just under 1.5.
    PlantF32(kNoiseRandomScale.kAddress, 1.0f / 32768);
    PlantF32(kNoiseTableScale.kAddress, 16000.0f);
    PlantF32(kNoiseBlendStep.kAddress, 1.0f / 16);
    PlantF32(kNoiseResultScale.kAddress, 0.5f);
  }
  int16_t Entry(uint32_t n) { return int16_t(memory::Load16(kNoiseTable + 2 * n)); }
  double Interpolate(int32_t position) { return Call<guest::Cdecl, double(int32_t)>(kInterpolateAt, position); }
};

TEST_F(NoiseTest, TheTableTakes480DrawsIsRepeatableAndEndsAtZero) {
  uint32_t state = 12345;
  // Replays the generator alone, so a build that skipped the draws for its zero targets would end
  // on a different state.
  for (int i = 0; i < 480; ++i) state = state * 1664525u + 1013904223u;
  NoiseRandomState = 12345;
  Call<guest::Cdecl, void()>(kBuildAt);
  EXPECT_EQ(NoiseRandomState.Get(), state);
  std::vector<int16_t> first(256);
  bool varied = false;
  // Copies the entry and tests it in one expression; |= does not short-circuit, so the copy
  // continues after the first nonzero value.
  for (uint32_t n = 0; n < 256; ++n) varied |= (first[n] = Entry(n)) != 0;
  EXPECT_TRUE(varied);
  EXPECT_EQ(Entry(255), 0);
  // The same seed must give the same table, although the first build's values are still in memory.
  NoiseRandomState = 12345;
  Call<guest::Cdecl, void()>(kBuildAt);
  for (uint32_t n = 0; n < 256; ++n) EXPECT_EQ(Entry(n), first[n]);
}

// The table entry by entry, worked out from its recipe: four octaves weighted 1/8, 1/4, 1/2
// and 1 that walk to a new target every 1, 2, 4 and 8 entries, every target from entry 241
// on being 0.
TEST_F(NoiseTest, EveryEntryFollowsTheFourOctaves) {
  NoiseRandomState = 777;
  Call<guest::Cdecl, void()>(kBuildAt);
  uint32_t state = 777;
  const float weight[4] = {0.125f, 0.25f, 0.5f, 1.0f};
  float current[4] = {}, step[4] = {};
  for (uint32_t n = 0; n < 256; ++n) {
    for (uint32_t o = 0; o < 4; ++o) {
      if ((n & ((1u << o) - 1)) == 0) {
        state = state * 1664525u + 1013904223u;
        const float target = n >= 241 ? 0.0f : float(state >> 16) * (1.0f / 32768) - 0.5f;
        step[o] = (1.0f / float(1u << o)) * (target - current[o]);
      }
      current[o] = current[o] + step[o];
    }
    float sum = 0.0f;
    for (uint32_t o = 0; o < 4; ++o) sum = sum + current[o] * weight[o];
    // The comparison is exact, so the float operations above have to keep the order
    // BuildNoiseTable uses.
    EXPECT_EQ(Entry(n), int16_t(int32_t(sum * 16000.0f))) << n;
  }
}

TEST_F(NoiseTest, InterpolationWrapsAfter4096) {
  // A ramp from -1000 to 1550 makes neighbours differ by 10, except at the wrap from entry 255 to
  // entry 0.
  for (uint32_t n = 0; n < 256; ++n) memory::Store16(kNoiseTable + 2 * n, uint16_t(int16_t(n * 10 - 1000)));
  // Position 32 is entry 2 with no fraction: -980 halved is -490.
  EXPECT_EQ(Interpolate(32), 0.5 * Entry(2));
  EXPECT_EQ(Interpolate(4096), Interpolate(0));
  // The shift keeps the sign, so -16 becomes index -1, which masks to 255, the index of 4080.
  EXPECT_EQ(Interpolate(-16), Interpolate(4080));
  // Entry 255 blends into entry 0.
  EXPECT_EQ(Interpolate(4088), 0.5 * (0.5 * Entry(0) + 0.5 * Entry(255)));
  // Returning doubles must leave the x87 stack top where it began.
  EXPECT_EQ(c.fpuTop, 0u);
}

TEST_F(NoiseTest, HermiteEndsAndAFlatCurve) {
  using Sig = double(float, float, float, float, float);
  EXPECT_EQ((Call<guest::Cdecl, Sig>(kHermiteAt, 0.0f, 3.0f, 7.0f, 1.0f, -2.0f)), 3.0);
  EXPECT_NEAR((Call<guest::Cdecl, Sig>(kHermiteAt, 1.0f, 3.0f, 7.0f, 1.0f, -2.0f)), 7.0, 1e-6);
  // Equal ends and zero tangents leave only the two end weights, which add up to 1 at every t.
  for (float t : {0.25f, 0.5f, 0.9f}) EXPECT_NEAR((Call<guest::Cdecl, Sig>(kHermiteAt, t, 2.0f, 2.0f, 0.0f, 0.0f)), 2.0, 1e-6);

  Ptr<Vec3f> p0 = New<Vec3f>(), p1 = New<Vec3f>(), m0 = New<Vec3f>(), m1 = New<Vec3f>(), out = New<Vec3f>();
  *p0 = {1, 2, 3};
  *p1 = {4, 5, 6};
  *m0 = {1, 1, 1};
  *m1 = {-1, -1, -1};
  using VecSig = uint32_t(float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
  EXPECT_EQ((Call<guest::Cdecl, VecSig>(kHermiteVec3At, 0.0f, p0.address, p1.address, m0.address, m1.address,
                                        out.address)),
            out.address);
  // At t = 0 the tangents and p1 have weight 0, so out equals p0.
  EXPECT_EQ(out->y, 2.0f);
  Call<guest::Cdecl, VecSig>(kHermiteVec3At, 1.0f, p0.address, p1.address, m0.address, m1.address, out.address);
  EXPECT_EQ(out->z, 6.0f);
}

// Covers both sides of a power of two, a value with an empty low word, the largest positive input
// and a negative one, which returns 0 by the sign check.
TEST_F(NoiseTest, Log2OfA64BitValue) {
  struct Case {
    int64_t value;
    int32_t log;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {int64_t(1) << 32, 32}, {INT64_MAX, 62}, {-5, 0}};
  for (const Case& k : cases)
    EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t, uint32_t)>(kLog2At, uint32_t(k.value), uint32_t(uint64_t(k.value) >> 32))),
              k.log)
        << k.value;
}

}  // namespace
}  // namespace math
