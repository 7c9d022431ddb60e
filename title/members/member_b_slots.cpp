// The motion member's virtual table in the image: the slots the damage, movement and world
// object code call, each one of the member's own routines; slot 0, called without arguments
// when an owner resets its members, is the member's reset, and slot 1, handed the owner's step
// record, its step. The strike record the member resets send through slot 3 reaches a routine
// not known here: it stands in and keeps nothing.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/members/member_b.h"

namespace members {
namespace {

constexpr uint32_t kBResetSlot = 0, kBStepSlot = 1, kBStrikeSlot = 3, kBFallSetSlot = 8, kBFallGetSlot = 9;
constexpr uint32_t kBResetAt = 0x1039BF, kBStepAt = 0x1039FF;
constexpr uint32_t kBAddVectorFromAt = 0x103C05, kBSetVectorAt = 0x103C4C, kBGetVectorAt = 0x103C39,
                   kBSetFallAmountAt = 0x103CAD, kBGetFallAmountAt = 0x103CA9, kBSetFlagsAt = 0x103CBF,
                   kBGetFlagsAt = 0x103CBB;

GUEST_IMAGE_VTABLE(
    kMemberBVtable, "MemberB",
    guest::Slot<guest::Thiscall, void(uint32_t self)>(kBResetSlot, "MemberB::Reset", kBResetAt),
    guest::Slot<guest::Thiscall, uint8_t(uint32_t self, uint32_t record)>(kBStepSlot, "MemberB::Step", kBStepAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t record)>(kMemberBSlotAddHit, "MemberB::AddVectorFrom",
                                                                      kBAddVectorFromAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t record)>(kBStrikeSlot, "MemberB slot 3 (strike record)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t owner, uint32_t vector)>(
        kMemberBSlotSetVector, "MemberB::SetVector", kBSetVectorAt),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t out)>(kMemberBSlotGetVector, "MemberB::GetVector",
                                                                       kBGetVectorAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, float amount)>(kBFallSetSlot, "MemberB::SetFallAmount",
                                                                   kBSetFallAmountAt),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(kBFallGetSlot, "MemberB::GetFallAmount", kBGetFallAmountAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t value)>(kMemberBSlotSetFlags, "MemberB::SetFlags",
                                                                     kBSetFlagsAt),
    guest::Slot<guest::Thiscall, uint8_t(uint32_t self)>(kMemberBSlotGetFlags, "MemberB::GetFlags", kBGetFlagsAt));

void MemberBStrikeStandIn(uint32_t, uint32_t) {}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kMemberBVtable, kBStrikeSlot, MemberBStrikeStandIn, guest::Thiscall);

}  // namespace members
