#include "title/math/random_cube.h"

#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/math/entries.h"

namespace math {
namespace {

// The draw scale and the one of the random vectors' mapping.
constexpr guest::ImageConstant<float, 0x1B5894> kCubeDrawScale;
constexpr guest::ImageConstant<float, 0x1B3D70> kCubeOne;

// One component from one draw, each step rounded to single precision, as the other random
// vectors make theirs.
float CubeComponent(X86Context& c) {
  const float d = float(kRandomNext(c) & 0xFFFF);
  return d * kCubeDrawScale() - kCubeOne();
}

bool InsideCube(const Vec3f& v) {
  const float one = kCubeOne();
  for (float x : {v.x, v.y, v.z})
    if (x > one || x < -one) return false;
  return true;
}

}  // namespace

// Draws x, y and z in that order, storing each as soon as it is made, and draws all three
// again while one lies outside the cube.
uint32_t RandomInUnitCube(X86Context& c, uint32_t out) {
  Vec3f& v = memory::Ref<Vec3f>(out);
  do {
    v.x = CubeComponent(c);
    v.y = CubeComponent(c);
    v.z = CubeComponent(c);
  } while (!InsideCube(v));
  return out;
}
GUEST_ROUTINE(kRandomInUnitCubeAt, RandomInUnitCube, guest::Cdecl);

}  // namespace math
