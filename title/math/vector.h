#pragma once
// The title's shared vector record.

#include <cstddef>
#include <cstdint>

namespace math {

// Three single-precision floats at +0, +4 and +8.
struct Vec3f {
  float x, y, z;

  // Routines of the class, each defined beside the family that it belongs to.
  static void SetRandomInUnitSphere(uint32_t self);  // effects/random.cpp
};
static_assert(sizeof(Vec3f) == 12 && offsetof(Vec3f, z) == 8);

}  // namespace math
