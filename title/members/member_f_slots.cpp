// The target member's virtual table in the image: the slots the hero's AI controller, the
// target script slot and the character parts call, each the member's own routine: the reset at
// slot 0, the per-step target update at slot 1, the hit's offer at slot 2, the has-a-target test
// at slot 3, the target point at slot 6 and the waypoint pool named at slot 9. Slot 4 takes one
// word, which four of the member's setters take alike; the hero's AI controller passes it 0 right
// after the reset and when it gives up a route, and relies on nothing it does. Where the image's
// slot holds none of the member's routines, it stands in and keeps the member as it is.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/members/member_f.h"

namespace members {
namespace {

using guest::Slot;
using guest::Thiscall;

constexpr uint32_t kFResetSlot = 0, kFUpdateSlot = 1, kFOfferSlot = 2, kFHasTargetSlot = 3, kFWordSlot = 4,
                   kFPointSlot = 6, kFPoolSlot = 9;
constexpr uint32_t kFResetAt = 0x10451D, kFUpdateAt = 0x108FCD, kFOfferAt = 0x104572, kFHasTargetAt = 0x10464A,
                   kFPointAt = 0x10468A, kFPoolAt = 0x10471D;

GUEST_IMAGE_VTABLE(
    kMemberFVtable, "MemberF", Slot<Thiscall, void(uint32_t self)>(kFResetSlot, "MemberF::Reset", kFResetAt),
    Slot<Thiscall, void(uint32_t self, uint32_t record, uint32_t active)>(kFUpdateSlot, "MemberF::Update",
                                                                          kFUpdateAt),
    Slot<Thiscall, void(uint32_t self, uint32_t record)>(kFOfferSlot, "MemberF::OfferTarget", kFOfferAt),
    Slot<Thiscall, uint32_t(uint32_t self)>(kFHasTargetSlot, "MemberF::HasTarget", kFHasTargetAt),
    Slot<Thiscall, void(uint32_t self, uint32_t word)>(kFWordSlot, "MemberF slot 4 (a word)"),
    Slot<Thiscall, void(uint32_t self, uint32_t point)>(kFPointSlot, "MemberF::SetTargetPoint", kFPointAt),
    Slot<Thiscall, void(uint32_t self, uint32_t name)>(kFPoolSlot, "MemberF::SetWaypointPool", kFPoolAt));

// The word taken without effect: the target, the point and the rule stay as they are.
void MemberFWordStandIn(uint32_t, uint32_t) {}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kMemberFVtable, kFWordSlot, MemberFWordStandIn, Thiscall);

}  // namespace members
