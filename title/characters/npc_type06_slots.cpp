// The sixth non-player character's virtual table in the image: its deleting destructor, update,
// render preparation and hit handler are its own routines; the member accessors are the
// character base's; the move, the position, the heading and the parts accessor stand in from the
// record and the base's own move (character_table_slots.h, game_object_slots.h); the heading its
// anchored and spawned states set (slot 2) goes through the base's indexed setter, which keeps the
// world index current.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/characters/character_table_slots.h"
#include "title/characters/npc_type06.h"
#include "title/core/entries.h"
#include "title/core/game_object_slots.h"

namespace characters {
namespace {

constexpr uint32_t kN6Table = kNpcType06Vtable;
constexpr uint32_t kN6TableSetHeadingSlot = 2;

GUEST_IMAGE_VTABLE(
    kN6Table, "NpcType06", HVN_CHARACTER_TABLE_SLOTS("NpcType06"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t position)>(core::kSlotMoveTo,
                                                                           "NpcType06 slot 0 (move to)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, int32_t heading)>(kN6TableSetHeadingSlot,
                                                                       "NpcType06 slot 2 (set heading)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kTableSlotParts, "NpcType06 slot 35 (parts)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete,
                                                                          "NpcType06::DeletingDestructor", 0x122501),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(core::kSlotUpdate, "NpcType06::Update", 0x123ECF),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(core::kSlotDraw, "NpcType06::PrepareRender", 0x1206F4),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t hit)>(kTableSlotHit, "NpcType06::ReceiveDamage",
                                                                    0x120611));

void NpcType06SetHeadingStandIn(X86Context& c, uint32_t self, int32_t heading) {
  core::kSetIndexedShort4(c, self, uint32_t(heading));
}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kN6Table, kN6TableSetHeadingSlot, NpcType06SetHeadingStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN6Table, core::kSlotMoveTo, core::SlotMoveTo<kN6Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN6Table, core::kSlotPosition, core::SlotPosition<kN6Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN6Table, core::kSlotHeading, core::SlotHeading<kN6Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN6Table, kTableSlotParts, CharacterTableParts<kN6Table>, guest::Thiscall);

}  // namespace characters
