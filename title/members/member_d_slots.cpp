// The attachment member's virtual table in the image: the slots the holding code and the
// objects that own a MemberD call, with their contracts. The flag, holder and test slots are the
// member's own routines; the handle query, the two notices a hold's taking and its end send,
// and the strike record the member resets hand on (slot 1) live at places of the image nothing
// names, and stand in: the query answers the handle the record keeps at +4, the notices and the
// strike record change nothing. So does the reset an owner runs on its members (slot 0, handed
// the owner): the hold is the holding code's to end.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/members/member_d.h"

namespace members {
namespace {

constexpr uint32_t kDTable = kMemberDVtable;
constexpr uint32_t kDResetSlot = 0;  // (owner)
constexpr uint32_t kDStrikeSlot = 1;
constexpr uint32_t kDGetFlagsAt = 0x103D61, kDSetFlagsAt = 0x103D57, kDSetHolderAt = 0x103D6B,
                   kDIsReleasePendingAt = 0x103FAF, kDIsHeldAt = 0x10402C;

GUEST_IMAGE_VTABLE(
    kMemberDVtable, "MemberD",
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t owner)>(kDResetSlot, "MemberD slot 0 (reset)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t record)>(kDStrikeSlot, "MemberD slot 1 (strike record)"),
    guest::Slot<guest::Thiscall, uint8_t(uint32_t self)>(kMemberDSlotGetFlags, "MemberD::GetFlags", kDGetFlagsAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t value)>(kMemberDSlotSetFlags, "MemberD::SetFlags",
                                                                     kDSetFlagsAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t object, uint32_t holder)>(
        kMemberDSlotSetHolder, "MemberD::SetHolder", kDSetHolderAt),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kMemberDSlotHolderHandle,
                                                          "MemberD slot 5 (holder handle)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t object)>(kMemberDSlotHoldTaken,
                                                                      "MemberD slot 6 (hold taken)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t object)>(kMemberDSlotHoldReleased,
                                                                      "MemberD slot 7 (hold released)"),
    guest::Slot<guest::Thiscall, uint8_t(uint32_t self)>(kMemberDSlotReleasePending, "MemberD::IsReleasePending",
                                                         kDIsReleasePendingAt),
    guest::Slot<guest::Thiscall, uint8_t(uint32_t self)>(kMemberDSlotIsHeld, "MemberD::IsHeld", kDIsHeldAt));

uint32_t MemberDHolderHandleStandIn(uint32_t self) { return self + offsetof(MemberD, holder); }
void MemberDResetStandIn(uint32_t, uint32_t) {}
void MemberDHoldTakenStandIn(uint32_t, uint32_t) {}
void MemberDHoldReleasedStandIn(uint32_t, uint32_t) {}
void MemberDStrikeStandIn(uint32_t, uint32_t) {}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kDTable, kDResetSlot, MemberDResetStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDTable, kMemberDSlotHolderHandle, MemberDHolderHandleStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDTable, kMemberDSlotHoldTaken, MemberDHoldTakenStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDTable, kMemberDSlotHoldReleased, MemberDHoldReleasedStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDTable, kDStrikeSlot, MemberDStrikeStandIn, guest::Thiscall);

}  // namespace members
