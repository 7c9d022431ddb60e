// The render part's virtual table in the image: the slots the drawing, tint, floor, hold and hero
// code call with what those calls fix, each the member's own routine where the member has one
// with the callers' contract: the reset (slot 0, called without arguments when an owner resets
// its members), the model setter behind the first item (2), the two 32-bit words +20 (the second
// item, 3 and 4) and +32 (colour A, 9 and 10) in the order they lie in the code, the model mask
// and the variant bits, the flag byte +36 (13 and 14), and the two floats +40 (the floor height,
// 15 and 16) and +44 (the blob-shadow size, 17 and 18), again in the order they lie in the code.
// The model query (1) and colour B (11 and 12) live at places of the image nothing names and
// stand in from the member's record: the query answers the model record the member keeps (+16),
// 0 when it has none; colour B is the member's word +28, which the shared +28 getter reads.
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/members/member_a.h"

namespace members {
namespace {

constexpr uint32_t kATable = kMemberAVtable;
constexpr uint32_t kAResetSlot = 0, kASetModelMaskSlot = 6;
constexpr uint32_t kAModelSlot = 1, kAFirstItemSlot = 2, kASecondItemSlot = 3, kASetSecondItemSlot = 4,
                   kAModelMaskSlot = 5, kAVariantBitsSlot = 7, kASetVariantBitsSlot = 8, kAColourASlot = 9,
                   kASetColourASlot = 10, kAColourBSlot = 11, kASetColourBSlot = 12, kASetFlagsSlot = 13,
                   kAFlagsSlot = 14, kAFloorSlot = 15, kASetFloorSlot = 16, kAShadowSizeSlot = 17,
                   kASetShadowSizeSlot = 18;
constexpr uint32_t kAResetAt = 0x105141, kASetModelMaskAt = 0x1051B1;
constexpr uint32_t kAGetModelMaskAt = 0x1051AA, kAGetVariantBitsAt = 0x1051C6, kASetVariantBitsAt = 0x1051CA;

using Thiscall = guest::Thiscall;

GUEST_IMAGE_VTABLE(
    kMemberAVtable, "MemberA",
    guest::Slot<Thiscall, void(uint32_t self)>(kAResetSlot, "MemberA::Reset", kAResetAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kAModelSlot, "MemberA slot 1 (model)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t item)>(kAFirstItemSlot, "MemberA::SetModel", 0x105171),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kASecondItemSlot, "MemberA::GetWord20", 0x10519C),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t item)>(kASetSecondItemSlot, "MemberA::SetWord20", 0x1051A0),
    guest::Slot<Thiscall, uint64_t(uint32_t self)>(kAModelMaskSlot, "MemberA::GetModelMask", kAGetModelMaskAt),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t low, uint32_t high)>(kASetModelMaskSlot, "MemberA::SetModelMask",
                                                                           kASetModelMaskAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kAVariantBitsSlot, "MemberA::GetVariantBits", kAGetVariantBitsAt),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t bits)>(kASetVariantBitsSlot, "MemberA::SetVariantBits",
                                                             kASetVariantBitsAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kAColourASlot, "MemberA::GetWord32", 0x1051EE),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t colour)>(kASetColourASlot, "SetMember32", 0x105234),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kAColourBSlot, "MemberA slot 11 (colour B)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t colour)>(kASetColourBSlot, "MemberA slot 12 (set colour B)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t flags)>(kASetFlagsSlot, "MemberA::SetFlag36", 0x1051F6),
    guest::Slot<Thiscall, uint8_t(uint32_t self)>(kAFlagsSlot, "MemberA::GetFlag36", 0x1051F2),
    guest::Slot<Thiscall, double(uint32_t self)>(kAFloorSlot, "MemberA::GetFloat40", 0x105200),
    guest::Slot<Thiscall, void(uint32_t self, float height)>(kASetFloorSlot, "MemberA::SetFloat40", 0x105204),
    guest::Slot<Thiscall, double(uint32_t self)>(kAShadowSizeSlot, "MemberA::GetFloat44", 0x105212),
    guest::Slot<Thiscall, void(uint32_t self, float size)>(kASetShadowSizeSlot, "MemberA::SetFloat44", 0x105216));

uint32_t MemberAModelStandIn(uint32_t self) { return memory::Ref<MemberA>(self).model; }
uint32_t MemberAColourBStandIn(uint32_t self) { return memory::Ref<MemberA>(self).word28; }
void MemberASetColourBStandIn(uint32_t self, uint32_t colour) { memory::Ref<MemberA>(self).word28 = colour; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kATable, kAModelSlot, MemberAModelStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kAColourBSlot, MemberAColourBStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kASetColourBSlot, MemberASetColourBStandIn, guest::Thiscall);

}  // namespace members
