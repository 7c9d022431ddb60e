// The axis rotation's stand-in: the matrix becomes the identity (no turn at all), which its callers
// multiply in as any rotation, and it says once that it ran.
#include <cstdint>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/stand_in_testing.h"
#include "title/math/matrix.h"

namespace math {
namespace {

class MathStandInsTest : public testing_guest::StandInTest {};

TEST_F(MathStandInsTest, TheAxisRotationIsNoTurn) {
  PlantF32(0x1B3D70, 1.0f);  // the image's one, which the identity is made of
  const uint32_t m = Alloc(48), axis = Alloc(12);
  for (uint32_t i = 0; i < 12; ++i) memory::StoreF32(m + 4 * i, 7.0f + float(i));
  memory::StoreF32(axis, 0.5f);
  memory::StoreF32(axis + 8, 0.5f);
  for (int twice = 0; twice < 2; ++twice)
    EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(kMatrix43SetAxisRotationAt, m, axis, -5000)),
              m);
  const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(memory::LoadF32(m + 4 * i), identity[i]) << i;
  EXPECT_EQ(memory::LoadF32(axis), 0.5f);
  EXPECT_EQ(StandInLines("Matrix43SetAxisRotation"), 1u);
}

}  // namespace
}  // namespace math
