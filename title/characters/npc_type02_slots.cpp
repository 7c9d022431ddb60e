// The second non-player character's virtual table in the image and its arena prop's. The
// character's deleting destructor and hit handler are its own routines; the member accessors are
// the character base's; the position, the heading, the height (the hero's throw aims by it),
// the scale and the parts accessor stand in from the record (character_table_slots.h,
// game_object_slots.h). The prop's deleting destructor, draw and hit handler are the prop's own.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/characters/character_table_slots.h"
#include "title/characters/npc_type02.h"
#include "title/core/game_object_slots.h"

namespace characters {
namespace {

using guest::Slot;
using guest::Thiscall;

constexpr uint32_t kN2Table = kNpcType02Vtable, kPropTable = kNpcType02PropVtable;

GUEST_IMAGE_VTABLE(
    kN2Table, "NpcType02", HVN_CHARACTER_TABLE_SLOTS("NpcType02"),
    Slot<Thiscall, double(uint32_t self)>(core::kSlotHeight, "NpcType02 slot 7 (height)"),
    Slot<Thiscall, double(uint32_t self)>(core::kSlotScale, "NpcType02 slot 15 (scale)"),
    Slot<Thiscall, uint32_t(uint32_t self)>(kTableSlotParts, "NpcType02 slot 35 (parts)"),
    Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete, "NpcType02::DeletingDestructor",
                                                           0x1153EC),
    Slot<Thiscall, void(uint32_t self, uint32_t hit)>(kTableSlotHit, "NpcType02::ReceiveDamage", 0x110D17));

GUEST_IMAGE_VTABLE(
    kPropTable, "NpcType02Prop",
    Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete, "NpcType02Prop::DeletingDestructor",
                                                           0x114808),
    Slot<Thiscall, void(uint32_t self)>(core::kSlotDraw, "NpcType02Prop::Draw", 0x1112ED),
    Slot<Thiscall, void(uint32_t self, uint32_t hit)>(kTableSlotHit, "NpcType02Prop::ReceiveDamage", 0x11514B));

}  // namespace

GUEST_STAND_IN_VIRTUAL(kN2Table, core::kSlotPosition, core::SlotPosition<kN2Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN2Table, core::kSlotHeading, core::SlotHeading<kN2Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN2Table, core::kSlotHeight, core::SlotHeight<kN2Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN2Table, core::kSlotScale, core::SlotScale<kN2Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN2Table, kTableSlotParts, CharacterTableParts<kN2Table>, guest::Thiscall);

}  // namespace characters
