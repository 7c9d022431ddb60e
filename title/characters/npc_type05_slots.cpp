// The fifth non-player character's virtual table in the image: its deleting destructor, update
// and hit handler are its own routines; the member accessors are the character base's; the
// position, the heading, the height, the scale and the parts accessor stand in from the record
// (character_table_slots.h, game_object_slots.h).
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/characters/character_table_slots.h"
#include "title/characters/npc_type05.h"
#include "title/core/game_object_slots.h"

namespace characters {
namespace {

using guest::Slot;
using guest::Thiscall;

constexpr uint32_t kN5Table = kNpcType05Vtable;

GUEST_IMAGE_VTABLE(
    kN5Table, "NpcType05", HVN_CHARACTER_TABLE_SLOTS("NpcType05"),
    Slot<Thiscall, double(uint32_t self)>(core::kSlotHeight, "NpcType05 slot 7 (height)"),
    Slot<Thiscall, double(uint32_t self)>(core::kSlotScale, "NpcType05 slot 15 (scale)"),
    Slot<Thiscall, uint32_t(uint32_t self)>(kTableSlotParts, "NpcType05 slot 35 (parts)"),
    Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete, "NpcType05::DeletingDestructor",
                                                           0x11D077),
    Slot<Thiscall, void(uint32_t self)>(core::kSlotUpdate, "NpcType05::Update", 0x11FEDC),
    Slot<Thiscall, void(uint32_t self, uint32_t hit)>(kTableSlotHit, "NpcType05::ReceiveDamage", 0x11C8BB));

}  // namespace

GUEST_STAND_IN_VIRTUAL(kN5Table, core::kSlotPosition, core::SlotPosition<kN5Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN5Table, core::kSlotHeading, core::SlotHeading<kN5Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN5Table, core::kSlotHeight, core::SlotHeight<kN5Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN5Table, core::kSlotScale, core::SlotScale<kN5Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN5Table, kTableSlotParts, CharacterTableParts<kN5Table>, guest::Thiscall);

}  // namespace characters
