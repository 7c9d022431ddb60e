// The target member's virtual table in the image: the slots the hero's AI controller, the
// target script slot and the character parts call, each the member's own routine. The table
// lists the member's routines in the order they lie in the code, as its named slots show: the
// reset at slot 0, the per-step target update at slot 1, the hit's offer at slot 2, the
// has-a-target test at slot 3, the target object's setter at slot 4 (the hero's AI controller
// passes it 0 right after the reset and when it gives up a route: no target), the target point
// at slot 6 and the waypoint pool named at slot 9.
#include "host/runtime/bind.h"
#include "title/members/member_f.h"

namespace members {
namespace {

using guest::Slot;
using guest::Thiscall;

constexpr uint32_t kFResetSlot = 0, kFUpdateSlot = 1, kFOfferSlot = 2, kFHasTargetSlot = 3, kFWordSlot = 4,
                   kFPointSlot = 6, kFPoolSlot = 9;
constexpr uint32_t kFResetAt = 0x10451D, kFUpdateAt = 0x108FCD, kFOfferAt = 0x104572, kFHasTargetAt = 0x10464A,
                   kFTargetObjectAt = 0x104668, kFPointAt = 0x10468A, kFPoolAt = 0x10471D;

GUEST_IMAGE_VTABLE(
    kMemberFVtable, "MemberF", Slot<Thiscall, void(uint32_t self)>(kFResetSlot, "MemberF::Reset", kFResetAt),
    Slot<Thiscall, void(uint32_t self, uint32_t record, uint32_t active)>(kFUpdateSlot, "MemberF::Update",
                                                                          kFUpdateAt),
    Slot<Thiscall, void(uint32_t self, uint32_t record)>(kFOfferSlot, "MemberF::OfferTarget", kFOfferAt),
    Slot<Thiscall, uint32_t(uint32_t self)>(kFHasTargetSlot, "MemberF::HasTarget", kFHasTargetAt),
    Slot<Thiscall, void(uint32_t self, uint32_t object)>(kFWordSlot, "MemberF::SetTargetObject", kFTargetObjectAt),
    Slot<Thiscall, void(uint32_t self, uint32_t point)>(kFPointSlot, "MemberF::SetTargetPoint", kFPointAt),
    Slot<Thiscall, void(uint32_t self, uint32_t name)>(kFPoolSlot, "MemberF::SetWaypointPool", kFPoolAt));

}  // namespace
}  // namespace members
