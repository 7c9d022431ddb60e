// The third non-player character's virtual table in the image: its deleting destructor, update
// and hit handler are its own routines; the member accessors are the character base's; the
// position and the heading stand in from the record (character_table_slots.h).
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/characters/character_table_slots.h"
#include "title/characters/npc_type03.h"
#include "title/core/game_object_slots.h"

namespace characters {
namespace {

using guest::Slot;
using guest::Thiscall;

constexpr uint32_t kN3Table = kNpcType03Vtable;

GUEST_IMAGE_VTABLE(
    kN3Table, "NpcType03", HVN_CHARACTER_TABLE_SLOTS("NpcType03"),
    Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete, "NpcType03::DeletingDestructor",
                                                           0x117DFE),
    Slot<Thiscall, void(uint32_t self)>(core::kSlotUpdate, "NpcType03::Update", 0x117FDA),
    Slot<Thiscall, void(uint32_t self, uint32_t hit)>(kTableSlotHit, "NpcType03::ReceiveDamage", 0x1166F5));

}  // namespace

GUEST_STAND_IN_VIRTUAL(kN3Table, core::kSlotPosition, core::SlotPosition<kN3Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN3Table, core::kSlotHeading, core::SlotHeading<kN3Table>, guest::Thiscall);

}  // namespace characters
