// The fourth non-player character's virtual table in the image: its deleting destructor, update,
// drawing and hit handler are its own routines; the member accessors are the character base's;
// the position, the heading, the radius and height it saves and the parts accessor stand in from
// the record (character_table_slots.h, game_object_slots.h), and so do the two setters its minion
// call gives them back through: the radius (slot 4) through the base's indexed setter, as every
// game object's, and the height (slot 6) into the base's height field +12, which slot 7 reads.
// Its heading (slot 2), which its carry and the base's hit reaction set, goes through the base's
// indexed setter. The float its light placement asks of slot 17 (an offset ahead along the heading) has no field
// the callers name: it answers 0.0, the light's "no offset".
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/characters/character_table_slots.h"
#include "title/characters/npc_type04.h"
#include "title/core/entries.h"
#include "title/core/game_object.h"
#include "title/core/game_object_slots.h"
#include "title/world/derived_world_table_slots.h"

namespace characters {
namespace {

constexpr uint32_t kN4Table = kNpcType04Vtable;
constexpr uint32_t kN4TableSetHeadingSlot = 2, kN4TableSetHeightSlot = 6, kN4TableAheadSlot = 17;

GUEST_IMAGE_VTABLE(
    kN4Table, "NpcType04", HVN_CHARACTER_TABLE_SLOTS("NpcType04"),
    guest::Slot<guest::Thiscall, void(uint32_t self, int32_t heading)>(kN4TableSetHeadingSlot,
                                                                       "NpcType04 slot 2 (set heading)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, float radius)>(core::kSlotSetRadius,
                                                                    "NpcType04 slot 4 (set radius)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(core::kSlotRadius, "NpcType04 slot 5 (radius)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, float height)>(kN4TableSetHeightSlot,
                                                                    "NpcType04 slot 6 (set height)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(kN4TableAheadSlot, "NpcType04 slot 17 (offset ahead)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(core::kSlotHeight, "NpcType04 slot 7 (height)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kTableSlotParts, "NpcType04 slot 35 (parts)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete,
                                                                          "NpcType04::DeletingDestructor", 0x11A21F),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(core::kSlotUpdate, "NpcType04::Update", 0x11AE51),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(core::kSlotDraw, "NpcType04::Render", 0x118ABB),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t hit)>(kTableSlotHit, "NpcType04::ReceiveDamage",
                                                                    0x11B028));

double NpcType04AheadStandIn(uint32_t) { return 0.0; }
void NpcType04SetHeightStandIn(uint32_t self, float height) {
  memory::StoreF32(self + uint32_t(offsetof(core::GameObject, objectHeight)), height);
}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kN4Table, core::kSlotSetRadius, core::SlotSetRadius<kN4Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN4Table, kN4TableSetHeightSlot, NpcType04SetHeightStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN4Table, kN4TableAheadSlot, NpcType04AheadStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN4Table, kN4TableSetHeadingSlot, world::WorldTableSetHeading<kN4Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN4Table, core::kSlotPosition, core::SlotPosition<kN4Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN4Table, core::kSlotHeading, core::SlotHeading<kN4Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN4Table, core::kSlotRadius, core::SlotRadius<kN4Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN4Table, core::kSlotHeight, core::SlotHeight<kN4Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN4Table, kTableSlotParts, CharacterTableParts<kN4Table>, guest::Thiscall);

}  // namespace characters
