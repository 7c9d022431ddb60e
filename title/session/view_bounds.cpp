// The view's ground lines and the tests against them.

#include "title/session/view_bounds.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/model_drawing.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/math/entries.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1B4948> kBoundsMargin;  // also the output scale
constexpr guest::ImageConstant<float, 0x1B479C> kBoundsMoveScale;

constexpr int kBoundsPlanes = 4;

uint32_t GroundNormal(int k) { return kViewGroundNormals + 12 * uint32_t(k); }
uint32_t GroundPoint(int k) { return kViewGroundPoints + 12 * uint32_t(k); }
Vec3f& V(uint32_t a) { return memory::Ref<Vec3f>(a); }

double Dot(X86Context& c, const Vec3f& a, const Vec3f& b) {
  const double xy = fpu::Round(c, fpu::Round(c, double(a.x) * b.x) + fpu::Round(c, double(a.y) * b.y));
  return fpu::Round(c, xy + fpu::Round(c, double(a.z) * b.z));
}

}  // namespace

// Flattens each side plane's normal onto the ground, normalises it in place, and steps from the
// camera along it to a point on the line. Only the height of the position is read; its x and y
// play no part. The results go to the shared ground tables, so a call replaces the lines of the
// one before.
void ProjectViewPlanesToHeight(X86Context& c, uint32_t position, float margin) {
  const Vec3f camera = V(core::kCameraPosition);
  const Vec3f pos = V(position);
  for (int k = 0; k < kBoundsPlanes; ++k) {
    const Vec3f plane = V(kViewSidePlanes + kViewSidePlaneBytes * uint32_t(k));
    V(GroundNormal(k)) = {plane.x, plane.y, 0.0f};
    {
      guest::StackFrame frame(c);
      math::kVec3fNormalize(c, GroundNormal(k), frame.New<Vec3f>().address);
    }
    // The slope of the plane over the ground, worked in double and kept as a float.
    const double nz = plane.z;
    // For a unit normal the root is its horizontal length: nz = -0.6 gives -0.6 / 0.8 = -0.75. A
    // vertical normal would make the root 0.
    const float s = float(nz / std::sqrt(double(math::kOne()) - nz * nz));
    // Signed distance along the inward normal, so a larger margin shifts the line inwards. With
    // the camera 4 above the position and a margin of 0.5, 4 x -0.75 + 0.5 = -2.5.
    const double d =
        fpu::Round(c, fpu::Round(c, fpu::Round(c, double(camera.z) - pos.z) * s) + margin);
    const Vec3f n = V(GroundNormal(k));
    // n.z is 0, so the point keeps the camera's height; the same 0 takes height out of the later
    // dot products.
    V(GroundPoint(k)) = {float(fpu::Round(c, camera.x + fpu::Round(c, n.x * d))),
                         float(fpu::Round(c, camera.y + fpu::Round(c, n.y * d))),
                         float(fpu::Round(c, camera.z + fpu::Round(c, n.z * d)))};
  }
}
GUEST_ROUTINE(0x45C9D, ProjectViewPlanesToHeight, Cdecl);

uint32_t IsOutsideViewAtHeight(X86Context& c, uint32_t position) {
  ProjectViewPlanesToHeight(c, position, kBoundsMargin());
  for (int k = 0; k < kBoundsPlanes; ++k)
    if (math::kDotOfDifference(c, GroundPoint(k), GroundNormal(k), position) < 0.0) return 1;
  return 0;
}
GUEST_ROUTINE(0x467EC, IsOutsideViewAtHeight, Cdecl);

uint32_t ClampMoveToView(X86Context& c, uint32_t position, uint32_t move, uint32_t mask) {
  const Vec3f m = V(move);
  const double scale = kBoundsMoveScale();
  Vec3f w = {float(fpu::Round(c, m.x * scale)), float(fpu::Round(c, m.y * scale)), float(fpu::Round(c, m.z * scale))};
  memory::Store32(mask, 0);
  guest::StackFrame frame(c);
  const uint32_t q = frame.New<Vec3f>().address;
  V(q) = V(position);
  // This call also fills the ground lines that the loop below reads, so it has to come first.
  if (IsOutsideViewAtHeight(c, q) == 0) return 0;
  bool clamped = false;
  for (int k = 0; k < kBoundsPlanes; ++k) {
    if (math::kDotOfDifference(c, GroundPoint(k), GroundNormal(k), q) >= 0.0) continue;
    // The bit records where the position lies, even when the move heads back in.
    memory::Store32(mask, memory::Load32(mask) | (1u << k));
    const Vec3f n = V(GroundNormal(k));
    const double along = Dot(c, n, w);
    // Negative means the move heads outwards. For w = (2, 1, 0) and n = (-1, 0, 0), along is -2
    // and w becomes (0, 1, 0).
    if (along < 0.0) {
      // A second cut could turn the move back across the first line, so the whole move is dropped.
      if (clamped) {
        w = {0.0f, 0.0f, 0.0f};
        break;
      }
      w = {float(fpu::Round(c, w.x - fpu::Round(c, n.x * along))), float(fpu::Round(c, w.y - fpu::Round(c, n.y * along))),
           float(fpu::Round(c, w.z - fpu::Round(c, n.z * along)))};
      clamped = true;
    }
  }
  if (!clamped) return 0;
  const double out = kBoundsMargin();
  V(move) = {float(fpu::Round(c, w.x * out)), float(fpu::Round(c, w.y * out)), float(fpu::Round(c, w.z * out))};
  return 1;
}
GUEST_ROUTINE(0x46837, ClampMoveToView, Cdecl);

}  // namespace session
