#include "title/scene/floor_ray_cast.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "title/math/constants.h"
#include "title/scene/floor_patches.h"
#include "title/scene/level_geometry.h"
#include "title/scene/entries.h"

namespace scene {
namespace {

using guest::Cdecl;

constexpr guest::Entry<0x75594, CollectConv,
                       void(uint32_t level, float minX, float minY, float maxX, float maxY, uint32_t list,
                            int32_t capacity)>
    kRayCollectFloorPatches;

constexpr guest::ImageConstant<float, 0x1B4790> kRayLeastComponent;    // least length, least entering slope
constexpr guest::ImageConstant<float, 0x1B7B50> kRayGreatestComponent;  // entering from above the range
constexpr guest::ImageConstant<float, 0x1B7EFC> kRayStepLength;         // world units a collection step covers
constexpr guest::ImageConstant<float, 0x1B7B40> kRayDescendingThreshold;
constexpr guest::ImageConstant<float, 0x1B8AE4> kRayNoBest;
constexpr guest::ImageConstant<float, 0x1BB9B4> kRayHitBelow;
constexpr guest::ImageConstant<float, 0x1B47FC> kRayNoHit;  // -1.0

constexpr int32_t kRayListWords = 256;
constexpr int32_t kRaySteps = 1001;
constexpr int32_t kRaySamples = 1001;
constexpr int32_t kRayOutsideLimit = 5;

struct RayStep {
  float x, y, z;     // the step's start
  float dx, dy, dz;  // per sample: a unit direction in the plane, the height change
};

// Walks one patch from the step's start in sample space: clipped into the stored range, then
// one sample at a time until the segment runs below a sample (a hit at that distance), the
// fifth sample outside the range, or 1001 samples.
void WalkPatch(const FloorPatch& p, const RayStep& s, uint32_t mask, float& best) {
  const HeightField& f = Field(p.field);
  const float scale = kFloorSampleScale();
  const PatchPoint at = PatchLocal(p, s.x, s.y), step = PatchDirection(p, s.dx, s.dy);
  float u = at.u * scale, v = at.v * scale;
  const float du = step.u, dv = step.v;
  float z = s.z - float(p.base), dist = 0.0f;
  auto advance = [&](float t) {
    u = u + t * du;
    v = v + t * dv;
    z = z + t * s.dz;
    dist = dist + t;
  };
  const float u0 = float(f.firstColumn), u1 = float(WrapAdd(f.firstColumn, f.columns));
  const float v0 = float(f.firstRow), v1 = float(WrapAdd(f.firstRow, f.rows));
  if (u < u0) {
    if (!(du > kRayLeastComponent())) return;
    advance((u0 - u) / du);
  }
  if (u > u1) {
    if (!(du < kRayGreatestComponent())) return;
    advance((u1 - u) / du);
  }
  if (v < v0) {
    if (!(dv > kRayLeastComponent())) return;
    advance((v0 - v) / dv);
  }
  if (v > v1) {
    if (!(dv < kRayGreatestComponent())) return;
    advance((v1 - v) / dv);
  }
  int32_t outside = 0;
  for (int32_t k = 0; k < kRaySamples; ++k) {
    const int64_t column = int64_t(math::TruncateSingle(u)) - f.firstColumn;
    const int64_t row = int64_t(math::TruncateSingle(v)) - f.firstRow;
    if (column < 0 || column >= f.columns || row < 0 || row >= f.rows) {
      if (++outside == kRayOutsideLimit) return;
    } else {
      // A sample sharing a flag bit with the mask stands 65536 higher: a wall nothing passes.
      const int16_t w = Sample(p.field, int32_t(column), int32_t(row));
      const int32_t h = int32_t(uint32_t(SampleHeight(w)) + ((uint32_t(uint16_t(w)) & mask & 0xFFFF) << 16));
      if (z < float(h)) {
        best = std::min(best, dist);
        return;
      }
    }
    z = z + s.dz;
    dist = dist + math::kOne();
    u = u + du;
    v = v + dv;
  }
}

}  // namespace

// The result is a distance in samples over the move's length in samples: a fraction of the
// whole move. A (nearly) vertical downward move answers the start's height above the floor.
double RaycastFloorPatches(X86Context& c, uint32_t level, float sx, float sy, float sz, float mx, float my, float mz,
                           float maxFraction, uint32_t mask) {
  const float scale = kFloorSampleScale();
  const float mpx = mx * scale, mpy = my * scale;
  const float len = float(
      std::sqrt(fpu::Round(c, fpu::Round(c, double(mpx) * mpx) + fpu::Round(c, double(mpy) * mpy))));
  if (kRayLeastComponent() > len) {
    if (mz < 0.0f) return fpu::Round(c, double(sz) - kFloorHeightAtPoint(c, level, sx, sy));
    return kRayNoHit();
  }
  const float inv = math::kOne() / len;
  const float reach = len * maxFraction;
  FloorQueryStamp = FloorQueryStamp + 1;
  RayStep s{sx, sy, sz, mpx * inv, mpy * inv, mz * inv};
  float travelled = 0.0f;
  const uint32_t walls = mask << 16;
  if (!(reach > 0.0f)) return kRayNoHit();
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4 * kRayListWords);
  for (int32_t step = 0; step < kRaySteps; ++step) {
    const float length = kRayStepLength();
    const float ex = s.x + s.dx * length, ey = s.y + s.dy * length, ez = s.z + s.dz * length;
    kRayCollectFloorPatches(c, level, std::min(s.x, ex), std::min(s.y, ey), std::max(s.x, ex), std::max(s.y, ey),
                            list, kRayListWords);
    float best = kRayNoBest();
    const float threshold = s.dz < 0.0f ? kRayDescendingThreshold() : s.z;
    for (uint32_t at = list;; at += 4) {
      const uint32_t patch = memory::Load32(at);
      if (patch == 0) break;
      const FloorPatch& p = Patch(patch);
      const float top = float(WrapAdd(p.base, Field(p.field).highest));
      if ((walls != 0 && (p.flags & kPatchMarked)) || !(threshold > top)) WalkPatch(p, s, mask, best);
    }
    if (best < kRayHitBelow()) {
      const float n = best + travelled * scale;
      return n < reach ? n * inv : kRayNoHit();
    }
    s.x = ex, s.y = ey, s.z = ez;
    travelled = travelled + length;
    if (!(reach > travelled * scale)) return kRayNoHit();
  }
  return kRayNoHit();
}
GUEST_ROUTINE(0x78091, RaycastFloorPatches, Cdecl);

}  // namespace scene
