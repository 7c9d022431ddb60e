// The compact world object's virtual table in the image: the deleting destructor at slot 20,
// the per-step update and the draw that the object passes call are the class's own. What the
// class's own routines ask of it through its table lives at places of the image nothing names and
// stands in from the record: the position (+56), the heading (+4), the radius (+8) and its setter
// (the base's indexed setter, as the constructor sizes the object), the render part (+88), the
// value pair (+172) and the component list (+184); the surface kind the breaking sound is named
// by is kept nowhere and answers 0.
#include <cstddef>

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/game_object.h"
#include "title/core/game_object_slots.h"
#include "title/members/compact_world_object.h"

namespace members {
namespace {

using guest::Thiscall;

constexpr uint32_t kCompactTable = kCompactWorldObjectVtable;
constexpr uint32_t kCompactSurfaceSlot = 13, kCompactRenderSlot = 38, kCompactValueSlot = 40,
                   kCompactComponentsSlot = 41;

GUEST_IMAGE_VTABLE(
    kCompactTable, "CompactWorldObject",
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(core::kSlotPosition, "CompactWorldObject slot 1 (position)"),
    guest::Slot<Thiscall, uint16_t(uint32_t self)>(core::kSlotHeading, "CompactWorldObject slot 3 (heading)"),
    guest::Slot<Thiscall, void(uint32_t self, float radius)>(core::kSlotSetRadius,
                                                            "CompactWorldObject slot 4 (set radius)"),
    guest::Slot<Thiscall, double(uint32_t self)>(core::kSlotRadius, "CompactWorldObject slot 5 (radius)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kCompactSurfaceSlot, "CompactWorldObject slot 13 (surface kind)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete,
                                                                  "CompactWorldObject::DeletingDestructor", 0x109802),
    guest::Slot<Thiscall, void(uint32_t self)>(core::kSlotUpdate, "CompactWorldObject::Update", 0x10981E),
    guest::Slot<Thiscall, void(uint32_t self)>(core::kSlotDraw, "CompactWorldObject::Draw", 0x109633),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kCompactRenderSlot, "CompactWorldObject slot 38 (render part)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kCompactValueSlot, "CompactWorldObject slot 40 (value pair)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kCompactComponentsSlot,
                                                  "CompactWorldObject slot 41 (component list)"));

uint32_t CompactSurfaceKindStandIn(uint32_t) { return 0; }
uint32_t CompactRenderPartStandIn(uint32_t self) { return self + uint32_t(offsetof(CompactWorldObject, render)); }
uint32_t CompactValuePairStandIn(uint32_t self) { return self + uint32_t(offsetof(CompactWorldObject, value)); }
uint32_t CompactComponentsStandIn(uint32_t self) {
  return self + uint32_t(offsetof(CompactWorldObject, components));
}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kCompactTable, core::kSlotPosition, core::SlotPosition<kCompactTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCompactTable, core::kSlotHeading, core::SlotHeading<kCompactTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCompactTable, core::kSlotSetRadius, core::SlotSetRadius<kCompactTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCompactTable, core::kSlotRadius, core::SlotRadius<kCompactTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCompactTable, kCompactSurfaceSlot, CompactSurfaceKindStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCompactTable, kCompactRenderSlot, CompactRenderPartStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCompactTable, kCompactValueSlot, CompactValuePairStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kCompactTable, kCompactComponentsSlot, CompactComponentsStandIn, Thiscall);

}  // namespace members
