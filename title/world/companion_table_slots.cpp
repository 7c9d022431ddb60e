// The virtual tables of the listed world object and of its two companions in the image. The
// owner deletes a companion through its slot 0 (with 1), runs its slot 1 every active update and
// forwards its own companion call to the companion's slot 2. The sprite rows companion's update
// and trail rows are its slots 1 and 2; its deleting destructor lives at a place of the image
// nothing names and stands in: the companion holds nothing to release, and its block, taken
// with the tagged allocation, goes back uncounted when flag bit 0 asks, as the trail
// companion's own does. The trail companion gives a routine for its slot 0 only: which of the
// owner's two calls runs its update is not given, so slots 1 and 2 are left to the image's
// table. The listed object's deleting destructor and update are its own; its position and its
// reach, which it reads through its own table, its height, which the sprite rows read, and the move and the radius its builders set
// through it, stand in from the base record.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/entries.h"
#include "title/core/game_object_slots.h"
#include "title/world/derived_world_table_slots.h"
#include "title/world/listed_world_object.h"
#include "title/world/sprite_rows_companion.h"
#include "title/world/trail_companion.h"

namespace world {
namespace {

using guest::Thiscall;

constexpr uint32_t kRowsTable = kSpriteRowsCompanionVtable, kListedTable = kListedWorldObjectVtable;
constexpr uint32_t kCompanionDeleteSlot = 0, kCompanionStepSlot = 1, kCompanionRunSlot = 2;

GUEST_IMAGE_VTABLE(
    kSpriteRowsCompanionVtable, "SpriteRowsCompanion",
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(kCompanionDeleteSlot,
                                                                  "SpriteRowsCompanion slot 0 (deleting destructor)"),
    guest::Slot<Thiscall, void(uint32_t self)>(kCompanionStepSlot, "SpriteRowsCompanion::Update", 0xF9D82),
    guest::Slot<Thiscall, void(uint32_t self)>(kCompanionRunSlot, "SpriteRowsCompanion::UpdateTrailRows", 0xFF3B3));
GUEST_IMAGE_VTABLE(kTrailCompanionVtable, "TrailCompanion",
                   guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(
                       kCompanionDeleteSlot, "TrailCompanion::DeletingDestructor", 0xFF396));
GUEST_IMAGE_VTABLE(kListedWorldObjectVtable, "ListedWorldObject", HVN_WORLD_SLOT_MOVE_TO("ListedWorldObject"),
                   HVN_WORLD_SLOT_POSITION("ListedWorldObject"), HVN_WORLD_SLOT_SET_RADIUS("ListedWorldObject"),
                   HVN_WORLD_SLOT_RADIUS("ListedWorldObject"), HVN_WORLD_SLOT_HEIGHT("ListedWorldObject"),
                   HVN_WORLD_SLOT_DELETE("ListedWorldObject::DeletingDestructor", 0xFF65F),
                   HVN_WORLD_SLOT_UPDATE("ListedWorldObject::Update", 0xFA00A));

uint32_t SpriteRowsCompanionDeleteStandIn(X86Context& c, uint32_t self, uint32_t flags) {
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kRowsTable, kCompanionDeleteSlot, SpriteRowsCompanionDeleteStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kListedTable, core::kSlotMoveTo, core::SlotMoveTo<kListedTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kListedTable, core::kSlotSetRadius, core::SlotSetRadius<kListedTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kListedTable, core::kSlotPosition, core::SlotPosition<kListedTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kListedTable, core::kSlotRadius, core::SlotRadius<kListedTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kListedTable, core::kSlotHeight, core::SlotHeight<kListedTable>, Thiscall);

}  // namespace world
