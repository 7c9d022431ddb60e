// The render part's virtual table in the image: the slots the drawing, tint, floor, hold and hero
// code call with what those calls fix. The model mask, its explicit setter (slot 6: the mask's
// low word, then its high word, the one routine of the member that takes a mask) and the variant
// bits are the member's own routines; the other operations live at places of the image nothing names and stand in from
// the member's record as their callers rely on: the model query answers the model record the
// member keeps (+16), 0 when it has none, and the first item's setter is the member's model
// setter, so that the query answers what it was given; the second item is kept whole at +20,
// where its query reads it; the floor height is kept in the member's float +40 (0.0 when built);
// the two packed colours are the member's two plain words, A the one its shared +32 setter
// writes, B the one the shared +28 getter reads. The flag byte and the blob-shadow size have no
// field the callers name: their queries answer what a member just built holds (0, 0.0) and their
// setters keep nothing.
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/members/member_a.h"

namespace members {
namespace {

constexpr uint32_t kATable = kMemberAVtable;
constexpr uint32_t kAModelSlot = 1, kAFirstItemSlot = 2, kASecondItemSlot = 3, kASetSecondItemSlot = 4,
                   kAModelMaskSlot = 5, kASetModelMaskSlot = 6, kAVariantBitsSlot = 7, kASetVariantBitsSlot = 8,
                   kAColourASlot = 9,
                   kASetColourASlot = 10, kAColourBSlot = 11, kASetColourBSlot = 12, kASetFlagsSlot = 13,
                   kAFlagsSlot = 14, kAFloorSlot = 15, kASetFloorSlot = 16, kAShadowSizeSlot = 17,
                   kASetShadowSizeSlot = 18;
constexpr uint32_t kAGetModelMaskAt = 0x1051AA, kASetModelMaskAt = 0x1051B1, kAGetVariantBitsAt = 0x1051C6,
                   kASetVariantBitsAt = 0x1051CA;

using Thiscall = guest::Thiscall;

GUEST_IMAGE_VTABLE(
    kMemberAVtable, "MemberA",
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kAModelSlot, "MemberA slot 1 (model)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t item)>(kAFirstItemSlot, "MemberA slot 2 (first item)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kASecondItemSlot, "MemberA slot 3 (second item)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t item)>(kASetSecondItemSlot, "MemberA slot 4 (set second item)"),
    guest::Slot<Thiscall, uint64_t(uint32_t self)>(kAModelMaskSlot, "MemberA::GetModelMask", kAGetModelMaskAt),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t low, uint32_t high)>(kASetModelMaskSlot, "MemberA::SetModelMask",
                                                                           kASetModelMaskAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kAVariantBitsSlot, "MemberA::GetVariantBits", kAGetVariantBitsAt),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t bits)>(kASetVariantBitsSlot, "MemberA::SetVariantBits",
                                                             kASetVariantBitsAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kAColourASlot, "MemberA slot 9 (colour A)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t colour)>(kASetColourASlot, "MemberA slot 10 (set colour A)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kAColourBSlot, "MemberA slot 11 (colour B)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t colour)>(kASetColourBSlot, "MemberA slot 12 (set colour B)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t flags)>(kASetFlagsSlot, "MemberA slot 13 (set flags)"),
    guest::Slot<Thiscall, uint8_t(uint32_t self)>(kAFlagsSlot, "MemberA slot 14 (flags)"),
    guest::Slot<Thiscall, double(uint32_t self)>(kAFloorSlot, "MemberA slot 15 (floor height)"),
    guest::Slot<Thiscall, void(uint32_t self, float height)>(kASetFloorSlot, "MemberA slot 16 (set floor height)"),
    guest::Slot<Thiscall, double(uint32_t self)>(kAShadowSizeSlot, "MemberA slot 17 (blob-shadow size)"),
    guest::Slot<Thiscall, void(uint32_t self, float size)>(kASetShadowSizeSlot,
                                                          "MemberA slot 18 (set blob-shadow size)"));

uint32_t MemberAModelStandIn(uint32_t self) { return memory::Ref<MemberA>(self).model; }
void MemberAFirstItemStandIn(X86Context& c, uint32_t self, uint32_t item) { MemberA::SetModel(c, self, item); }
uint32_t MemberASecondItemStandIn(uint32_t self) { return memory::Ref<MemberA>(self).word20; }
void MemberASetSecondItemStandIn(uint32_t self, uint32_t item) { memory::Ref<MemberA>(self).word20 = item; }
uint32_t MemberAColourAStandIn(uint32_t self) { return memory::Ref<MemberA>(self).word32; }
void MemberASetColourAStandIn(uint32_t self, uint32_t colour) { memory::Ref<MemberA>(self).word32 = colour; }
uint32_t MemberAColourBStandIn(uint32_t self) { return memory::Ref<MemberA>(self).word28; }
void MemberASetColourBStandIn(uint32_t self, uint32_t colour) { memory::Ref<MemberA>(self).word28 = colour; }
void MemberASetFlagsStandIn(uint32_t, uint32_t) {}
uint8_t MemberAFlagsStandIn(uint32_t) { return 0; }
double MemberAFloorStandIn(uint32_t self) { return memory::Ref<MemberA>(self).float40; }
void MemberASetFloorStandIn(uint32_t self, float height) { memory::Ref<MemberA>(self).float40 = height; }
double MemberAShadowSizeStandIn(uint32_t) { return 0.0; }
void MemberASetShadowSizeStandIn(uint32_t, float) {}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kATable, kAModelSlot, MemberAModelStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kAFirstItemSlot, MemberAFirstItemStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kASecondItemSlot, MemberASecondItemStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kASetSecondItemSlot, MemberASetSecondItemStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kAColourASlot, MemberAColourAStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kASetColourASlot, MemberASetColourAStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kAColourBSlot, MemberAColourBStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kASetColourBSlot, MemberASetColourBStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kASetFlagsSlot, MemberASetFlagsStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kAFlagsSlot, MemberAFlagsStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kAFloorSlot, MemberAFloorStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kASetFloorSlot, MemberASetFloorStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kAShadowSizeSlot, MemberAShadowSizeStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kASetShadowSizeSlot, MemberASetShadowSizeStandIn, guest::Thiscall);

}  // namespace members
