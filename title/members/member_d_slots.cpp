// The attachment member's virtual table in the image: the slots the holding code and the
// objects that own a MemberD call, each the member's own routine: the reset an owner runs on its
// members (slot 0, handed the owner) ends any hold and returns the member to its built values;
// the record the strike broadcast hands it (slot 1, its first word the owning object) applies a
// pending release; the flags, the holder and the two tests; the handle query (the handle at +4)
// is the accessor every class with its member at +4 shares; and the notices a hold's taking and
// its end send (slots 6 and 7) begin the hold and ask for its release.
#include "host/runtime/bind.h"
#include "title/members/member_d.h"
#include "title/members/member_f.h"

namespace members {
namespace {

constexpr uint32_t kDResetSlot = 0;  // (owner)
constexpr uint32_t kDStrikeSlot = 1;
constexpr uint32_t kDDetachAt = 0x103CC9, kDApplyPendingReleaseAt = 0x103D3E, kDGetFlagsAt = 0x103D61,
                   kDSetFlagsAt = 0x103D57, kDSetHolderAt = 0x103D6B, kDBeginHoldAt = 0x103EBD,
                   kDRequestReleaseAt = 0x103F4F, kDIsReleasePendingAt = 0x103FAF, kDIsHeldAt = 0x10402C;

GUEST_IMAGE_VTABLE(
    kMemberDVtable, "MemberD",
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t owner)>(kDResetSlot, "MemberD::Detach", kDDetachAt),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t record)>(kDStrikeSlot, "MemberD::ApplyPendingRelease",
                                                                          kDApplyPendingReleaseAt),
    guest::Slot<guest::Thiscall, uint8_t(uint32_t self)>(kMemberDSlotGetFlags, "MemberD::GetFlags", kDGetFlagsAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t value)>(kMemberDSlotSetFlags, "MemberD::SetFlags",
                                                                     kDSetFlagsAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t object, uint32_t holder)>(
        kMemberDSlotSetHolder, "MemberD::SetHolder", kDSetHolderAt),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kMemberDSlotHolderHandle, "GetMember4Address",
                                                          kGetMember4AddressAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t object)>(kMemberDSlotHoldTaken, "MemberD::BeginHold",
                                                                      kDBeginHoldAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t object)>(kMemberDSlotHoldReleased,
                                                                      "MemberD::RequestRelease", kDRequestReleaseAt),
    guest::Slot<guest::Thiscall, uint8_t(uint32_t self)>(kMemberDSlotReleasePending, "MemberD::IsReleasePending",
                                                         kDIsReleasePendingAt),
    guest::Slot<guest::Thiscall, uint8_t(uint32_t self)>(kMemberDSlotIsHeld, "MemberD::IsHeld", kDIsHeldAt));

}  // namespace
}  // namespace members
