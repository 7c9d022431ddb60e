// The virtual tables of the pack model objects and of the two preset rigid-body classes in the
// image, with the slots the classes' own code calls on these objects and the contracts it calls
// them with. The update, the drawing, the state record and the deleting destructors are the
// classes' own routines. The move (slot 0), the position (1), the size value's setter and getter
// (4, 5), the surface kind (13), the motion member (34) and the render part (38) lie at places of
// the image nothing names, and stand in per table from the record: the game object's position
// (+56) and size value (+8, set through the base's indexed setter), the pack model's motion
// member (+360) and render part (+312); the surface kind, which the hit sound's name takes as a
// number, is 0. The rigid bodies' own table copies the first preset class's, so a body reaches
// that table's routines.
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/components/pack_model.h"
#include "title/core/game_object_slots.h"

namespace components {
namespace {

using guest::Slot;
using guest::Thiscall;

constexpr uint32_t kPackModelTable = kPackModelObjectVtable, kPresetBodyTable = kPresetRigidBodyVtable,
                   kPresetBodyBTable = kPresetRigidBodyBVtable;
constexpr uint32_t kPackSurfaceKindSlot = 13;  // () -> integer

// The slots every one of the three tables answers for its callers.
#define HVN_PACK_MODEL_TABLE_SLOTS(cls)                                                                        \
  Slot<Thiscall, void(uint32_t self, uint32_t position)>(core::kSlotMoveTo, cls " slot 0 (move to)"),          \
      Slot<Thiscall, uint32_t(uint32_t self)>(core::kSlotPosition, cls " slot 1 (position)"),                  \
      Slot<Thiscall, void(uint32_t self, float size)>(core::kSlotSetRadius, cls " slot 4 (set size value)"),   \
      Slot<Thiscall, double(uint32_t self)>(core::kSlotRadius, cls " slot 5 (size value)"),                    \
      Slot<Thiscall, int32_t(uint32_t self)>(kPackSurfaceKindSlot, cls " slot 13 (surface kind)"),             \
      Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete, cls "::DeletingDestructor"), \
      Slot<Thiscall, uint32_t(uint32_t self)>(kSlotMotion, cls " slot 34 (motion member)"),                    \
      Slot<Thiscall, uint32_t(uint32_t self)>(core::kSlotRender, cls " slot 38 (render part)")

GUEST_IMAGE_VTABLE(kPackModelTable, "PackModelObject", HVN_PACK_MODEL_TABLE_SLOTS("PackModelObject"),
                   Slot<Thiscall, void(uint32_t self)>(kPackSlotUpdate, "PackModelObject::Update"),
                   Slot<Thiscall, void(uint32_t self)>(kPackSlotDraw, "PackModelObject::Draw"),
                   Slot<Thiscall, uint32_t(uint32_t self, uint32_t stream)>(kPackSlotReadState,
                                                                            "PackModelObject::ReadState"),
                   Slot<Thiscall, uint32_t(uint32_t self, uint32_t stream)>(kPackSlotWriteState,
                                                                            "PackModelObject::WriteState"));
GUEST_IMAGE_VTABLE(kPresetBodyTable, "PresetRigidBodyObject", HVN_PACK_MODEL_TABLE_SLOTS("PresetRigidBodyObject"),
                   Slot<Thiscall, void(uint32_t self)>(kPackSlotUpdate, "RigidBodyObject::Update"),
                   Slot<Thiscall, void(uint32_t self)>(kPackSlotDraw, "RigidBodyObject::Draw"));
GUEST_IMAGE_VTABLE(kPresetBodyBTable, "SecondPresetRigidBodyObject",
                   HVN_PACK_MODEL_TABLE_SLOTS("SecondPresetRigidBodyObject"));

#undef HVN_PACK_MODEL_TABLE_SLOTS

template <uint32_t Table>
int32_t PackSurfaceKindStandIn(uint32_t) {
  return 0;
}
template <uint32_t Table>
uint32_t PackMotionMemberStandIn(uint32_t self) {
  return self + uint32_t(offsetof(PackModelObject, motion));
}
template <uint32_t Table>
uint32_t PackRenderPartStandIn(uint32_t self) {
  return self + uint32_t(offsetof(PackModelObject, renderPart));
}

}  // namespace

// The stand-ins every one of the three tables holds; the motion member's of the first preset
// class is the body's own (rigid_body_object.cpp).
#define HVN_PACK_MODEL_STAND_INS(table)                                                          \
  GUEST_STAND_IN_VIRTUAL(table, core::kSlotMoveTo, core::SlotMoveTo<table>, Thiscall);           \
  GUEST_STAND_IN_VIRTUAL(table, core::kSlotPosition, core::SlotPosition<table>, Thiscall);       \
  GUEST_STAND_IN_VIRTUAL(table, core::kSlotSetRadius, core::SlotSetRadius<table>, Thiscall);     \
  GUEST_STAND_IN_VIRTUAL(table, core::kSlotRadius, core::SlotRadius<table>, Thiscall);           \
  GUEST_STAND_IN_VIRTUAL(table, kPackSurfaceKindSlot, PackSurfaceKindStandIn<table>, Thiscall);  \
  GUEST_STAND_IN_VIRTUAL(table, core::kSlotRender, PackRenderPartStandIn<table>, Thiscall)

HVN_PACK_MODEL_STAND_INS(kPackModelTable);
GUEST_STAND_IN_VIRTUAL(kPackModelTable, kSlotMotion, PackMotionMemberStandIn<kPackModelTable>, Thiscall);
HVN_PACK_MODEL_STAND_INS(kPresetBodyTable);
HVN_PACK_MODEL_STAND_INS(kPresetBodyBTable);
GUEST_STAND_IN_VIRTUAL(kPresetBodyBTable, kSlotMotion, PackMotionMemberStandIn<kPresetBodyBTable>, Thiscall);

#undef HVN_PACK_MODEL_STAND_INS

}  // namespace components
