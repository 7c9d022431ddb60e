#pragma once
// The image constants the math routines read, planted with the values the title's data
// holds for them (the series coefficients are the Taylor ones).

#include <numbers>

#include "host/testing/guest_test.h"
#include "title/math/angles.h"
#include "title/math/constants.h"

namespace testing_math {

inline void PlantMathConstants(testing_guest::GuestTest& t) {
  t.PlantF32(math::kOne.kAddress, 1.0f);
  t.PlantF32(math::kMinusOne.kAddress, -1.0f);
  t.PlantF32(math::kTwo.kAddress, 2.0f);
  t.PlantF32(math::kHalf.kAddress, 0.5f);
  t.PlantF32(math::kThree.kAddress, 3.0f);
  t.PlantF32(math::kFour.kAddress, 4.0f);
  t.PlantF32(math::kHalfUnitRadians.kAddress, float(std::numbers::pi / 65536));
  t.PlantF32(math::kSineC3.kAddress, 1.0f / 6);
  t.PlantF32(math::kSineC5.kAddress, 1.0f / 120);
  t.PlantF32(math::kSineC7.kAddress, 1.0f / 5040);
  t.PlantF32(math::kUnitsPerRadian.kAddress, float(65536 / (2 * std::numbers::pi)));
}

}  // namespace testing_math
