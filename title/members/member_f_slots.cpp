// The target member's virtual table in the image: the slots the target slots, the parts' hit
// code and the characters' per-step code call. The per-step update and the hit's offer are the
// member's own routines; the target test and the handle's accessor live at places of the image
// nothing names and stand in from the record: the test answers as the member's own target test
// does (a point is set, or the handle names an object), the accessor the handle at +4.
#include <cstddef>

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/members/member_f.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kFTable = kMemberFVtable;
constexpr uint32_t kFUpdateSlot = 1, kFOfferSlot = 2, kFHasTargetSlot = 3, kFHandleSlot = 5;
constexpr uint32_t kFUpdateAt = 0x108FCD, kFOfferAt = 0x104572;

GUEST_IMAGE_VTABLE(
    kMemberFVtable, "MemberF",
    guest::Slot<Thiscall, void(uint32_t self, uint32_t record, uint32_t active)>(kFUpdateSlot, "MemberF::Update",
                                                                                kFUpdateAt),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t record)>(kFOfferSlot, "MemberF::OfferTarget", kFOfferAt),
    guest::Slot<Thiscall, uint8_t(uint32_t self)>(kFHasTargetSlot, "MemberF slot 3 (has a target)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kFHandleSlot, "MemberF slot 5 (target handle)"));

uint8_t MemberFHasTargetStandIn(X86Context& c, uint32_t self) { return MemberF::HasTarget(c, self) != 0 ? 1 : 0; }
uint32_t MemberFHandleStandIn(uint32_t self) { return self + uint32_t(offsetof(MemberF, target)); }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kFTable, kFHasTargetSlot, MemberFHasTargetStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kFTable, kFHandleSlot, MemberFHandleStandIn, guest::Thiscall);

}  // namespace members
