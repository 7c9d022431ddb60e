// MemberH's routines: the waypoint list, its reading as floats, the requests for a new list
// and the walk along it.

#include "title/members/member_h.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/members/entries.h"
#include "title/members/member_calls.h"
#include "title/core/entries.h"
#include "title/world/entries.h"

namespace members {
namespace {

using guest::Thiscall;

// The two far coordinates are raw words because they are copied bit for bit into the destination
// and take no part in arithmetic here.
constexpr guest::ImageConstant<uint32_t, 0x1B8490> kRouteFarX;
constexpr guest::ImageConstant<uint32_t, 0x1B9CAC> kRouteFarY;
constexpr guest::ImageConstant<float, 0x1B47FC> kRouteNone;      // -1.0
constexpr guest::ImageConstant<float, 0x1B4990> kRouteRounding;
constexpr guest::ImageConstant<float, 0x1B3D48> kRoutePassed;
constexpr guest::ImageConstant<float, 0x1BD460> kRouteNearSquared;
constexpr guest::ImageConstant<float, 0x1B4948> kRouteMoved;

// Owner slots the route asks.
constexpr uint32_t kRouteOwnerTarget = 5;       // pointer to its target handle
constexpr uint32_t kRouteOwnerDestination = 8;  // pointer to three floats
constexpr uint32_t kRouteOwnerFlags = 15;       // byte; bit 2 selects mode 28

// Converts toward zero. The open bounds admit whatever truncates into range, such as
// -2147483648.5, and the negated test also sends NaN to INT32_MIN, where a plain cast would be
// undefined.
int32_t RouteTruncate(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return int32_t(v);
}

struct RoutePoint {
  float x, y;
};
// Reads entry i as floats. An index above 15 answers the empty point instead of reading past the
// array, so a full list of 16 needs no end marker; a stored -1 converts to the same -1.0.
RoutePoint RouteEntry(const MemberH& h, uint32_t i) {
  if (i > 15) return {kRouteNone(), kRouteNone()};
  return {float(h.points[i].x), float(h.points[i].y)};
}

}  // namespace

// Sets the table and the owner, then the same state as Reset. Entries 2 to 15 keep whatever the
// memory held, since Clear blanks the first two.
uint32_t MemberH::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  MemberH& h = memory::Ref<MemberH>(self);
  h.vtable = kMemberHVtable;
  h.owner = owner;
  h.index = 0;
  h.coolDown = 0;
  memory::Store32(self + 140, kRouteFarX());
  memory::Store32(self + 144, kRouteFarY());
  memory::Store32(self + 148, 0);
  Clear(self);
  return self;
}
GUEST_ROUTINE(0x10566A, MemberH::Construct, Thiscall);

void MemberH::Destroy(uint32_t self) { memory::Ref<MemberH>(self).vtable = kMemberHVtable; }
GUEST_ROUTINE(0x1037ED, MemberH::Destroy, Thiscall);

// Keeps the table and the owner. Unlike Clear it also ends the cool-down and forgets the last
// destination, so the next request is not held back.
void MemberH::Reset(uint32_t self) {
  memory::Store32(self + 140, kRouteFarX());
  memory::Store32(self + 144, kRouteFarY());
  memory::Store32(self + 148, 0);
  MemberH& h = memory::Ref<MemberH>(self);
  h.index = 0;
  h.coolDown = 0;
  Clear(self);
}
GUEST_ROUTINE(0x1056B6, MemberH::Reset, Thiscall);

// Blanking two entries is enough for the current and next point at index 0 to read as empty; later
// entries stay stale. The cool-down is kept, so a request already made still blocks another.
void MemberH::Clear(uint32_t self) {
  MemberH& h = memory::Ref<MemberH>(self);
  h.index = 0;
  h.points[0] = {-1, -1};
  h.points[1] = {-1, -1};
}
GUEST_ROUTINE(0x103902, MemberH::Clear, Thiscall);

void MemberH::ClearEntry(uint32_t self) { Clear(self); }
GUEST_ROUTINE(0x105703, MemberH::ClearEntry, Thiscall);

// Takes vectors of 12 bytes and ignores their z. Delivery ends the cool-down even when the list is
// empty, and entries beyond 16 are dropped.
void MemberH::SetPoints(X86Context& c, uint32_t self, uint32_t points, int32_t count) {
  const int32_t n = count > kMemberHPoints ? kMemberHPoints : count;
  MemberH& h = memory::Ref<MemberH>(self);
  h.coolDown = 0;
  h.index = 0;
  // Entry 0 alone marks the list empty; the other entries keep their old values.
  if (count <= 0) {
    h.points[0] = {-1, -1};
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    const math::Vec3f& p = memory::Ref<math::Vec3f>(points + 12 * uint32_t(i));
    h.points[i].x = RouteTruncate(fpu::Round(c, double(p.x) + kRouteRounding()));
    h.points[i].y = RouteTruncate(fpu::Round(c, double(p.y) + kRouteRounding()));
  }
  // Blanks the tail so the walk stops after the last new point: with 3 points, entries 3 to 15
  // become -1. A full list has no tail.
  if (n <= 15)
    for (int32_t i = n; i < kMemberHPoints; ++i) h.points[i] = {-1, -1};
}
GUEST_ROUTINE(0x1037F4, MemberH::SetPoints, Thiscall);

uint32_t MemberH::GetCurrentPoint(uint32_t self, uint32_t out) {
  const MemberH& h = memory::Ref<MemberH>(self);
  const RoutePoint p = RouteEntry(h, h.index);
  memory::StoreF32(out, p.x);
  memory::StoreF32(out + 4, p.y);
  return out;
}
GUEST_ROUTINE(0x103919, MemberH::GetCurrentPoint, Thiscall);

uint32_t MemberH::GetNextPoint(uint32_t self, uint32_t out) {
  const MemberH& h = memory::Ref<MemberH>(self);
  // At index 15 this asks for entry 16, which reads as empty: the last point has no next one.
  const RoutePoint p = RouteEntry(h, uint32_t(h.index) + 1);
  memory::StoreF32(out, p.x);
  memory::StoreF32(out + 4, p.y);
  return out;
}
GUEST_ROUTINE(0x103967, MemberH::GetNextPoint, Thiscall);

// Looks at x alone, so a point whose x truncated to -1 counts as missing whatever its y is. The
// scratch point sits on the guest stack because GetCurrentPoint writes to a guest address.
uint32_t MemberH::HasCurrentPoint(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto p = frame.New<math::Vec2f>();
  GetCurrentPoint(self, p.address);
  return p->x != kRouteNone() ? 1 : 0;
}
GUEST_ROUTINE(0x105708, MemberH::HasCurrentPoint, Thiscall);

uint32_t MemberH::GetCurrentPointVec3(X86Context& c, uint32_t self, uint32_t out) {
  guest::StackFrame frame(c);
  auto p = frame.New<math::Vec2f>();
  GetCurrentPoint(self, p.address);
  const float y = p->y;
  GetCurrentPoint(self, p.address);
  memory::Ref<math::Vec3f>(out) = {p->x, y, 0.0f};
  return out;
}
GUEST_ROUTINE(0x10572E, MemberH::GetCurrentPointVec3, Thiscall);

// Two owners are involved: the argument answers the target, the destination and the flags, while
// the member's own owner at +4 is passed to the path request.
void MemberH::RequestPoints(X86Context& c, uint32_t self, uint32_t owner) {
  if (memory::Ref<MemberH>(self).coolDown != 0) return;
  // Set before the calls below, so a request that comes back in through them returns at once.
  // SetPoints and Reset set it back to 0.
  memory::Ref<MemberH>(self).coolDown = 255;
  const uint32_t mode = (MemberSlot<uint8_t(uint32_t)>(c, owner, kRouteOwnerFlags) & 4) ? 28 : 0;
  const uint32_t target = core::kObjectHandleGet(c, MemberOf(c, owner, kRouteOwnerTarget));
  const uint32_t destination = MemberOf(c, owner, kRouteOwnerDestination);
  const uint32_t targetPosition = MemberOf(c, target, kObjPosition);
  const uint32_t routeOwner = memory::Ref<MemberH>(self).owner;
  // A destination equal to the target's position asks for a path to the object itself, otherwise
  // to the fixed point.
  if (world::kVec3Equal(c, targetPosition, destination) != 0)
    core::kRequestPathToObject(c, routeOwner, core::kObjectHandleGet(c, MemberOf(c, owner, kRouteOwnerTarget)), mode, 2);
  else
    core::kRequestPathToPosition(c, routeOwner, MemberOf(c, owner, kRouteOwnerDestination), mode, 2);
}
GUEST_ROUTINE(0x10387E, MemberH::RequestPoints, Thiscall);

// Each turn either steps past the current point, asks for a new list at the end, or returns
// because the point is still ahead.
void MemberH::Advance(X86Context& c, uint32_t self, uint32_t owner, uint32_t position) {
  const float px = memory::LoadF32(position), py = memory::LoadF32(position + 4);
  for (int steps = 0;;) {
    const MemberH& h = memory::Ref<MemberH>(self);
    const RoutePoint cur = RouteEntry(h, h.index);
    if (cur.x == kRouteNone()) {
      RequestPoints(c, self, owner);
      return;
    }
    const RoutePoint next = RouteEntry(h, uint32_t(h.index) + 1);
    bool passed = false;
    if (next.x != kRouteNone()) {
      // Dot product of the way from the current to the next point with the way to the position. It
      // is not divided by the segment's length, so the threshold is reached sooner on long
      // segments. Each operation is rounded by itself; regrouping them could change the result.
      const double along = fpu::Round(c, fpu::Round(c, fpu::Round(c, double(next.x) - cur.x) *
                                                           fpu::Round(c, double(px) - cur.x)) +
                                             fpu::Round(c, fpu::Round(c, double(next.y) - cur.y) *
                                                           fpu::Round(c, double(py) - cur.y)));
      passed = along > kRoutePassed();
    }
    if (!passed) {
      const double dx = fpu::Round(c, double(cur.x) - px), dy = fpu::Round(c, double(cur.y) - py);
      const double d2 = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
      // Negated so that a NaN distance also stays at this point, as does one exactly at the limit.
      if (!(d2 < kRouteNearSquared())) return;
      // The index stays on the last point, which remains current until new points arrive.
      if (next.x == kRouteNone()) {
        RequestPoints(c, self, owner);
        return;
      }
    }
    // Cannot wrap: an index above 15 reads as empty and has already returned.
    memory::Ref<MemberH>(self).index = uint8_t(h.index + 1);
    if (++steps > 15) return;
  }
}
GUEST_ROUTINE(0x105767, MemberH::Advance, Thiscall);

uint8_t MemberH::RequestIfDestinationMoved(X86Context& c, uint32_t self, uint32_t owner) {
  const double d = core::kDistance2D(c, self + offsetof(MemberH, destination), MemberOf(c, owner, kRouteOwnerDestination));
  // A NaN distance or one exactly at the limit counts as not moved.
  if (!(kRouteMoved() < d)) return 0;
  RequestPoints(c, self, owner);
  // Stored even when the cool-down swallowed the request, so 1 means the destination moved, not
  // that a path was asked for.
  memory::Ref<math::Vec3f>(self + offsetof(MemberH, destination)) =
      memory::Ref<math::Vec3f>(MemberOf(c, owner, kRouteOwnerDestination));
  return 1;
}
GUEST_ROUTINE(0x105843, MemberH::RequestIfDestinationMoved, Thiscall);

}  // namespace members
