#include "title/math/vectors.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/runtime/fpu.h"
#include "title/math/handles_and_floats.h"
#include "title/math/test_math.h"

namespace math {
namespace {

constexpr uint32_t kVectorsLengthAt = 0x112B8;
constexpr uint32_t kNormalizeAt = 0x112FF;
constexpr uint32_t kDistanceAt = 0x11343;
constexpr uint32_t kDistanceSquaredAt = 0x1139B;
constexpr uint32_t kVec2NormalizeAt = 0x37395;
constexpr uint32_t kDotOfDifferenceAt = 0x37531;
constexpr uint32_t kDotOfDifference2DAt = 0x3755A;
constexpr uint32_t kQuatNormalizeAt = 0x373DD;
constexpr uint32_t kQuatAxisAngleAt = 0x38A6A;
constexpr uint32_t kQuatMultiplyAt = 0x38AE4;
constexpr uint32_t kBoundsEmptyAt = 0x37F04;
constexpr uint32_t kBoundsMergeAt = 0x37E42;
constexpr uint32_t kCrossAt = 0x16B25;
constexpr uint32_t kVectorsLengthSquaredAt = 0x1730D;
constexpr uint32_t kVectorsVec3fNormalizeAt = 0x1732C;
constexpr uint32_t kAddAt = 0x172D8;
constexpr uint32_t kInvSqrtAt = 0x14616;
constexpr uint32_t kPowfAt = 0x1436F;
constexpr uint32_t kFmodfAt = 0x14302;
constexpr uint32_t kClearBlockAt = 0x1467B;
constexpr uint32_t kHandleInitAt = 0x13C80;
constexpr uint32_t kHandleInitFromAt = 0x13C94;
constexpr uint32_t kHandleDestroyAt = 0x13CAC;
constexpr uint32_t kHitRecordAt = 0x13CB4;
constexpr uint32_t kHitRecordDestroyAt = 0x13CF1;
constexpr uint32_t kGetWord44At = 0x13C7C;
constexpr uint32_t kObjectHandleSetAt = 0xD0246;
constexpr uint32_t kReleaseLinksAt = 0x528A8;

// The bit trick's offset as the image holds it (the nearest float to 0x5F3759DF).
constexpr float kOffset = 1597463040.0f;

class VectorsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
    PlantF32(kInvSqrtFactor.kAddress, -0.5f);
    PlantF32(kInvSqrtOffset.kAddress, kOffset);
    PlantF32(kTwoTo32.kAddress, 4294967296.0f);
    PlantF32(kEmptyBoxMin.kAddress, 1e30f);
    PlantF32(kEmptyBoxMax.kAddress, -1e30f);
  }
  uint32_t Vec(float x, float y, float z) {
    Ptr<Vec3f> v = New<Vec3f>();
    *v = {x, y, z};
    return v.address;
  }
  Vec3f At(uint32_t a) { return memory::Ref<Vec3f>(a); }
  float InvSqrt(float x) { return float(Call<guest::Cdecl, double(float)>(kInvSqrtAt, x)); }
  void Vec3fNormalizeAt24Bits(uint16_t word, bool faked);
};

TEST_F(VectorsTest, LengthsAndDistances) {
  EXPECT_EQ((Call<guest::Cdecl, double(uint32_t)>(kVectorsLengthAt, Vec(3, 4, 0))), 5.0);
  EXPECT_EQ((Call<guest::Cdecl, double(uint32_t)>(kVectorsLengthAt, Vec(0, 0, 0))), 0.0);
  EXPECT_EQ((Call<guest::Cdecl, double(uint32_t, uint32_t)>(kDistanceAt, Vec(4, 6, 1), Vec(1, 2, 1))), 5.0);
  EXPECT_EQ((Call<guest::Cdecl, double(uint32_t, uint32_t)>(kDistanceSquaredAt, Vec(4, 6, 2), Vec(1, 2, 1))), 26.0);
  EXPECT_EQ(c.fpuTop, 0u);
}

TEST_F(VectorsTest, NormalizeLeavesTheLengthOnTheX87StackAndAZeroVectorBecomesNaN) {
  uint32_t v = Vec(0, 3, 4);
  EXPECT_EQ((Call<guest::Cdecl, double(uint32_t)>(kNormalizeAt, v)), 5.0);
  EXPECT_FLOAT_EQ(At(v).y, 0.6f);
  EXPECT_FLOAT_EQ(At(v).z, 0.8f);
  uint32_t zero = Vec(0, 0, 0);
  EXPECT_EQ((Call<guest::Cdecl, double(uint32_t)>(kNormalizeAt, zero)), 0.0);
  EXPECT_TRUE(std::isnan(At(zero).x) && std::isnan(At(zero).y) && std::isnan(At(zero).z));
}

TEST_F(VectorsTest, InvSqrtApproxIsTheRawBitTrickAndLeavesItsBitsInTheArgumentSlot) {
  const float r = InvSqrt(1.0f);
  uint32_t bits;
  std::memcpy(&bits, &r, 4);
  EXPECT_EQ(bits, uint32_t(int64_t(kOffset) - 532676608));
  EXPECT_EQ(memory::Load32(c.esp - 4), bits);  // the argument slot the call used
  EXPECT_NEAR(InvSqrt(4.0f), 0.5f, 0.02f);
  EXPECT_NE(InvSqrt(4.0f), 0.5f);  // no refinement step
}

// At each precision and rounding the estimate's steps round as the word says, one at a time: the
// model below. The image's factor and offset are varied across float's range (zeros, the
// smallest and largest values and infinities, products and sums that leave float's range at
// either end, factors whose products with the word have bits below a float's precision); the
// inputs include zeros, negative words, the smallest and largest floats and a NaN.
TEST_F(VectorsTest, InvSqrtApproxRoundsEachStepAsTheWordSays) {
  const float low = std::ldexp(1.0f, -64), high = std::ldexp(1.0f, 64);
  const float factors[] = {-0.5f,
                           -0.4999f,
                           0.3f,
                           low,
                           std::nextafter(low, 0.0f),
                           -std::nextafter(high, 0.0f),
                           high,
                           std::ldexp(1.0f, 100),
                           3 * std::numeric_limits<float>::denorm_min(),
                           1.5f * std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::infinity(),
                           0.0f,
                           -0.0f};
  const float offsets[] = {kOffset,
                           0.0f,
                           -0.0f,
                           -low,
                           std::nextafter(low, 0.0f),
                           std::nextafter(high, 0.0f),
                           -high,
                           1.0f,
                           -kOffset,
                           std::numeric_limits<float>::max(),
                           -std::numeric_limits<float>::max(),
                           -std::numeric_limits<float>::infinity()};
  const float inputs[] = {1.0f,
                          25.0f,
                          0.7f,
                          1.1f,
                          3.3f,
                          123.456f,
                          1e-20f,
                          7e20f,
                          0.0f,
                          -0.0f,
                          -4.0f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::quiet_NaN(),
                          3e-39f};
  for (const uint16_t word : {uint16_t(0x07F), uint16_t(0x47F), uint16_t(0x87F), uint16_t(0xC7F), uint16_t(0x27F)}) {
    fpu::ScopedControlWord scoped(word);
    const bool single = (word & fpu::kPrecisionMask) == fpu::kPrecision24;
    auto r = [&](double v) { return single ? fpu::RoundTo24Bits(v, word & fpu::kRoundingMask) : v; };
    for (const float factor : factors) {
      for (const float offset : offsets) {
        PlantF32(kInvSqrtFactor.kAddress, factor);
        PlantF32(kInvSqrtOffset.kAddress, offset);
        for (const float x : inputs) {
          const int32_t bits = std::bit_cast<int32_t>(x);
          double u = double(bits);
          if (bits < 0) u = r(u + 4294967296.0);
          const double sum = r(r(double(factor) * u) + double(offset));
          const uint32_t want = std::bit_cast<uint32_t>(std::bit_cast<float>(fpu::Truncate(sum)));
          EXPECT_EQ(std::bit_cast<uint32_t>(InvSqrt(x)), want)
              << "word " << word << ", factor " << factor << ", offset " << offset << ", input " << x;
        }
      }
    }
  }
}

TEST_F(VectorsTest, FloatWrappersOfTheCRuntime) {
  struct Case {
    uint32_t at;
    float a, b;
    double result;
  } cases[] = {{kFmodfAt, 7.5f, 2.0f, 1.5}, {kFmodfAt, -1.0f, 3.0f, -1.0}, {kPowfAt, 2.0f, -1.0f, 0.5},
               {kPowfAt, 8.0f, -1.0f, 0.125}};
  for (const Case& k : cases) EXPECT_EQ((Call<guest::Cdecl, double(float, float)>(k.at, k.a, k.b)), k.result);
}

TEST_F(VectorsTest, Vec3fNormalizeScalesByTheEstimateAndPopsItsResultPointer) {
  const float s = InvSqrt(25.0f);
  uint32_t v = Vec(3, 0, 4), out = Vec(9, 9, 9);
  c.ecx = v;
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kVectorsVec3fNormalizeAt, v, out)), out);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(At(v).x, 3 * s);
  EXPECT_EQ(At(v).z, 4 * s);
  EXPECT_EQ(At(out).x, 3 * s);
  EXPECT_EQ(At(out).y, 0.0f);
  uint32_t zero = Vec(0, 0, 0);
  Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kVectorsVec3fNormalizeAt, zero, out);
  EXPECT_EQ(At(zero).x, 0.0f);
  EXPECT_EQ(At(out).z, 0.0f);
}

// At 24 bits every x87 step rounds to 24 bits with the double's exponent range: the model
// below rounds each step so. The vectors reach past float's range in their squares (large and
// tiny components, one of them alone), sit at both sides of 2^-50 and 2^50, and mix zeros and
// signs; an estimate faked to a value no float holds is scaled by as it is. In every rounding,
// each step rounds as the word says: the image's estimate for each word in turn (its own routine
// checked in after the first call, so that the rest run in line), then the faked one.
TEST_F(VectorsTest, Vec3fNormalizeAt24BitsRoundsEveryStep) {
  for (const bool faked : {false, true}) {
    for (const uint16_t word : {uint16_t(0x07F), uint16_t(0x47F), uint16_t(0x87F), uint16_t(0xC7F)}) {
      SCOPED_TRACE(testing::Message() << "word " << std::hex << word);
      Vec3fNormalizeAt24Bits(word, faked);
    }
  }
}

void VectorsTest::Vec3fNormalizeAt24Bits(uint16_t word, bool faked) {
  fpu::ScopedControlWord single(word);
  auto r = [word](double v) { return fpu::RoundTo24Bits(v, word & fpu::kRoundingMask); };
  auto estimate = [&](float x) {
    int32_t bits;
    std::memcpy(&bits, &x, 4);
    double u = double(bits);
    if (bits < 0) u = r(u + 4294967296.0);
    return double(std::bit_cast<float>(fpu::Truncate(r(r(-0.5 * u) + kOffset))));
  };
  auto normalized = [&](Vec3f v, auto&& inverse) {
    const double s2 = r(r(r(double(v.x) * v.x) + r(double(v.y) * v.y)) + r(double(v.z) * v.z));
    const double s = inverse(float(s2));
    return Vec3f{float(r(v.x * s)), float(r(v.y * s)), float(r(v.z * s))};
  };
  const float big = std::ldexp(1.0f, 50), small = std::ldexp(1.0f, -50);
  const Vec3f cases[] = {{3, 0, 4},
                         {-1.1f, 2.3f, -0.7f},
                         {std::nextafter(big, 0.0f), 1.5f, -big / 3},
                         {big, 0, 0},
                         {big * 1.5f, 3e9f, -1},
                         {1e25f, -2e24f, 5e24f},
                         {small, -small * 1.25f, small * 1.75f},
                         {std::nextafter(small, 0.0f), small * 3, 0},
                         {1e-30f, -3e-31f, 2e-30f},
                         {1e-20f, 0, 7e-21f},
                         {-2.37e-21f, 2.8e-20f, -1.1e-21f},  // squares below float's normal range
                         {0, -0.0f, 5},
                         {1e-3f, 2e10f, -3e5f},
                         {2, 3e25f, -1},
                         {1.5f, -2.5f, 1e20f},
                         // a subnormal last component beside a normal one: its scaled value is
                         // rounded to 24 bits before it is rounded to the subnormal's
                         {3, 0, std::bit_cast<float>(0x00020DE0u)}};
  auto run = [&](auto&& inverse, const char* what) {
    for (const Vec3f& k : cases) {
      const Vec3f want = normalized(k, inverse);
      const uint32_t v = Vec(k.x, k.y, k.z), out = Vec(9, 9, 9);
      Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kVectorsVec3fNormalizeAt, v, out);
      for (const uint32_t at : {v, out}) {
        const Vec3f got = At(at);
        EXPECT_TRUE(std::memcmp(&got, &want, sizeof got) == 0)
            << what << ": " << k.x << ", " << k.y << ", " << k.z << " gave " << got.x << ", " << got.y << ", "
            << got.z << " for " << want.x << ", " << want.y << ", " << want.z;
      }
    }
  };
  if (!faked) {
    run(estimate, "estimate");
    return;
  }
  auto exact = [](float x) { return 1.0 / std::sqrt(double(x)) + 1e-12; };
  Fake<guest::Cdecl, double(float)>(kInvSqrtAt, exact);
  run(exact, "faked estimate");
}

// The factor and the offset are read from the image, whatever they hold: at 24 bits each step
// still rounds to 24 bits, also where the estimate falls below float's normal range (so that the
// scalings round twice, to 24 bits and then to the float stored), and at 53 bits none does. Each
// vector is normalized twice, so that the second call runs the estimate in line.
TEST_F(VectorsTest, Vec3fNormalizeUsesTheFactorAndOffsetTheImageHolds) {
  struct Case {
    float factor, offset;
    Vec3f v;
  };
  const Case cases[] = {{-0.5f, 584499968.0f, {11.62f, -8.12f, 70.15f}},  // an estimate below float's normal range
                        {-0.5f, kOffset + 16777216.0f, {-1.1f, 2.3f, -0.7f}},
                        {-0.25f, kOffset, {3.25f, -1.5f, 4.75f}}};
  for (const uint16_t word : {uint16_t(0x07F), uint16_t(0x27F)}) {
    fpu::ScopedControlWord precision(word);
    auto r = [word](double v) { return word == 0x07F ? fpu::RoundTo24Bits(v, fpu::kRoundNearest) : v; };
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << "word " << std::hex << word << std::dec << ", factor " << k.factor
                                      << ", offset " << k.offset);
      PlantF32(kInvSqrtFactor.kAddress, k.factor);
      PlantF32(kInvSqrtOffset.kAddress, k.offset);
      const Vec3f& v = k.v;
      const float s2 = float(r(r(r(double(v.x) * v.x) + r(double(v.y) * v.y)) + r(double(v.z) * v.z)));
      const double s = std::bit_cast<float>(
          fpu::Truncate(r(r(double(k.factor) * double(std::bit_cast<int32_t>(s2))) + double(k.offset))));
      const Vec3f want{float(r(v.x * s)), float(r(v.y * s)), float(r(v.z * s))};
      for (int pass = 0; pass < 2; ++pass) {
        const uint32_t in = Vec(v.x, v.y, v.z), out = Vec(9, 9, 9);
        Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kVectorsVec3fNormalizeAt, in, out);
        for (const uint32_t at : {in, out}) {
          const Vec3f got = At(at);
          EXPECT_TRUE(std::memcmp(&got, &want, sizeof got) == 0)
              << "pass " << pass << " gave " << got.x << ", " << got.y << ", " << got.z << " for " << want.x << ", "
              << want.y << ", " << want.z;
        }
      }
    }
  }
}

// At 53 and 64 bits no step rounds but to double: each component is scaled by the estimate of
// the sum of squares. Each vector is normalized twice, so that the second call finds the
// estimate's own routine checked in (the steps that call nothing); a faked estimate that no
// float holds is scaled by as it is.
TEST_F(VectorsTest, Vec3fNormalizeAtDoublePrecisionScalesEveryComponent) {
  auto estimate = [&](float x) {
    int32_t word;
    std::memcpy(&word, &x, 4);
    double u = double(word);
    if (word < 0) u += 4294967296.0;
    return double(std::bit_cast<float>(fpu::Truncate(-0.5 * u + kOffset)));
  };
  auto normalized = [&](Vec3f v, auto&& inverse) {
    const double s = inverse(float((double(v.x) * v.x + double(v.y) * v.y) + double(v.z) * v.z));
    return Vec3f{float(v.x * s), float(v.y * s), float(v.z * s)};
  };
  // A NaN with its sign bit set (and an odd payload) makes a sum whose word is read as unsigned.
  const float negativeNaN = std::bit_cast<float>(0xFFC00001u);
  const Vec3f cases[] = {{3, -1.5f, 4.25f},      {-1.1f, 2.3f, -0.7f}, {1e20f, -3e19f, 7e18f},
                         {1e-20f, 2e-21f, -5e-21f}, {0, 5, -12},        {2e30f, 1, -3},
                         {negativeNaN, 2, -3}};
  auto run = [&](auto&& inverse, const char* what) {
    for (const uint16_t word : {uint16_t(0x27F), uint16_t(0x37F)}) {
      fpu::ScopedControlWord precision(word);
      for (const Vec3f& k : cases) {
        const Vec3f want = normalized(k, inverse);
        for (int pass = 0; pass < 2; ++pass) {
          const uint32_t v = Vec(k.x, k.y, k.z), out = Vec(9, 9, 9);
          EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kVectorsVec3fNormalizeAt, v, out)), out);
          for (const uint32_t at : {v, out}) {
            const Vec3f got = At(at);
            EXPECT_TRUE(std::memcmp(&got, &want, sizeof got) == 0)
                << what << ", word " << word << ", pass " << pass << ": " << k.x << ", " << k.y << ", " << k.z
                << " gave " << got.x << ", " << got.y << ", " << got.z << " for " << want.x << ", " << want.y
                << ", " << want.z;
          }
        }
      }
    }
  };
  run(estimate, "estimate");
  auto exact = [](float x) { return 1.0 / std::sqrt(double(x)) + 1e-12; };
  Fake<guest::Cdecl, double(float)>(kInvSqrtAt, exact);
  run(exact, "faked estimate");
}

TEST_F(VectorsTest, CrossAddAndLengthSquared) {
  uint32_t a = Vec(1, 0, 0), b = Vec(0, 1, 0);
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kCrossAt, a, a, b);
  EXPECT_EQ(At(a).x, 0.0f);
  EXPECT_EQ(At(a).y, 0.0f);
  EXPECT_EQ(At(a).z, 1.0f);  // a replaced only after all three were formed

  uint32_t p = Vec(1, 2, 3), q = Vec(10, 20, 30), sum = Vec(0, 0, 0);
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kAddAt, p, sum, q)), sum);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(At(sum).z, 33.0f);
  EXPECT_EQ((Call<guest::Thiscall, double(uint32_t)>(kVectorsLengthSquaredAt, p)), 14.0);
}

TEST_F(VectorsTest, Vec2NormalizeUsesTheEstimateAndPopsTheHiddenPointer) {
  Ptr<Vec2f> v = New<Vec2f>(), out = New<Vec2f>();
  *v = {3, 4};
  const float s = InvSqrt(25.0f);
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kVec2NormalizeAt, v.address, out.address)),
            out.address);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(out->x, 3 * s);
  EXPECT_EQ(v->y, 4 * s);
  *v = {0, 0};
  Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kVec2NormalizeAt, v.address, out.address);
  EXPECT_EQ(out->x, 0.0f);
}

TEST_F(VectorsTest, PlaneDistances) {
  uint32_t a = Vec(1, 1, 1), n = Vec(0, 0, 2);
  using Dot = double(uint32_t, uint32_t, uint32_t);
  EXPECT_EQ((Call<guest::Cdecl, Dot>(kDotOfDifferenceAt, a, n, a)), 0.0);
  EXPECT_EQ((Call<guest::Cdecl, Dot>(kDotOfDifferenceAt, a, n, Vec(5, 5, 4))), 6.0);
  EXPECT_EQ((Call<guest::Cdecl, Dot>(kDotOfDifference2DAt, a, Vec(1, 2, 0), Vec(2, 0, 7))), -1.0);
}

TEST_F(VectorsTest, Quaternions) {
  Ptr<Quaternion> q = New<Quaternion>(), id = New<Quaternion>();
  *q = {1, 2, 3, 4};
  *id = {0, 0, 0, 1};
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kQuatMultiplyAt, q.address, id.address, q.address);
  EXPECT_EQ(q->x, 1.0f);
  EXPECT_EQ(q->w, 4.0f);
  // (i)(j) = k, out aliasing a.
  Ptr<Quaternion> i = New<Quaternion>(), j = New<Quaternion>();
  *i = {1, 0, 0, 0};
  *j = {0, 1, 0, 0};
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kQuatMultiplyAt, i.address, i.address, j.address);
  EXPECT_EQ(i->z, 1.0f);
  EXPECT_EQ(i->x, 0.0f);
  EXPECT_EQ(i->w, 0.0f);

  *q = {0, 3, 0, 4};
  Call<guest::Cdecl, void(uint32_t)>(kQuatNormalizeAt, q.address);
  EXPECT_FLOAT_EQ(q->y, 0.6f);
  EXPECT_FLOAT_EQ(q->w, 0.8f);
  *q = {0, 0, 0, 0};
  Call<guest::Cdecl, void(uint32_t)>(kQuatNormalizeAt, q.address);
  EXPECT_TRUE(std::isnan(q->x) && std::isnan(q->w));

  // A half turn about z (angle 0x8000 halves to -0x4000): sin -1, cos 0 up to the series.
  Call<guest::Cdecl, uint32_t(uint32_t, int32_t, float, float, float)>(kQuatAxisAngleAt, q.address, 0x8000, 0.0f,
                                                                       0.0f, 2.0f);
  EXPECT_FLOAT_EQ(q->z, -1.0f);
  EXPECT_NEAR(q->w, 0.0f, 1e-5);
  Call<guest::Cdecl, uint32_t(uint32_t, int32_t, float, float, float)>(kQuatAxisAngleAt, q.address, 0, 1.0f,
                                                                       0.0f, 0.0f);
  EXPECT_EQ(q->w, 1.0f);
  EXPECT_NE(q->x, 0.0f);  // sin of the folded quarter turn, not forced to 0
  EXPECT_NEAR(q->x, 0.0f, 1e-5);
}

TEST_F(VectorsTest, AnEmptyBoxMergedWithABoxIsThatBox) {
  Ptr<Bounds3f> box = New<Bounds3f>(), other = New<Bounds3f>();
  *other = {-1, -2, -3, 4, 5, 6};
  Call<guest::Cdecl, uint32_t(uint32_t)>(kBoundsEmptyAt, box.address);
  EXPECT_EQ(box->minY, 1e30f);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kBoundsMergeAt, box.address, other.address)),
            box.address);
  EXPECT_EQ(std::memcmp(&*box, &*other, sizeof(Bounds3f)), 0);
  other->maxX = NAN;
  other->minX = -10;
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kBoundsMergeAt, box.address, other.address);
  EXPECT_EQ(box->maxX, 4.0f);
  EXPECT_EQ(box->minX, -10.0f);
}

TEST_F(VectorsTest, HandleInitialisersAndHitRecords) {
  std::vector<std::pair<uint32_t, uint32_t>> sets;
  std::vector<uint32_t> released;
  Fake<guest::Cdecl, void(uint32_t, uint32_t)>(kObjectHandleSetAt, [&](uint32_t h, uint32_t target) {
    EXPECT_EQ(memory::Load32(h), 0u);  // cleared first
    sets.push_back({h, target});
  });
  Fake<guest::Cdecl, void(uint32_t)>(kReleaseLinksAt, [&](uint32_t head) { released.push_back(head); });

  uint32_t h = Alloc(4);
  PlantU32(h, 0x1234);
  c.ecx = h;
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kHandleInitFromAt, h, 0)), h);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(memory::Load32(h), 0u);
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(kHandleInitAt, h)), h);
  Call<guest::Thiscall, void(uint32_t)>(kHandleDestroyAt, h);

  uint32_t record = Alloc(40);
  memory::FillGuest(record, 0xAA, 40);
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kHitRecordAt, record, 0x5000)), record);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(sets, (std::vector<std::pair<uint32_t, uint32_t>>{{h, 0}, {h, 0}, {record, 0x5000}, {record + 4, 0}}));
  EXPECT_EQ(memory::Load32(record + 8), 0u);
  EXPECT_EQ(memory::Load32(record + 12), 0xAAAAAAAAu);  // not the constructor's
  for (uint32_t at = 16; at < 32; at += 4) EXPECT_EQ(memory::Load32(record + at), 0u);
  EXPECT_EQ(memory::Load8(record + 32), 0);
  EXPECT_EQ(memory::Load8(record + 33), 1);
  EXPECT_EQ(memory::Load8(record + 34), 0xAA);
  Call<guest::Thiscall, void(uint32_t)>(kHitRecordDestroyAt, record);
  EXPECT_EQ(released, (std::vector<uint32_t>{h, record + 4, record}));

  uint32_t object = Alloc(48);
  PlantU32(object + 44, 0xCAFE);
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(kGetWord44At, object)), 0xCAFEu);
  memory::FillGuest(object, 0x55, 48);
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(kClearBlockAt, object)), object);
  for (uint32_t at = 0; at < 48; at += 4) EXPECT_EQ(memory::Load32(object + at), 0u);
}

// The entry after the square root takes the root from the x87 stack and scales w, x, y and z
// by its inverse.
TEST_F(VectorsTest, QuaternionNormalizeAfterTheRootScalesByTheRootOnTheStack) {
  Ptr<Quaternion> q = New<Quaternion>();
  *q = {2, -3, 4, 10};
  c.FpuPush(123.0);  // a value below the root stays
  c.FpuPush(5.0);
  Call<guest::Cdecl, void(uint32_t)>(0x37437, q.address);
  EXPECT_FLOAT_EQ(q->x, 0.4f);
  EXPECT_FLOAT_EQ(q->y, -0.6f);
  EXPECT_FLOAT_EQ(q->z, 0.8f);
  EXPECT_FLOAT_EQ(q->w, 2.0f);
  EXPECT_EQ(c.FpuPop(), 123.0);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace math
