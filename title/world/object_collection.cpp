/*
 * Gathers candidates from a grid query into a fixed buffer, drops those that fail a test and links
 * the rest into the caller's list. Direction vectors are built from the heading once, before the
 * loop, and the geometric tests are dot products in x and y, so height counts only in the cube
 * query. The list is never cleared here, so repeated casts add to it. The default form is the same
 * cast with sorting on and both excluded states dropped.
 */
#include "title/world/object_collection.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/core/link_pairs.h"
#include "title/math/constants.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using math::Vec2f;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1C4574> kCollectWedgeScale;

// Both the buffer's capacity and the loop's bound: a completely full buffer has no zero entry to
// stop at.
constexpr int32_t kCollectCandidates = 512;

// The angle's low 16 bits, sign-extended: the only part of it the trigonometry sees.
int32_t Angle16(uint32_t angle) { return int16_t(angle); }

void StoreDirection(X86Context& c, uint32_t out, uint32_t angle) {
  memory::Ref<Vec2f>(out) = {float(math::kCosAngle16(c, Angle16(angle))), float(math::kSinAngle16(c, Angle16(angle)))};
}

// Height is left out, and the square is enough for ordering: offsets of 3 and 4 give 25.
double PlanarDistanceSquared(X86Context& c, const Vec3f& o, const Vec3f& p) {
  const double dx = fpu::Round(c, double(o.x) - p.x), dy = fpu::Round(c, double(o.y) - p.y);
  return fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
}

}  // namespace

void CastRayAtObjects(X86Context& c, float x, float y, float z, uint32_t heading, float radius, float wedge,
                      uint32_t maskLow, uint32_t maskHigh, uint32_t list, uint32_t filter, float corridor,
                      uint32_t sorted, uint32_t frontOnly, uint32_t keepState800000) {
  guest::StackFrame frame(c);
  const uint32_t buffer = frame.Alloc(4 * kCollectCandidates);
  // The vectors live in guest memory because the dot product routine takes addresses.
  const uint32_t origin = frame.Alloc(12), d = frame.Alloc(8), e1 = frame.Alloc(8), e2 = frame.Alloc(8),
                 side = frame.Alloc(8), point = frame.Alloc(12);
  const Vec3f o = {x, y, z};
  memory::Ref<Vec3f>(origin) = o;
  auto lo = [&](float v) { return float(fpu::Round(c, double(v) - radius)); };
  auto hi = [&](float v) { return float(fpu::Round(c, double(v) + radius)); };
  core::kQueryObjectsInBox(c, lo(x), lo(y), lo(z), hi(x), hi(y), hi(z), buffer, kCollectCandidates);

  const uint32_t h = uint32_t(Angle16(heading));
  StoreDirection(c, d, h);
  const bool useWedge = wedge != math::kMinusOne();
  if (useWedge) {
    const double s = fpu::Round(c, double(wedge) * kCollectWedgeScale());
    // Adds or subtracts a half by sign so that the truncation below rounds to the nearest unit.
    const double a = s >= math::kSmallThreshold() ? fpu::Round(c, s + math::kHalf()) : fpu::Round(c, s - math::kHalf());
    const uint32_t turn = uint32_t(WorldTruncate32(a));
    // Each vector is the inward normal of one wedge edge, and turn is the half-opening. With a
    // turn of 0x2000, e1 keeps h-0x6000 to h+0x2000 and e2 keeps h-0x2000 to h+0x6000; together
    // they leave 0x2000 either side of the heading.
    StoreDirection(c, e1, h + turn - 0x4000);
    StoreDirection(c, e2, h - turn + 0x4000);
  }
  const bool useCorridor = corridor != math::kSmallThreshold();
  if (useCorridor) StoreDirection(c, side, h + 0x4000);

  const uint32_t excluded = keepState800000 ? 0x20000u : 0x820000u;
  for (int32_t i = 0; i < kCollectCandidates; ++i) {
    const uint32_t cand = memory::Load32(buffer + 4 * uint32_t(i));
    if (cand == 0) return;
    const uint64_t mask = core::kGetStateMask(c, cand);
    // One matching bit in either half is enough, and two zero masks switch the test off.
    if ((maskLow | maskHigh) && ((uint32_t(mask) & maskLow) | (uint32_t(mask >> 32) & maskHigh)) == 0) continue;
    if (uint32_t(mask) & excluded) continue;
    if (filter && WorldSlot<uint32_t(uint32_t, uint32_t)>(c, filter, 42, cand) == 0) continue;
    const Vec3f p = WorldPosition(c, cand);
    memory::Ref<Vec3f>(point) = p;
    // A point on an edge, or at the origin, gives zero and passes; the front test below rejects
    // zero.
    if (useWedge && (math::kDotOfDifference2D(c, origin, e1, point) < 0 || math::kDotOfDifference2D(c, origin, e2, point) < 0))
      continue;
    if (useCorridor && std::fabs(math::kDotOfDifference2D(c, origin, side, point)) > double(corridor)) continue;
    if (frontOnly && math::kDotOfDifference2D(c, origin, d, point) <= 0) continue;

    if (!sorted) {
      core::kInsertLinkAfter(c, list, 0, cand);
      continue;
    }
    const double distance = PlanarDistanceSquared(c, o, p);
    // Read again for each candidate, since an earlier insertion may have changed the head.
    uint32_t node = memory::Load32(list);
    if (node == 0) {
      core::kInsertLinkAfter(c, list, 0, cand);
      continue;
    }
    for (;;) {
      const core::LinkNode& n = memory::Ref<core::LinkNode>(node);
      // The walk relies on the list already being in ascending order. Equality stops it too, so a
      // newcomer goes before nodes at the same distance.
      if (PlanarDistanceSquared(c, o, WorldPosition(c, n.value)) >= distance) {
        // After the node's previous word: just before the node (the head word for the first).
        core::kInsertLinkAfter(c, list, n.prev, cand);
        break;
      }
      if (!n.next) {
        core::kInsertLinkAfter(c, list, node, cand);
        break;
      }
      node = n.next;
    }
  }
}
GUEST_ROUTINE(0xE3573, CastRayAtObjects, Cdecl);

void CastRayAtObjectsDefault(X86Context& c, float x, float y, float z, uint32_t heading, float radius, float wedge,
                             uint32_t maskLow, uint32_t maskHigh, uint32_t list, uint32_t filter, float corridor,
                             uint32_t frontOnly) {
  CastRayAtObjects(c, x, y, z, heading, radius, wedge, maskLow, maskHigh, list, filter, corridor, 1, frontOnly, 0);
}
GUEST_ROUTINE(0xE5AB8, CastRayAtObjectsDefault, Cdecl);

}  // namespace world
