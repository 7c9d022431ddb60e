// The sixth non-player character's virtual table in the image: its deleting destructor, update,
// render preparation and hit handler are its own routines; the member accessors are the
// character base's; the move, the position, the heading and the parts accessor stand in from the
// record and the base's own move (character_table_slots.h, game_object_slots.h); the heading its
// anchored and spawned states set (slot 2) goes through the base's indexed setter, which keeps the
// world index current. Its marker's and its flying spawns' tables hold their own deleting
// destructors, updates and draws; the marker moves itself through slot 0, the base's move, which
// stands in; the spawn's hit handler, filter and accessors of its parts, render part and health
// record are the spawn's own.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/characters/character_table_slots.h"
#include "title/characters/npc_type06.h"
#include "title/core/entries.h"
#include "title/core/game_object_slots.h"
#include "title/world/derived_world_table_slots.h"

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

constexpr uint32_t kMarkerTable = kNpcType06MarkerVtable, kSpawnTable = kNpcType06SpawnVtable;
constexpr uint32_t kSpawnFilterSlot = 42, kSpawnRenderPartSlot = 38, kSpawnHealthSlot = 40;

using guest::Slot;
using guest::Thiscall;

GUEST_IMAGE_VTABLE(
    kMarkerTable, "NpcType06Marker",
    Slot<Thiscall, void(uint32_t self, uint32_t position)>(core::kSlotMoveTo, "NpcType06Marker slot 0 (move to)"),
    Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete, "NpcType06Marker::DeletingDestructor",
                                                           0x1238A2),
    Slot<Thiscall, void(uint32_t self)>(core::kSlotUpdate, "NpcType06Marker::Update", 0x121371),
    Slot<Thiscall, void(uint32_t self)>(core::kSlotDraw, "NpcType06Marker::Draw", 0x121113));

GUEST_IMAGE_VTABLE(
    kSpawnTable, "NpcType06Spawn",
    Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete, "NpcType06Spawn::DeletingDestructor",
                                                           0x122B10),
    Slot<Thiscall, void(uint32_t self)>(core::kSlotUpdate, "NpcType06Spawn::Update", 0x122B2C),
    Slot<Thiscall, void(uint32_t self)>(core::kSlotDraw, "NpcType06Spawn::Draw", 0x120BD3),
    Slot<Thiscall, void(uint32_t self, uint32_t hit)>(kTableSlotHit, "NpcType06Spawn::ReceiveDamage", 0x1237CD),
    Slot<Thiscall, uint32_t(uint32_t self)>(kTableSlotParts, "NpcType06Spawn::GetParts", 0x120BBE),
    Slot<Thiscall, uint32_t(uint32_t self)>(kSpawnRenderPartSlot, "NpcType06Spawn::GetRenderPart", 0x120BC5),
    Slot<Thiscall, uint32_t(uint32_t self)>(kSpawnHealthSlot, "NpcType06Spawn::GetHealthRecord", 0x120BCC),
    Slot<Thiscall, uint8_t(uint32_t self, uint32_t object)>(kSpawnFilterSlot, "NpcType06Spawn::Filter", 0x120F87));

}  // namespace

GUEST_STAND_IN_VIRTUAL(kMarkerTable, core::kSlotMoveTo, core::SlotMoveTo<kMarkerTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN6Table, kN6TableSetHeadingSlot, world::WorldTableSetHeading<kN6Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN6Table, core::kSlotMoveTo, core::SlotMoveTo<kN6Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN6Table, core::kSlotPosition, core::SlotPosition<kN6Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN6Table, core::kSlotHeading, core::SlotHeading<kN6Table>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kN6Table, kTableSlotParts, CharacterTableParts<kN6Table>, guest::Thiscall);

}  // namespace characters
