// The fourth non-player character's virtual table in the image: its deleting destructor, update,
// drawing and hit handler are its own routines; the member accessors are the character base's;
// the position, the heading, the radius and height it saves and the parts accessor stand in from
// the record (character_table_slots.h, game_object_slots.h).
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/characters/character_table_slots.h"
#include "title/characters/npc_type04.h"
#include "title/core/game_object_slots.h"

namespace characters {
namespace {

constexpr uint32_t kN4Table = kNpcType04Vtable;

GUEST_IMAGE_VTABLE(
    kN4Table, "NpcType04", HVN_CHARACTER_TABLE_SLOTS("NpcType04"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(core::kSlotRadius, "NpcType04 slot 5 (radius)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(core::kSlotHeight, "NpcType04 slot 7 (height)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kTableSlotParts, "NpcType04 slot 35 (parts)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete,
                                                                          "NpcType04::DeletingDestructor", 0x11A21F),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(core::kSlotUpdate, "NpcType04::Update", 0x11AE51),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(core::kSlotDraw, "NpcType04::Render", 0x118ABB),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t hit)>(kTableSlotHit, "NpcType04::ReceiveDamage",
                                                                    0x11B028));

}  // namespace

GUEST_STAND_IN_VIRTUAL(kN4Table, core::kSlotPosition, core::SlotPosition<kN4Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN4Table, core::kSlotHeading, core::SlotHeading<kN4Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN4Table, core::kSlotRadius, core::SlotRadius<kN4Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN4Table, core::kSlotHeight, core::SlotHeight<kN4Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN4Table, kTableSlotParts, CharacterTableParts<kN4Table>, guest::Thiscall);

}  // namespace characters
