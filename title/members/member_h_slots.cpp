// The route member's virtual table in the image: the slots the parts' step and notice code, the
// hero's helper and the path service call, with what those calls fix. The per-step update and
// the waypoint delivery (the path listener's slot 5) are the member's own routines; the step
// without a target, the point test and the point query live at places of the image nothing
// names, and stand in from the record: the step changes nothing, the test answers 1 while the
// current entry holds a point, the query writes that point (x, y, 0), or -1.0 twice and 0 past
// the list, the mark its readers test for.
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/math/vector.h"
#include "title/members/member_h.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kHTable = kMemberHVtable;
constexpr uint32_t kHStepSlot = 1, kHHasPointSlot = 2, kHUpdateSlot = 3, kHPointSlot = 4, kHSetPointsSlot = 5;
constexpr uint32_t kHUpdateAt = 0x108F31, kHSetPointsAt = 0x1037F4;
constexpr int32_t kHNoPoint = -1;

GUEST_IMAGE_VTABLE(
    kMemberHVtable, "MemberH",
    guest::Slot<Thiscall, void(uint32_t self)>(kHStepSlot, "MemberH slot 1 (step without a target)"),
    guest::Slot<Thiscall, uint8_t(uint32_t self)>(kHHasPointSlot, "MemberH slot 2 (has a route point)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t record, uint32_t target, uint32_t flag)>(
        kHUpdateSlot, "MemberH::Update", kHUpdateAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t out)>(kHPointSlot, "MemberH slot 4 (route point)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t points, int32_t count)>(kHSetPointsSlot, "MemberH::SetPoints",
                                                                              kHSetPointsAt));

// The entry the index names, when it is one of the sixteen and holds a point.
const MemberHPoint* RouteStandInPoint(uint32_t self) {
  const MemberH& h = memory::Ref<MemberH>(self);
  if (h.index >= kMemberHPoints || h.points[h.index].x == kHNoPoint) return nullptr;
  return &h.points[h.index];
}

void MemberHStepStandIn(uint32_t) {}
uint8_t MemberHHasPointStandIn(uint32_t self) { return RouteStandInPoint(self) != nullptr ? 1 : 0; }
uint32_t MemberHPointStandIn(uint32_t self, uint32_t out) {
  const MemberHPoint* p = RouteStandInPoint(self);
  memory::Ref<math::Vec3f>(out) = p ? math::Vec3f{float(p->x), float(p->y), 0.0f} : math::Vec3f{-1.0f, -1.0f, 0.0f};
  return out;
}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kHTable, kHStepSlot, MemberHStepStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHTable, kHHasPointSlot, MemberHHasPointStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHTable, kHPointSlot, MemberHPointStandIn, guest::Thiscall);

}  // namespace members
