// The route member's virtual table in the image: the slots the parts' step and notice code, the
// hero's helper and the path service call, each the member's own routine. The member's small
// routines lie in the code in its table's order: the reset, the clear of its entries (slot 1, the
// step without a target), the point test (2) and the point query that writes a point of three
// floats (4); the per-step update (3) and the waypoint delivery (the path listener's slot 5) lie
// elsewhere.
#include "host/runtime/bind.h"
#include "title/members/member_h.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kHStepSlot = 1, kHHasPointSlot = 2, kHUpdateSlot = 3, kHPointSlot = 4, kHSetPointsSlot = 5;
constexpr uint32_t kHClearEntryAt = 0x105703, kHHasPointAt = 0x105708, kHUpdateAt = 0x108F31, kHPointAt = 0x10572E,
                   kHSetPointsAt = 0x1037F4;

GUEST_IMAGE_VTABLE(
    kMemberHVtable, "MemberH", guest::Slot<Thiscall, void(uint32_t self)>(kHStepSlot, "MemberH::ClearEntry", kHClearEntryAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kHHasPointSlot, "MemberH::HasCurrentPoint", kHHasPointAt),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t record, uint32_t target, uint32_t flag)>(
        kHUpdateSlot, "MemberH::Update", kHUpdateAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t out)>(kHPointSlot, "MemberH::GetCurrentPointVec3",
                                                                 kHPointAt),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t points, int32_t count)>(kHSetPointsSlot, "MemberH::SetPoints",
                                                                              kHSetPointsAt));

}  // namespace
}  // namespace members
