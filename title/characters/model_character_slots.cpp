// The virtual tables in the image of the two characters that carry a posed model of their own:
// their deleting destructors, per-step updates and the attached model's drawing are their own
// routines; the hit handler and the member accessors are the character base's; the position,
// the heading and the parts accessor stand in from the record (character_table_slots.h). The
// attached model's drawing asks its character for the height (+12) and for an offset ahead along
// the heading (slot 17), which has no field the callers name: it answers 0.0, no offset.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/characters/character_table_slots.h"
#include "title/core/game_object_slots.h"
#include "title/members/model_characters.h"

namespace characters {
namespace {

using guest::Thiscall;

constexpr uint32_t kAttachedTable = members::kAttachedModelCharacterVtable;
constexpr uint32_t kPosedTable = members::kPosedModelCharacterVtable;
constexpr uint32_t kAttachedAheadSlot = 17;

GUEST_IMAGE_VTABLE(
    kAttachedTable, "AttachedModelCharacter", HVN_CHARACTER_TABLE_SLOTS("AttachedModelCharacter"),
    HVN_CHARACTER_TABLE_BASE_HIT_AND_PARTS("AttachedModelCharacter"),
    guest::Slot<Thiscall, double(uint32_t self)>(core::kSlotHeight, "AttachedModelCharacter slot 7 (height)"),
    guest::Slot<Thiscall, double(uint32_t self)>(kAttachedAheadSlot, "AttachedModelCharacter slot 17 (offset ahead)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(
        core::kSlotDelete, "AttachedModelCharacter::DeletingDestructor", 0x10A52C),
    guest::Slot<Thiscall, void(uint32_t self)>(core::kSlotUpdate, "AttachedModelCharacter::UpdateFrame", 0x10A548),
    guest::Slot<Thiscall, void(uint32_t self)>(core::kSlotDraw, "AttachedModelCharacter::Draw", 0x10A4AD));

GUEST_IMAGE_VTABLE(
    kPosedTable, "PosedModelCharacter", HVN_CHARACTER_TABLE_SLOTS("PosedModelCharacter"),
    HVN_CHARACTER_TABLE_BASE_HIT_AND_PARTS("PosedModelCharacter"),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete,
                                                                   "PosedModelCharacter::DeletingDestructor", 0x10AEC1),
    guest::Slot<Thiscall, void(uint32_t self)>(core::kSlotUpdate, "PosedModelCharacter::UpdateFrame", 0x10AE6D));

double AttachedModelCharacterAheadStandIn(uint32_t) { return 0.0; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kAttachedTable, core::kSlotHeight, core::SlotHeight<kAttachedTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kAttachedTable, kAttachedAheadSlot, AttachedModelCharacterAheadStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kAttachedTable, core::kSlotPosition, core::SlotPosition<kAttachedTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kAttachedTable, core::kSlotHeading, core::SlotHeading<kAttachedTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kAttachedTable, kTableSlotParts, CharacterTableParts<kAttachedTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPosedTable, core::kSlotPosition, core::SlotPosition<kPosedTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPosedTable, core::kSlotHeading, core::SlotHeading<kPosedTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPosedTable, kTableSlotParts, CharacterTableParts<kPosedTable>, guest::Thiscall);

}  // namespace characters
