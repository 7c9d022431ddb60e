// The random unit direction, the ambient list reset and the body-state constructor.

#include "title/world/small_world_routines.h"

#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/camera/entries.h"

namespace world {
namespace {


constexpr guest::ImageConstant<float, 0x1B4944> kSmallTwo;
constexpr guest::ImageConstant<float, 0x1B3D70> kSmallOne;

}  // namespace

// A point of the cube -1..1 normalised: three draws, no rejection, so not uniform over the
// sphere.
uint32_t RandomUnitDirection(X86Context& c, uint32_t out) {
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  float p[3];
  for (float& k : p) {
    const float scaled = camera::kRandomFloat(c) * kSmallTwo();  // mulss, then subss
    k = scaled - kSmallOne();
  }
  *v = {p[0], p[1], p[2]};
  math::kVec3fNormalize(c, v.address, out);
  return out;
}
GUEST_ROUTINE(0xE2573, RandomUnitDirection, guest::Cdecl);

// The heads are left: each object's own link releases its entry when it goes.
void ClearAmbientEffectList() { AmbientEffectCount = 0; }
GUEST_ROUTINE(0xE2A22, ClearAmbientEffectList, guest::Cdecl);

uint32_t RigidBodyState::Construct(X86Context& c, uint32_t self) {
  for (uint32_t i = 0; i < 16; ++i) memory::Store32(self + offsetof(RigidBodyState, words) + 4 * i, 0);
  math::kMatrix33Clear(c, self + offsetof(RigidBodyState, matrixA));
  math::kMatrix33Clear(c, self + offsetof(RigidBodyState, matrixB));
  for (uint32_t i = 0; i < 3; ++i) memory::Store32(self + offsetof(RigidBodyState, tail) + 4 * i, 0);
  return self;
}
GUEST_ROUTINE(0xE2A2A, RigidBodyState::Construct, guest::Thiscall);

}  // namespace world
