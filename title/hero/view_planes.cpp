/*
 * Tests a guest point against the four view planes, and takes the outward part out of a velocity
 * whose owner is already beyond one of them. The set-up call leaves its normals and points in
 * shared guest memory, so a plane may be read only after that call has run for the point in
 * question. The cut is made on the step of one update rather than on the velocity, and the result
 * is scaled back at the end.
 */
#include "title/hero/view_planes.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/session/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using math::Vec3f;

// The step of one update from a velocity, and back.
constexpr guest::ImageConstant<float, 0x1B479C> kPlanesStepScale;
constexpr guest::ImageConstant<float, 0x1B4948> kPlanesStepInverse;
// How far above an object's position its view test is made.
constexpr guest::ImageConstant<float, 0x1B7AD0> kPlanesTestHeight;
constexpr uint32_t kPlanesPositionSlot = 1;

uint32_t PlaneNormal(int i) { return kViewBoundNormals + 12 * uint32_t(i); }
uint32_t PlanePoint(int i) { return kViewBoundPoints + 12 * uint32_t(i); }

}  // namespace

uint32_t IsOutsideViewPlanes(X86Context& c, uint32_t point, float margin) {
  session::kProjectViewPlanesToHeight(c, point, margin);
  for (int i = 0; i < kViewBoundPlaneCount; ++i) {
    // A distance of exactly 0 counts as inside, so a point lying on a plane passes.
    if (math::kDotOfDifference(c, PlanePoint(i), PlaneNormal(i), point) < 0.0) return 1;
  }
  return 0;
}
GUEST_ROUTINE(kIsOutsideViewPlanesAt, IsOutsideViewPlanes, guest::Cdecl);

uint32_t ConstrainToViewPlanes(X86Context& c, uint32_t self, uint32_t velocity, uint32_t mask) {
  const Vec3f v = memory::Ref<Vec3f>(velocity);
  const double k1 = kPlanesStepScale();
  Vec3f s{float(fpu::Round(c, v.x * k1)), float(fpu::Round(c, v.y * k1)), float(fpu::Round(c, v.z * k1))};
  // Cleared before the early return, so a caller gets 0 for an object inside the view.
  memory::Store32(mask, 0);
  uint32_t adjusted = 0;
  guest::StackFrame frame(c);
  const uint32_t p = frame.New<Vec3f>().address;
  const uint32_t at = guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(
      c, memory::Load32(memory::Load32(self) + 4 * kPlanesPositionSlot), self);
  // The position is copied into the frame, so raising z for the test leaves the object itself
  // where it is.
  Vec3f& point = memory::Ref<Vec3f>(p);
  point = memory::Ref<Vec3f>(at);
  point.z = float(fpu::Round(c, double(point.z) + kPlanesTestHeight()));
  // This call also sets up the planes that the loop below measures the same point against.
  if (IsOutsideViewPlanes(c, p, kPlanesStepInverse()) == 0) return 0;
  for (int i = 0; i < kViewBoundPlaneCount; ++i) {
    if (math::kDotOfDifference(c, PlanePoint(i), PlaneNormal(i), p) >= 0.0) continue;
    memory::Store32(mask, memory::Load32(mask) | (1u << i));
    const Vec3f n = memory::Ref<Vec3f>(PlaneNormal(i));
    const double xy = fpu::Round(c, fpu::Round(c, double(n.x) * s.x) + fpu::Round(c, double(n.y) * s.y));
    const double q = fpu::Round(c, xy + fpu::Round(c, double(n.z) * s.z));
    // Negative means the step still heads outward. With normal (-1, 0, 0) and step (3, 2, 1), q is
    // -3 and the cut leaves (0, 2, 1).
    if (q < 0.0) {
      // A second plane still crossed after one cut stops the object dead; the break leaves the
      // bits of later planes unset.
      if (adjusted != 0) {
        s = {0.0f, 0.0f, 0.0f};
        break;
      }
      s = {float(fpu::Round(c, s.x - fpu::Round(c, n.x * q))), float(fpu::Round(c, s.y - fpu::Round(c, n.y * q))),
           float(fpu::Round(c, s.z - fpu::Round(c, n.z * q)))};
      adjusted = 1;
    }
  }
  // Written back only after a cut, so an untouched velocity gains no rounding from being scaled
  // there and back.
  if (adjusted != 0) {
    const double k2 = kPlanesStepInverse();
    memory::Ref<Vec3f>(velocity) = {float(fpu::Round(c, s.x * k2)), float(fpu::Round(c, s.y * k2)),
                                    float(fpu::Round(c, s.z * k2))};
  }
  return adjusted;
}
GUEST_ROUTINE(kConstrainToViewPlanesAt, ConstrainToViewPlanes, guest::Thiscall);

}  // namespace hero
