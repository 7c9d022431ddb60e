// The holding member's virtual table in the image: the slots the hold's two sides call, with
// their contracts. Binding, taking, releasing, the per-step work (which holders call every step
// with their per-step record) and the stored matrix are the member's own routines, and the
// handle query (the handle at +4) is the accessor every class with its member at +4 shares; the
// active test and the hand node live at places of the image nothing names, and stand in: the
// active byte is the record's own (+8), and the hand node is the model's first node, 0, as the
// record keeps none. The carry code
// reads and raises the held object's offset through slots 13 (copy it out, answering the
// buffer) and 12 (three floats by value): the offset is the translation of the held object's
// transform relative to the hand node (the last row of +76, at +112), which the per-step work
// places the held object by.
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/members/member_d.h"
#include "title/members/member_e.h"
#include "title/members/member_f.h"

namespace members {
namespace {

constexpr uint32_t kETable = kMemberEVtable;
constexpr uint32_t kESetOffsetSlot = 12, kEOffsetSlot = 13;
constexpr uint32_t kEOffsetAt = uint32_t(offsetof(MemberE, relative)) + 36;
constexpr uint32_t kESetHeldObjectAt = 0x105F6B, kETakeHoldAt = 0x1060EE, kEReleaseAt = 0x1065F0, kEUpdateAt = 0x1067C0,
                   kESetStoredMatrixAt = 0x104059, kEGetStoredMatrixAt = 0x10407D;

GUEST_IMAGE_VTABLE(
    kMemberEVtable, "MemberE",
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t holder, uint32_t object)>(
        kMemberESlotSetHeld, "MemberE::SetHeldObject", kESetHeldObjectAt),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kMemberESlotHeldHandle, "GetMember4Address",
                                                          kGetMember4AddressAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t holder, uint32_t object)>(
        kMemberESlotTakeHold, "MemberE::TakeHold", kETakeHoldAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t holder)>(kMemberESlotRelease, "MemberE::Release",
                                                                      kEReleaseAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t record)>(kMemberESlotUpdate, "MemberE::Update",
                                                                      kEUpdateAt),
    guest::Slot<guest::Thiscall, uint8_t(uint32_t self)>(kMemberESlotActive, "MemberE slot 6 (hold active)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kMemberESlotHandNode, "MemberE slot 7 (hand node)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t matrix)>(
        kMemberESlotSetStored, "MemberE::SetStoredMatrix", kESetStoredMatrixAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t out)>(kMemberESlotGetStored,
                                                                   "MemberE::GetStoredMatrix", kEGetStoredMatrixAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, float x, float y, float z)>(kESetOffsetSlot,
                                                                                 "MemberE slot 12 (set held offset)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t out)>(kEOffsetSlot, "MemberE slot 13 (held offset)"));

uint8_t MemberEActiveStandIn(uint32_t self) { return memory::Ref<MemberE>(self).active != 0 ? 1 : 0; }
uint32_t MemberEHandNodeStandIn(uint32_t) { return 0; }
void MemberESetOffsetStandIn(uint32_t self, float x, float y, float z) {
  memory::StoreF32(self + kEOffsetAt, x);
  memory::StoreF32(self + kEOffsetAt + 4, y);
  memory::StoreF32(self + kEOffsetAt + 8, z);
}
uint32_t MemberEOffsetStandIn(uint32_t self, uint32_t out) {
  for (uint32_t i = 0; i < 12; i += 4) memory::Store32(out + i, memory::Load32(self + kEOffsetAt + i));
  return out;
}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kETable, kMemberESlotActive, MemberEActiveStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kETable, kMemberESlotHandNode, MemberEHandNodeStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kETable, kESetOffsetSlot, MemberESetOffsetStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kETable, kEOffsetSlot, MemberEOffsetStandIn, guest::Thiscall);

}  // namespace members
