// The render part's virtual table in the image: the slots the drawing, tint, floor and hold code
// call with what those calls fix. The model mask and the variant bits are the member's own
// routines; the model query lives at a place of the image nothing names and stands in: it
// answers the model record the member keeps (+16), 0 when it has none. The colour, flag and
// floor and blob-shadow slots lie at places nothing names either: their queries answer what a
// member just built holds (0 for the two packed colours and the flag byte, 0.0 for the floor
// height and the shadow size) and their setters keep nothing, so a tint, a flag, a floor height
// or a shadow size handed over changes no record.
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/members/member_a.h"

namespace members {
namespace {

constexpr uint32_t kATable = kMemberAVtable;
constexpr uint32_t kAModelSlot = 1, kAModelMaskSlot = 5, kAVariantBitsSlot = 7, kASetVariantBitsSlot = 8;
constexpr uint32_t kAColourSlot = 9, kASetColourSlot = 10, kAColourBSlot = 11, kASetColourBSlot = 12;
constexpr uint32_t kASetFlagsSlot = 13, kAFlagsSlot = 14, kAFloorSlot = 15, kASetFloorSlot = 16;
constexpr uint32_t kAShadowSizeSlot = 17, kASetShadowSizeSlot = 18;
constexpr uint32_t kAGetModelMaskAt = 0x1051AA, kAGetVariantBitsAt = 0x1051C6, kASetVariantBitsAt = 0x1051CA;

using Thiscall = guest::Thiscall;

GUEST_IMAGE_VTABLE(
    kMemberAVtable, "MemberA",
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kAModelSlot, "MemberA slot 1 (model)"),
    guest::Slot<Thiscall, uint64_t(uint32_t self)>(kAModelMaskSlot, "MemberA::GetModelMask", kAGetModelMaskAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kAVariantBitsSlot, "MemberA::GetVariantBits", kAGetVariantBitsAt),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t bits)>(kASetVariantBitsSlot, "MemberA::SetVariantBits",
                                                             kASetVariantBitsAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kAColourSlot, "MemberA slot 9 (colour)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t colour)>(kASetColourSlot, "MemberA slot 10 (set colour)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kAColourBSlot, "MemberA slot 11 (second colour)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t colour)>(kASetColourBSlot,
                                                               "MemberA slot 12 (set second colour)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t flags)>(kASetFlagsSlot, "MemberA slot 13 (set flags)"),
    guest::Slot<Thiscall, uint8_t(uint32_t self)>(kAFlagsSlot, "MemberA slot 14 (flags)"),
    guest::Slot<Thiscall, double(uint32_t self)>(kAFloorSlot, "MemberA slot 15 (floor height)"),
    guest::Slot<Thiscall, void(uint32_t self, float height)>(kASetFloorSlot, "MemberA slot 16 (set floor height)"),
    guest::Slot<Thiscall, double(uint32_t self)>(kAShadowSizeSlot, "MemberA slot 17 (blob-shadow size)"),
    guest::Slot<Thiscall, void(uint32_t self, float size)>(kASetShadowSizeSlot,
                                                          "MemberA slot 18 (set blob-shadow size)"));

uint32_t MemberAModelStandIn(uint32_t self) { return memory::Ref<MemberA>(self).model; }
uint32_t MemberAColourStandIn(uint32_t) { return 0; }
void MemberASetColourStandIn(uint32_t, uint32_t) {}
uint32_t MemberAColourBStandIn(uint32_t) { return 0; }
void MemberASetColourBStandIn(uint32_t, uint32_t) {}
void MemberASetFlagsStandIn(uint32_t, uint32_t) {}
uint8_t MemberAFlagsStandIn(uint32_t) { return 0; }
double MemberAFloorStandIn(uint32_t) { return 0.0; }
void MemberASetFloorStandIn(uint32_t, float) {}
double MemberAShadowSizeStandIn(uint32_t) { return 0.0; }
void MemberASetShadowSizeStandIn(uint32_t, float) {}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kATable, kAModelSlot, MemberAModelStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kAColourSlot, MemberAColourStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kASetColourSlot, MemberASetColourStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kAColourBSlot, MemberAColourBStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kASetColourBSlot, MemberASetColourBStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kASetFlagsSlot, MemberASetFlagsStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kAFlagsSlot, MemberAFlagsStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kAFloorSlot, MemberAFloorStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kASetFloorSlot, MemberASetFloorStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kAShadowSizeSlot, MemberAShadowSizeStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kATable, kASetShadowSizeSlot, MemberASetShadowSizeStandIn, guest::Thiscall);

}  // namespace members
