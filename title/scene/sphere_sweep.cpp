#include "title/scene/sphere_sweep.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/scene/floor_patches.h"
#include "title/scene/level_geometry.h"

namespace scene {
namespace {

constexpr guest::Entry<0x75594, CollectConv,
                       void(uint32_t level, float minX, float minY, float maxX, float maxY, uint32_t list,
                            int32_t capacity)>
    kSweepCollectFloorPatches;

constexpr guest::ImageConstant<float, 0x1B4790> kSweepSideTolerance;
constexpr guest::ImageConstant<float, 0x1B7B3C> kSweepLeastEntry;

constexpr int32_t kSweepListWords = 256;
constexpr int32_t kSweepWallHeight = 32000;  // a sample sharing a flag bit with the mask
constexpr float kContactSampleSpacing = 4.0f;

int64_t FloorInt(float v) { return fpu::Truncate(std::floor(double(v))); }

}  // namespace

// In each patch's sample grid the path is a line and every sample in a window around it a
// column; the sphere (a circle of the scaled radius) touches a column where the line comes
// within the radius of it.
double SweepSphereFloorPatches(X86Context& c, uint32_t level, float x, float y, float z, float mx, float my, float mz,
                               float radius, uint32_t mask, uint32_t normal, uint32_t reachAt) {
  float reach = reachAt != 0 ? memory::LoadF32(reachAt) : radius;
  if (reach < kFloorMinReach()) reach = kFloorMinReach();
  FloorQueryStamp = FloorQueryStamp + 1;
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4 * kSweepListWords);
  const float ex = x + mx, ey = y + my;
  kSweepCollectFloorPatches(c, level, std::min(x, ex) - radius, std::min(y, ey) - radius, std::max(x, ex) + radius,
                            std::max(y, ey) + radius, list, kSweepListWords);
  const float scale = kFloorSampleScale();
  const float mpx = mx * scale, mpy = my * scale, rs = radius * scale;
  const float len = float(std::sqrt(double(mpx * mpx + mpy * mpy)));
  const float inv = math::kOne() / len;
  const float dx = mpx * inv, dy = mpy * inv, dz = mz * inv;
  const int64_t n = fpu::Truncate(std::ceil(double(rs)));
  const int32_t zb = fpu::Truncate(std::floor(double(std::min(z, z + mz))));
  const float bottom = float(zb) + reach;
  float best = len, contactX = 0.0f, contactY = 0.0f;
  for (uint32_t at = list;; at += 4) {
    const uint32_t patch = memory::Load32(at);
    if (patch == 0) break;
    const FloorPatch& p = Patch(patch);
    const HeightField& f = Field(p.field);
    if (!(p.flags & kPatchMarked) && bottom > float(WrapAdd(p.base, f.highest))) continue;
    const bool mirrored = p.flags & kPatchMirrored;
    const PatchPoint start = PatchLocal(p, x, y), step = PatchDirection(p, dx, dy);
    const float us = start.u * scale, vs = start.v * scale, du = step.u, dv = step.v;
    const float co = float(p.cosine) * kFloorRotationScale(), si = float(p.sine) * kFloorRotationScale();
    const int64_t cu = FloorInt(us), cv = FloorInt(vs), cu2 = FloorInt(us + len * du), cv2 = FloorInt(vs + len * dv);
    for (int64_t row = std::min(cv, cv2) - n; row <= std::max(cv, cv2) + n + 1; ++row) {
      if (row < f.firstRow || row >= int64_t(f.firstRow) + f.rows) continue;
      for (int64_t column = std::min(cu, cu2) - n; column <= std::max(cu, cu2) + n + 1; ++column) {
        if (column < f.firstColumn || column >= int64_t(f.firstColumn) + f.columns) continue;
        const int16_t w = Sample(p.field, int32_t(column - f.firstColumn), int32_t(row - f.firstRow));
        const int32_t h = (uint32_t(int32_t(w)) & mask) != 0 ? kSweepWallHeight : WrapAdd(p.base, SampleHeight(w));
        if (float(h) < bottom) continue;
        const float a = float(column) - us, b = float(row) - vs;
        const float side = a * dv - b * du;
        if (!(std::fabs(side) <= rs + kSweepSideTolerance())) continue;
        const float along = a * du + b * dv;
        if (along < 0.0f) continue;
        if (dz * along + z + reach > float(h)) continue;
        const float q = rs * rs - side * side;
        float e = q > 0.0f ? along - float(std::sqrt(double(q))) : along;
        // The game counts only an entry above the least entry, which passes over a sample the
        // circle already touches: a move stopped at contact leaves the next one starting within
        // a rounding of that sample, at an entry of 0 or just below, and with a move as long as
        // the samples' spacing the sample behind it lies at exactly the whole move, which the
        // first-contact test does not take either, so a body walks through a wall column by
        // column. A sample the move heads towards (ahead of the start) is met at its entry, or at
        // once (the normal then points from the sample to the centre, and a slide goes on along
        // the wall) when the circle already touches or overlaps it. Samples behind the start are
        // still ignored, so a body inside a wall can move out of it, and entries above the least
        // entry count as the game counts them.
        if (!(e > kSweepLeastEntry())) {
          if (!(along > 0.0f)) continue;
          e = std::max(e, 0.0f);
        }
        if (e < best) {
          best = e;
          const float cu4 = float(column) * kContactSampleSpacing, cv4 = float(row) * kContactSampleSpacing;
          contactX = mirrored ? float(p.originX) + co * cu4 + si * cv4 : float(p.originX) + co * cu4 - si * cv4;
          contactY = mirrored ? float(p.originY) + si * cu4 - co * cv4 : float(p.originY) + si * cu4 + co * cv4;
        }
      }
    }
  }
  if (best >= len) return math::kOne();
  if (normal != 0) {
    // A hit point on the contact itself gives no direction: the normal is written as zero.
    const float nx = x + dx * best - contactX, ny = y + dy * best - contactY;
    const float length = float(std::sqrt(double(nx * nx + ny * ny)));
    memory::Ref<math::Vec3f>(normal) = length > 0.0f ? math::Vec3f{nx / length, ny / length, 0.0f}
                                                     : math::Vec3f{0.0f, 0.0f, 0.0f};
  }
  return best * inv;
}
GUEST_ROUTINE(0x79795, SweepSphereFloorPatches, guest::Cdecl);

}  // namespace scene
