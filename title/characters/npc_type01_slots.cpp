// The first non-player character's virtual table in the image: its deleting destructor, update,
// hit handler and parts accessor are its own routines; the member accessors are the character
// base's; the position and the heading stand in from the record (character_table_slots.h). The
// return home places it at its home point (slot 0, the base's own move) and turns it (slot 2,
// through the base's indexed setter, which keeps the world index current).
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/characters/character_table_slots.h"
#include "title/characters/npc_type01.h"
#include "title/core/entries.h"
#include "title/core/game_object_slots.h"
#include "title/world/derived_world_table_slots.h"

namespace characters {
namespace {

constexpr uint32_t kN1Table = kNpcType01Vtable;
constexpr uint32_t kN1TableSetHeadingSlot = 2;

GUEST_IMAGE_VTABLE(
    kN1Table, "NpcType01", HVN_CHARACTER_TABLE_SLOTS("NpcType01"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t position)>(core::kSlotMoveTo,
                                                                           "NpcType01 slot 0 (move to)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, int32_t heading)>(kN1TableSetHeadingSlot,
                                                                       "NpcType01 slot 2 (set heading)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete,
                                                                          "NpcType01::DeletingDestructor", 0x10E249),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(core::kSlotUpdate, "NpcType01::Update", 0x10E265),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t hit)>(kTableSlotHit, "NpcType01::ReceiveDamage",
                                                                    0x10D01F),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kTableSlotParts, "NpcType01::GetParts", 0x10CFAD));

}  // namespace

GUEST_STAND_IN_VIRTUAL(kN1Table, core::kSlotMoveTo, core::SlotMoveTo<kN1Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN1Table, kN1TableSetHeadingSlot, world::WorldTableSetHeading<kN1Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN1Table, core::kSlotPosition, core::SlotPosition<kN1Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN1Table, core::kSlotHeading, core::SlotHeading<kN1Table>, guest::Thiscall);

}  // namespace characters
