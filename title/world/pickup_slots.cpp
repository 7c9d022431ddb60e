// The virtual tables in the image of the marker and of the collectable items. The marker is a
// plain game object: the position the item spawns read and a deleting destructor that ends in the
// game object's own. The pickup base holds its own deleting destructor, per-step update and render
// part accessor; its move, position and radius answer from the record, and its collect operation,
// which every item class gives for itself, refuses (the item stays where it is). The item classes
// hold their own destructors, updates, drawings and collect operations, the base's render part
// accessor, and the record's answers for the slots their own code calls (move, position, heading
// and its setter, radius, scale).
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/game_object_slots.h"
#include "title/world/collectible_pickup.h"
#include "title/world/item_spawns.h"
#include "title/world/pickup_object.h"
#include "title/world/refill_pickup.h"
#include "title/world/reward_pickup.h"
#include "title/world/world_table_slots.h"

namespace world {
namespace {

using guest::Slot;
using guest::Thiscall;

constexpr uint32_t kMarkerTable = kMarkerObjectVtable, kPickupTable = kPickupObjectVtable,
                   kCollectibleTable = kCollectiblePickupVtable, kRewardTable = kRewardPickupVtable,
                   kRefillTable = kRefillPickupVtable;
constexpr uint32_t kPickupSetHeadingSlot = 2, kPickupCollectSlot = 44, kPickupRenderSlot = 38;
constexpr uint32_t kPickupRenderPartAt = 0xCD614;  // the render part at +96, shared with the world object

GUEST_IMAGE_VTABLE(kMarkerTable, "MarkerObject",
                   Slot<Thiscall, TablePosition>(core::kSlotPosition, "MarkerObject slot 1 (position)"),
                   Slot<Thiscall, TableDelete>(core::kSlotDelete, "MarkerObject slot 20 (deleting destructor)"));

GUEST_IMAGE_VTABLE(
    kPickupTable, "PickupObject", Slot<Thiscall, TableMoveTo>(core::kSlotMoveTo, "PickupObject slot 0 (move to)"),
    Slot<Thiscall, TablePosition>(core::kSlotPosition, "PickupObject slot 1 (position)"),
    Slot<Thiscall, TableFloat>(core::kSlotRadius, "PickupObject slot 5 (radius)"),
    Slot<Thiscall, TableDelete>(core::kSlotDelete, "PickupObject::DeletingDestructor", 0xCDA0F),
    Slot<Thiscall, TableStep>(core::kSlotUpdate, "PickupObject::Update", 0xCDADC),
    Slot<Thiscall, TableMember>(kPickupRenderSlot, "WorldObject::RenderPart", kPickupRenderPartAt),
    Slot<Thiscall, TableCollect>(kPickupCollectSlot, "PickupObject slot 44 (collect)"));

GUEST_IMAGE_VTABLE(
    kCollectibleTable, "CollectiblePickup",
    Slot<Thiscall, TableMoveTo>(core::kSlotMoveTo, "CollectiblePickup slot 0 (move to)"),
    Slot<Thiscall, TablePosition>(core::kSlotPosition, "CollectiblePickup slot 1 (position)"),
    Slot<Thiscall, TableSetHeading>(kPickupSetHeadingSlot, "CollectiblePickup slot 2 (set heading)"),
    Slot<Thiscall, TableHeading>(core::kSlotHeading, "CollectiblePickup slot 3 (heading)"),
    Slot<Thiscall, TableFloat>(core::kSlotRadius, "CollectiblePickup slot 5 (radius)"),
    Slot<Thiscall, TableFloat>(core::kSlotScale, "CollectiblePickup slot 15 (scale)"),
    Slot<Thiscall, TableDelete>(core::kSlotDelete, "CollectiblePickup::DeletingDestructor", 0xD98B8),
    Slot<Thiscall, TableStep>(core::kSlotUpdate, "CollectiblePickup::Update", 0xD940B),
    Slot<Thiscall, TableStep>(core::kSlotDraw, "CollectiblePickup::Draw", 0xD98D4),
    Slot<Thiscall, TableMember>(kPickupRenderSlot, "WorldObject::RenderPart", kPickupRenderPartAt),
    Slot<Thiscall, TableCollect>(kPickupCollectSlot, "CollectiblePickup::Collect", 0xD99F6));

GUEST_IMAGE_VTABLE(kRewardTable, "RewardPickup",
                   Slot<Thiscall, TableMoveTo>(core::kSlotMoveTo, "RewardPickup slot 0 (move to)"),
                   Slot<Thiscall, TablePosition>(core::kSlotPosition, "RewardPickup slot 1 (position)"),
                   Slot<Thiscall, TableDelete>(core::kSlotDelete, "RewardPickup::DeletingDestructor", 0xE232A),
                   Slot<Thiscall, TableStep>(core::kSlotUpdate, "RewardPickup::Update", 0xE2346),
                   Slot<Thiscall, TableStep>(core::kSlotDraw, "RewardPickup::Draw", 0xE1D7B));

GUEST_IMAGE_VTABLE(
    kRefillTable, "RefillPickup", Slot<Thiscall, TableMoveTo>(core::kSlotMoveTo, "RefillPickup slot 0 (move to)"),
    Slot<Thiscall, TablePosition>(core::kSlotPosition, "RefillPickup slot 1 (position)"),
    Slot<Thiscall, TableSetHeading>(kPickupSetHeadingSlot, "RefillPickup slot 2 (set heading)"),
    Slot<Thiscall, TableHeading>(core::kSlotHeading, "RefillPickup slot 3 (heading)"),
    Slot<Thiscall, TableFloat>(core::kSlotRadius, "RefillPickup slot 5 (radius)"),
    Slot<Thiscall, TableFloat>(core::kSlotScale, "RefillPickup slot 15 (scale)"),
    Slot<Thiscall, TableDelete>(core::kSlotDelete, "RefillPickup::DeletingDestructor", 0xE63A2),
    Slot<Thiscall, TableStep>(core::kSlotUpdate, "RefillPickup::Update", 0xE5D68),
    Slot<Thiscall, TableStep>(core::kSlotDraw, "RefillPickup::Draw", 0xE5F80),
    Slot<Thiscall, TableMember>(kPickupRenderSlot, "WorldObject::RenderPart", kPickupRenderPartAt),
    Slot<Thiscall, TableCollect>(kPickupCollectSlot, "RefillPickup::Collect", 0xE6166));

// The base's collect operation: the item is not taken, so it stays and is offered again.
uint8_t PickupCollectStandIn(uint32_t, uint32_t) { return 0; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kMarkerTable, core::kSlotPosition, core::SlotPosition<kMarkerTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kMarkerTable, core::kSlotDelete, TableGameObjectDelete<kMarkerTable>, Thiscall);

GUEST_STAND_IN_VIRTUAL(kPickupTable, core::kSlotMoveTo, core::SlotMoveTo<kPickupTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPickupTable, core::kSlotPosition, core::SlotPosition<kPickupTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPickupTable, core::kSlotRadius, core::SlotRadius<kPickupTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPickupTable, kPickupCollectSlot, PickupCollectStandIn, Thiscall);

GUEST_STAND_IN_VIRTUAL(kCollectibleTable, core::kSlotMoveTo, core::SlotMoveTo<kCollectibleTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCollectibleTable, core::kSlotPosition, core::SlotPosition<kCollectibleTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCollectibleTable, kPickupSetHeadingSlot, TableSetHeadingWord<kCollectibleTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCollectibleTable, core::kSlotHeading, core::SlotHeading<kCollectibleTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCollectibleTable, core::kSlotRadius, core::SlotRadius<kCollectibleTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCollectibleTable, core::kSlotScale, core::SlotScale<kCollectibleTable>, Thiscall);

GUEST_STAND_IN_VIRTUAL(kRewardTable, core::kSlotMoveTo, core::SlotMoveTo<kRewardTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kRewardTable, core::kSlotPosition, core::SlotPosition<kRewardTable>, Thiscall);

GUEST_STAND_IN_VIRTUAL(kRefillTable, core::kSlotMoveTo, core::SlotMoveTo<kRefillTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kRefillTable, core::kSlotPosition, core::SlotPosition<kRefillTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kRefillTable, kPickupSetHeadingSlot, TableSetHeadingWord<kRefillTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kRefillTable, core::kSlotHeading, core::SlotHeading<kRefillTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kRefillTable, core::kSlotRadius, core::SlotRadius<kRefillTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kRefillTable, core::kSlotScale, core::SlotScale<kRefillTable>, Thiscall);

}  // namespace world
