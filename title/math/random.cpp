#include "title/math/random.h"
#include "title/math/entries.h"

namespace math {
namespace {

// One component from one draw, each step rounded to single precision.
float DrawComponent() {
  float d = float(RandomNext() & 0xFFFF);
  return d * kDrawScale() - kOne();
}

// Draws x, y and z in that order, storing each as soon as it is made.
void DrawCube(math::Vec3f& v) {
  v.x = DrawComponent();
  v.y = DrawComponent();
  v.z = DrawComponent();
}

void DrawInSphere(math::Vec3f& v) {
  for (;;) {
    DrawCube(v);
    float lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
    if (!(lengthSquared > kOne())) return;
  }
}

}  // namespace

uint32_t RandomNext() {
  uint32_t state = RandomState * kRandomMultiplier + kRandomIncrement;
  RandomState = state;
  return (state & 0xFFFF0000u) | (state >> 16);
}
GUEST_ROUTINE(0xE7AED, RandomNext, guest::Cdecl);

uint32_t RandomInUnitSphere(uint32_t result) {
  math::Vec3f local;
  DrawInSphere(local);
  memory::Ref<math::Vec3f>(result) = local;
  return result;
}
GUEST_ROUTINE(0xE7B8F, RandomInUnitSphere, guest::Cdecl);

// A point of the cube -1..1 normalised with the title's approximate normalisation, so
// the directions favour the cube's corners.
uint32_t RandomVector3(X86Context& c, uint32_t result) {
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  DrawCube(*v);
  return kVec3fNormalize(c, v, result);
}
GUEST_ROUTINE(0xE7C24, RandomVector3, guest::Cdecl);

}  // namespace math

void math::Vec3f::SetRandomInUnitSphere(uint32_t self) {
  math::DrawInSphere(memory::Ref<math::Vec3f>(self));
}
GUEST_ROUTINE(0xE7B09, math::Vec3f::SetRandomInUnitSphere, guest::Thiscall);
