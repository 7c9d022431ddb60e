// The scene objects' virtual tables in the image. The trigger zone's per-step update (the game
// object's slot 22), the reading and writing of its own saved state (slots 26 and 27, which the
// saved-game code calls on every game object) and its containment test (slot 44, which the
// update asks for each hero) are the zone's own routines. The stand-on test's proxy, a plain
// game object that the ground height code builds on its stack under the proxy class's table, is
// read through slot 1, its position: the routine lies at a place of the image nothing names and
// stands in as the base object's does, answering the position's address (+56) that the builder
// set.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/game_object.h"
#include "title/core/game_object_slots.h"
#include "title/scene/trigger_zones.h"

namespace scene {
namespace {

using guest::Thiscall;

constexpr uint32_t kStandOnProxyVtable = 0x1BBC94;
constexpr uint32_t kZoneContainsSlot = 44;

GUEST_IMAGE_VTABLE(kTriggerZoneVtable, "TriggerZone",
                   guest::Slot<Thiscall, void(uint32_t self)>(core::kSlotUpdate, "TriggerZoneUpdate", 0x74CA5),
                   guest::Slot<Thiscall, int32_t(uint32_t self, uint32_t saved)>(core::kSlotLoadExtra,
                                                                                "TriggerZoneLoadState", 0x74A19),
                   guest::Slot<Thiscall, int32_t(uint32_t self, uint32_t destination)>(
                       core::kSlotWriteState, "TriggerZoneSaveState", 0x74A44),
                   guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t object)>(kZoneContainsSlot,
                                                                                  "TriggerZoneContains", 0x74A6A));
GUEST_IMAGE_VTABLE(kStandOnProxyVtable, "StandOnProxy",
                   guest::Slot<Thiscall, uint32_t(uint32_t self)>(core::kSlotPosition,
                                                                  "StandOnProxy slot 1 (position)"));

}  // namespace

GUEST_STAND_IN_VIRTUAL(kStandOnProxyVtable, core::kSlotPosition, core::SlotPosition<kStandOnProxyVtable>,
                       guest::Thiscall);

}  // namespace scene
