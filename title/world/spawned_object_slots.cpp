// The virtual tables in the image of the small objects that characters, spawners and the factory
// place: the displayed model and the hovering object on it, the damage box, the link hub and the
// plain spawn target. Each class's deleting destructor, update and drawing are its own, and the
// hovering object's pick-up is its slot 25; the slots their own code calls on themselves stand in
// from the record: the position (the hub's too), the heading and its setter and the move of the game object, and
// the render part (+88) of the displayed model. The plain spawn target keeps the object linked to
// it and does nothing more when told of it.
#include <cstddef>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/core/game_object_slots.h"
#include "title/world/damage_box.h"
#include "title/world/hovering_object.h"
#include "title/world/link_hub_object.h"
#include "title/world/slot_spawning.h"
#include "title/world/world_table_slots.h"

namespace world {
namespace {

using guest::Slot;
using guest::Thiscall;

constexpr uint32_t kModelTable = kNpcType12Vtable, kHoverTable = kHoveringObjectVtable, kBoxTable = kDamageBoxVtable,
                   kTargetTable = kSlotSpawnTargetVtable;
constexpr uint32_t kSpawnedSetHeadingSlot = 2, kSpawnedNoticeSlot = 25, kSpawnedRenderSlot = 38, kTargetLinkedSlot = 1;

GUEST_IMAGE_VTABLE(kModelTable, "NpcType12",
                   Slot<Thiscall, TableDelete>(core::kSlotDelete, "NpcType12::DeletingDestructor", 0xFE6D2),
                   Slot<Thiscall, TableMember>(kSpawnedRenderSlot, "NpcType12 slot 38 (render part)"));

GUEST_IMAGE_VTABLE(kHoverTable, "HoveringObject",
                   Slot<Thiscall, TableMoveTo>(core::kSlotMoveTo, "HoveringObject slot 0 (move to)"),
                   Slot<Thiscall, TablePosition>(core::kSlotPosition, "HoveringObject slot 1 (position)"),
                   Slot<Thiscall, TableSetHeading>(kSpawnedSetHeadingSlot, "HoveringObject slot 2 (set heading)"),
                   Slot<Thiscall, TableHeading>(core::kSlotHeading, "HoveringObject slot 3 (heading)"),
                   Slot<Thiscall, TableDelete>(core::kSlotDelete, "HoveringObject::DeletingDestructor", 0xFE8D5),
                   Slot<Thiscall, TableStep>(core::kSlotUpdate, "HoveringObject::Update", 0xF83EF),
                   Slot<Thiscall, TableStep>(core::kSlotDraw, "HoveringObject::Draw", 0xF854A),
                   Slot<Thiscall, TableContact>(kSpawnedNoticeSlot, "HoveringObject::PickUp", 0xFE8F7),
                   Slot<Thiscall, TableMember>(kSpawnedRenderSlot, "HoveringObject slot 38 (render part)"));

GUEST_IMAGE_VTABLE(kBoxTable, "DamageBox",
                   Slot<Thiscall, TablePosition>(core::kSlotPosition, "DamageBox slot 1 (position)"),
                   Slot<Thiscall, TableDelete>(core::kSlotDelete, "DamageBox::DeletingDestructor", 0xFE710),
                   Slot<Thiscall, TableStep>(core::kSlotUpdate, "DamageBox::Update", 0xF7F2A),
                   Slot<Thiscall, TableStep>(core::kSlotDraw, "DamageBox::Draw", 0xF81BB));

GUEST_IMAGE_VTABLE(kLinkHubVtable, "LinkHubObject",
                   Slot<Thiscall, TablePosition>(core::kSlotPosition, "LinkHubObject slot 1 (position)"),
                   Slot<Thiscall, TableDelete>(core::kSlotDelete, "LinkHubObject::DeletingDestructor", 0xFF2DE),
                   Slot<Thiscall, TableStep>(core::kSlotUpdate, "LinkHubObject::Update", 0xF92FC),
                   Slot<Thiscall, TableStep>(core::kSlotDraw, "LinkHubObject::Draw", 0xF9890));

GUEST_IMAGE_VTABLE(kTargetTable, "SlotSpawnTarget",
                   Slot<Thiscall, TableStep>(kTargetLinkedSlot, "SlotSpawnTarget slot 1 (object linked)"));

uint32_t NpcType12RenderPartStandIn(uint32_t self) { return self + uint32_t(offsetof(NpcType12, render)); }
uint32_t HoveringRenderPartStandIn(uint32_t self) { return self + uint32_t(offsetof(NpcType12, render)); }
void SlotSpawnTargetLinkedStandIn(uint32_t) {}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kModelTable, kSpawnedRenderSlot, NpcType12RenderPartStandIn, Thiscall);

GUEST_STAND_IN_VIRTUAL(kHoverTable, core::kSlotMoveTo, core::SlotMoveTo<kHoverTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHoverTable, core::kSlotPosition, core::SlotPosition<kHoverTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHoverTable, kSpawnedSetHeadingSlot, TableSetHeadingWord<kHoverTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHoverTable, core::kSlotHeading, core::SlotHeading<kHoverTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHoverTable, kSpawnedRenderSlot, HoveringRenderPartStandIn, Thiscall);

GUEST_STAND_IN_VIRTUAL(kBoxTable, core::kSlotPosition, core::SlotPosition<kBoxTable>, Thiscall);

GUEST_STAND_IN_VIRTUAL(kLinkHubVtable, core::kSlotPosition, core::SlotPosition<kLinkHubVtable>, Thiscall);

GUEST_STAND_IN_VIRTUAL(kTargetTable, kTargetLinkedSlot, SlotSpawnTargetLinkedStandIn, Thiscall);

}  // namespace world
