/*
 * Computes the points of an arc around two nodes of an object, and sweeps a point along a
 * direction to find what it meets first. Both routines are registered at guest addresses and keep
 * their temporaries in a guest stack frame, because the routines they call take guest addresses.
 * The sweep gathers candidate objects with a ray cast, tests them as rectangles or circles, and
 * then runs a second sweep no farther than the object found. Intermediate results pass through
 * fpu::Round, so regrouping a sum can change its last bits.
 */
#include "host/runtime/fpu.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/core/object_system.h"
#include "title/math/constants.h"
#include "title/math/contacts.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0xE5AB8, Cdecl,
                void(float x, float y, float z, uint32_t heading, float reachA, float reachB, uint32_t low,
                     uint32_t high, uint32_t list, uint32_t, uint32_t, uint32_t)>
    kSweepCastRayAtObjects;

// Calls the object's own virtual getter, so radius and height follow the object's class.
double SweepSlotFloat(X86Context& c, uint32_t o, uint32_t slot) {
  return guest::CallAt<Thiscall, double(uint32_t)>(c, VirtualSlot(o, slot), o);
}
// The getter answers a guest address; the vector is copied out, so the caller's value does not
// change with the object.
Vec3f SweepPositionOf(X86Context& c, uint32_t o) {
  return memory::Ref<Vec3f>(guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(o, kSlotPosition), o));
}

}  // namespace

// Point i is m + w * cos + v * sin: m is the midpoint raised by lift, w runs along the line
// between the nodes and v sideways across it. out must have room for 12 * count bytes; a count of
// zero or less writes nothing.
void ComputeNodeArc(X86Context& c, uint32_t object, int32_t first, int32_t second, uint32_t out, int32_t count,
                    float lift) {
  guest::StackFrame frame(c);
  const uint32_t pa = frame.Alloc(12), pb = frame.Alloc(12), unit = frame.Alloc(12), side = frame.Alloc(12);
  kGetNodePoint(c, pa, object, first);
  kGetNodePoint(c, pb, object, second);
  const Vec3f a = memory::Ref<Vec3f>(pa), b = memory::Ref<Vec3f>(pb);
  const Vec3f d = {float(fpu::Round(c, double(b.x) - a.x)), float(fpu::Round(c, double(b.y) - a.y)),
                   float(fpu::Round(c, double(b.z) - a.z))};
  memory::Ref<Vec3f>(unit) = d;
  math::kVec3fNormalize(c, unit, unit);
  const Vec3f u = memory::Ref<Vec3f>(unit);
  const double half = math::kHalf(), margin = kOverlapMargin();
  auto mid = [&](float p, float q) { return fpu::Round(c, fpu::Round(c, double(p) + q) * half); };
  const Vec3f m = {float(mid(a.x, b.x)), float(mid(a.y, b.y)), float(fpu::Round(c, mid(a.z, b.z) + lift))};
  // Half the distance between the nodes plus a margin along the unit direction, so the arc reaches
  // a little past both nodes.
  auto reach = [&](float dv, float uv) { return float(fpu::Round(c, fpu::Round(c, dv * half) + fpu::Round(c, uv * margin))); };
  const Vec3f w = {reach(d.x, u.x), reach(d.y, u.y), reach(d.z, u.z)};
  // The horizontal perpendicular: a direction of (1, 0, 0) gives (0, 1, 0).
  memory::Ref<Vec3f>(side) = {-u.y, u.x, 0.0f};
  math::kVec3fNormalize(c, side, side);
  const Vec3f s = memory::Ref<Vec3f>(side);
  const double r = SweepSlotFloat(c, object, kSlotRadius);
  auto apex = [&](float sv) { return float(fpu::Round(c, fpu::Round(c, sv * r) * half)); };
  const Vec3f v = {apex(s.x), apex(s.y), apex(s.z)};
  const float k = kArcAngleScale();
  for (int32_t i = 0; i < count; ++i) {
    // Divided by count, not count - 1, so the arc stops one step short of the full angle: four
    // points lie at 0, 1/4, 1/2 and 3/4 of it.
    const int32_t turn = math::TruncateSingle((float(i) / float(count)) * k);
    // Angles are 16-bit and wrap: 65536 becomes 0 and -1 becomes 65535.
    const int32_t angle = int32_t(uint16_t(turn));
    const float sine = float(math::kSinAngle16(c, angle));
    const float cosine = float(math::kCosAngle16(c, angle));
    memory::Ref<Vec3f>(out + 12 * uint32_t(i)) = {(m.x + w.x * cosine) + v.x * sine, (m.y + w.y * cosine) + v.y * sine,
                                                   (m.z + w.z * cosine) + v.z * sine};
  }
}
GUEST_ROUTINE(0x5A40F, ComputeNodeArc, Cdecl);

// Answers 0 for no hit, 1 when the second sweep hits and 2 when a listed object does. Distance and
// normal are written for a nonzero answer, and each of the three output addresses may be null.
uint32_t SweepPointAgainstObjects(X86Context& c, uint32_t position, uint32_t direction, float radius, float reach,
                                  uint32_t low, uint32_t high, uint32_t distanceOut, uint32_t normalOut,
                                  uint32_t objectOut) {
  float best = kSweepLargestReach();
  uint32_t result = 0;
  Vec3f normal = {0.0f, 0.0f, 0.0f};
  // A direction of almost no length has no heading. Leaving here, before the ray cast has filled
  // the list, means there are no links to release.
  if (math::kLengthSquared(c, direction) <= double(math::kContactEps())) return 0;
  const Vec3f p = memory::Ref<Vec3f>(position), d = memory::Ref<Vec3f>(direction);
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4), segment = frame.Alloc(sizeof(math::Segment2D));
  const uint32_t t = frame.Alloc(4), sideNormal = frame.Alloc(8), rect = frame.Alloc(sizeof(math::OrientedRect));
  const uint32_t centre = frame.Alloc(8), circle = frame.Alloc(sizeof(math::Circle2D));
  const uint32_t heading = uint32_t(math::kAtan2Angle16(c, d.y, d.x)) & 0xFFFF;
  kSweepCastRayAtObjects(c, p.x, p.y, p.z, heading, kSweepRayReach(), kFreeTurnRate(), low, high, list, 0, 0,
                         1);
  memory::Ref<math::Segment2D>(segment) = {p.x, p.y, d.x, d.y};
  bool stood = false;
  for (uint32_t node = memory::Load32(list); node; node = uint32_t(memory::Ref<LinkNode>(node).next)) {
    const uint32_t o = memory::Ref<LinkNode>(node).value;
    bool hit = false;
    // Set anew for each object, so a value from the one before cannot pass for a hit.
    memory::StoreF32(t, math::kMinusOne());
    if (memory::Ref<GameObject>(o).stateMaskLow & kMaskRectangle) {
      memory::Ref<math::Vec2f>(sideNormal) = {0.0f, 0.0f};
      const Vec3f at = SweepPositionOf(c, o);
      memory::Ref<math::Vec2f>(centre) = {at.x, at.y};
      kOrientedRectConstruct(c, rect, centre, float(SweepSlotFloat(c, o, kSlotRadius)),
                         o + offsetof(GameObject, rectHalfSize), memory::Ref<GameObject>(o).rectAngle);
      math::kSegmentRectTest(c, segment, rect, t, sideNormal, 0);
      const float hitT = memory::LoadF32(t);
      // A hit must lie ahead of the start and be nearer than the best so far.
      if (hitT > math::kSmallThreshold() && hitT < best) {
        best = hitT;
        normal.x = memory::LoadF32(sideNormal);
        normal.y = memory::LoadF32(sideNormal + 4);
        hit = true;
      }
    } else {
      const Vec3f at = SweepPositionOf(c, o);
      memory::Ref<math::Circle2D>(circle) = {at.x, at.y, float(SweepSlotFloat(c, o, kSlotRadius))};
      math::kSegmentCircleTest(c, segment, circle, t);
      const float hitT = memory::LoadF32(t);
      if (hitT > math::kSmallThreshold() && hitT < best) {
        best = hitT;
        // The hit time is a multiple of the direction, so the point is p + d * hitT. The circle's
        // normal runs from the centre to that point and has no height.
        const float hx = float(fpu::Round(c, fpu::Round(c, double(d.x) * hitT) + p.x));
        const float hy = float(fpu::Round(c, fpu::Round(c, double(d.y) * hitT) + p.y));
        const Vec3f again = SweepPositionOf(c, o);
        normal.x = hx - again.x;
        normal.y = hy - again.y;
        hit = true;
      }
    }
    if (!hit) continue;
    const float h = float(SweepSlotFloat(c, o, kSlotHeight));
    const float oz = SweepPositionOf(c, o).z;
    // The object's height span must meet the band of reach around the point, touching ends
    // included. With p.z 10, reach 2, oz 5 and h 3, the test is 8 <= 8 and 5 <= 12, so it stands.
    if (p.z - reach <= oz + h && oz <= p.z + reach) {
      if (objectOut) memory::Store32(objectOut, o);
      stood = true;
      break;
    }
  }
  if (!stood) best = kIdleRadius();  // the full reach
  // The low mask's bit is tested first: with it set the mode is 5 whatever high holds. Otherwise
  // high bit 1 gives 1 when set and 3 when clear.
  const uint32_t mode = (low & 0x100000) ? 5 : !(high & 0x2) ? 3 : 1;
  const uint32_t moved = frame.Alloc(12), surface = frame.Alloc(12), gap = frame.Alloc(12), unit = frame.Alloc(12);
  memory::Ref<Vec3f>(moved) = p;
  memory::Ref<Vec3f>(surface) = {0.0f, 0.0f, 0.0f};
  auto along = [&](float dv) { return float(fpu::Round(c, double(dv) * best)); };
  // Receives the start in moved and leaves the end position there, with the normal in surface.
  // Since best was cut to the object's hit, this sweep does not look beyond that object.
  if (kSweepTestObjects(c, moved, along(d.x), along(d.y), along(d.z), radius, mode, surface, 0)) {
    const Vec3f q = memory::Ref<Vec3f>(moved);
    memory::Ref<Vec3f>(gap) = {float(fpu::Round(c, double(q.x) - p.x)), float(fpu::Round(c, double(q.y) - p.y)),
                               float(fpu::Round(c, double(q.z) - p.z))};
    // Here best becomes the length actually travelled. For answer 2 it stays a multiple of the
    // direction, which is the same measure when the direction has unit length.
    best = float(kVec3fLength(c, gap));
    memory::Ref<Vec3f>(unit) = memory::Ref<Vec3f>(surface);
    math::kVec3fNormalize(c, unit, unit);
    normal = memory::Ref<Vec3f>(unit);
    result = 1;
    // Clears the object the loop may have stored, since the second sweep's hit takes its place.
    if (objectOut) memory::Store32(objectOut, 0);
  } else if (stood) {
    memory::Ref<Vec3f>(unit) = normal;
    math::kVec3fNormalize(c, unit, unit);
    normal = memory::Ref<Vec3f>(unit);
    result = 2;
  }
  // Both outcomes pass through here, after the last use of the list, so its links are given back
  // even when nothing was hit.
  math::kReleaseLinks(c, list);
  if (result != 0) {
    if (distanceOut) memory::StoreF32(distanceOut, best);
    if (normalOut) memory::Ref<Vec3f>(normalOut) = normal;
  }
  return result;
}
GUEST_ROUTINE(0x5CF33, SweepPointAgainstObjects, Cdecl);

}  // namespace core
