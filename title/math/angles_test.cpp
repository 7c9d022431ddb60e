/*
 * Checks the 16-bit angle routines through their guest addresses, so argument passing and returned
 * registers are covered along with the arithmetic. The fixture first plants the constants the
 * routines read from guest memory; without them the results would mean nothing. The tests cover
 * the cosine series and its folding, rounding precision, the arctangent conversion, and turning by
 * the shorter way.
 */
#include "title/math/angles.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/math/test_math.h"

namespace math {
namespace {

// These must match the addresses given to GUEST_ROUTINE in angles.cpp.
constexpr uint32_t kCosAt = 0x3748B;
constexpr uint32_t kSinAt = 0x37520;
constexpr uint32_t kAtan2fAt = 0x36E1C;
constexpr uint32_t kAtan2AngleAt = 0x38BDE;
constexpr uint32_t kTurnDirectionAt = 0x37E0E;
constexpr uint32_t kTurnTowardsAt = 0x39034;

class AnglesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
  }
  double Cos(uint32_t a) { return Call<guest::Cdecl, double(uint32_t)>(kCosAt, a); }
  double Sin(uint32_t a) { return Call<guest::Cdecl, double(uint32_t)>(kSinAt, a); }
};

TEST_F(AnglesTest, CosineIsExactAtZeroAndHalfTurnAndReadsOnlyTheLow16Bits) {
  EXPECT_EQ(Cos(0), 1.0);
  // 0x8000 folds to 0 with the sign flipped, so the series contributes nothing and the result is
  // exactly -1.
  EXPECT_EQ(Cos(0x8000), -1.0);
  EXPECT_EQ(Cos(0x12345), Cos(0x2345));
  EXPECT_EQ(Sin(0x4000), Cos(0));
  EXPECT_NEAR(Cos(0x2000), std::sqrt(0.5), 1e-6);
  // 0xA000 reads as -0x6000, which folds to 0x2000 with the sign flipped.
  EXPECT_NEAR(Cos(0xA000), -std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(Sin(0x2000), std::sqrt(0.5), 1e-6);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(c.fpuTop, 0u);  // each result popped by the caller
}

TEST_F(AnglesTest, QuarterTurnsComeFromTheSeriesAndAreNotForcedToZero) {
  // x = +-pi/4: 1 - 2 s^2 with s the series' approximation of sin(pi/4).
  const double s0 = Sin(0);
  EXPECT_NE(s0, 0.0);
  EXPECT_NEAR(s0, 0.0, 1e-5);
  // Sin subtracts 0x4000 from its angle, so Sin(0) and Cos(0xC000) evaluate the same -0x4000.
  EXPECT_EQ(Cos(0xC000), s0);
  EXPECT_NE(Cos(0x4000), 0.0);
}

TEST_F(AnglesTest, TheX87StepsRoundToTheThreadsPrecision) {
  // This control word selects single precision on the x87, so the result must survive a round trip
  // through float.
  fpu::ScopedControlWord single(0x07F);
  const double r = Cos(0x1234);
  EXPECT_EQ(r, double(float(r)));
  EXPECT_NEAR(r, std::cos(0x1234 * 2 * std::numbers::pi / 65536), 1e-6);
}

TEST_F(AnglesTest, Atan2AngleTruncatesTowardZeroIntoEdxEax) {
  EXPECT_EQ((Call<guest::Cdecl, int64_t(float, float)>(kAtan2AngleAt, 0.0f, 1.0f)), 0);
  // Units per radian chosen so that a half turn is -1.5 units.
  PlantF32(kUnitsPerRadian.kAddress, float(-1.5 / std::numbers::pi));
  // Truncation turns -1.5 into -1, where rounding down would give -2. The high half in edx is then
  // all ones.
  EXPECT_EQ((Call<guest::Cdecl, int64_t(float, float)>(kAtan2AngleAt, 0.0f, -1.0f)), -1);
  EXPECT_EQ(c.edx, 0xFFFFFFFFu);
  EXPECT_EQ((Call<guest::Cdecl, double(float, float)>(kAtan2fAt, 1.0f, 0.0f)), std::numbers::pi / 2);
}

TEST_F(AnglesTest, TurnDirectionAndDifference) {
  struct Case {
    uint32_t from, to;
    int32_t direction;
    uint32_t difference;
  } cases[] = {{0x1234, 0x1234, 1, 0}, {0, 0x8000, 1, 32768}, {0x100, 0, -1, 256}, {0xFFF0, 0x10, 1, 0x20}};
  for (const Case& k : cases) {
    uint32_t diff = Alloc(4);
    // The marker proves that the routine writes the difference even when it is 0.
    PlantU32(diff, 0xDEADBEEF);
    EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(kTurnDirectionAt, k.from, k.to, diff)),
              k.direction);
    EXPECT_EQ(memory::Load32(diff), k.difference) << k.from << " " << k.to;
  }
  // A zero address means the difference is not wanted; the direction is still returned.
  EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(kTurnDirectionAt, 0x100, 0, 0)), -1);
}

TEST_F(AnglesTest, TurnTowardsTakesOneBoundedStep) {
  // Most rows have a difference of 10, so a rate of 0.5 proposes a step of 5 before the limits
  // apply. A limit of -1.0 switches that limit off.
  struct Case {
    uint32_t current, target;
    float rate, minStep, maxStep;
    uint32_t result;
  } cases[] = {
      {100, 110, 0.0f, -1.0f, -1.0f, 100},     // rate 0, no limits: unchanged
      {100, 110, 0.5f, 8.0f, -1.0f, 108},      // the minimum beats 5
      {100, 110, 0.5f, -1.0f, 3.0f, 103},      // the maximum cuts 5
      {110, 100, 0.5f, -1.0f, -1.0f, 105},     // downwards
      {100, 110, 0.5f, 20.0f, -1.0f, 120},     // the minimum carries past the target
      {0xFFFF, 0x10, 1.0f, -1.0f, 1.0f, 0x10000},  // not masked to 16 bits
      {100, 110, -0.5f, -1.0f, -1.0f, 95},     // -1.0 is no minimum even above a negative step
      {100, 110, -0.5f, -2.0f, -1.0f, 98},     // any other minimum applies
  };
  for (const Case& k : cases) {
    EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, float, float, float)>(kTurnTowardsAt, k.current,
                                                                                     k.target, k.rate, k.minStep,
                                                                                     k.maxStep)),
              k.result)
        << k.current << " -> " << k.target;
  }
}

}  // namespace
}  // namespace math
