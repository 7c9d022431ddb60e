// The base game object's virtual table in the image: the slots its callers call, with the
// contract each is called with, and the stand-ins for the operations the image holds there,
// which answer from the record as the callers rely on (game_object_slots.h).
#include "title/core/game_object_slots.h"

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/entries.h"
#include "title/core/hero_copy.h"

namespace core {
namespace {

constexpr uint32_t kBaseTable = kGameObjectVtable;
constexpr uint32_t kBaseBlockerMaskSlot = 19;  // () -> the 16-bit blocker mask

GUEST_IMAGE_VTABLE(
    kGameObjectVtable, "GameObject",
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t position)>(kSlotMoveTo, "GameObject slot 0 (move to)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kSlotPosition, "GameObject slot 1 (position)"),
    guest::Slot<guest::Thiscall, uint16_t(uint32_t self)>(kSlotHeading, "GameObject slot 3 (heading)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, float radius)>(kSlotSetRadius, "GameObject slot 4 (set radius)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(kSlotRadius, "GameObject slot 5 (radius)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(kSlotHeight, "GameObject slot 7 (height)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(kSlotScale, "GameObject slot 15 (scale)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kBaseBlockerMaskSlot, "GameObject slot 19 (blocker mask)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t flags)>(kSlotDelete, "GameObject slot 20 (deleting destructor)"),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(kSlotUpdate, "GameObject slot 22 (update)"),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(kSlotDraw, "GameObject slot 23 (draw)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t other)>(kSlotNoCollide, "GameObject slot 24 (no collision)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t code, uint32_t other)>(kSlotContact, "GameObject slot 25 (contact)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t saved)>(kSlotLoadExtra, "GameObject slot 26 (load extra state)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t destination)>(kSlotWriteState,
                                                                               "GameObject slot 27 (write state)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kSlotAnimation, "GameObject slot 35 (animation member)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kSlotAttachment, "GameObject slot 37 (attachment member)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kSlotRender, "GameObject slot 38 (render member)"));

// The deleting destructor: the base's destructor, then the block goes back when flag bit 0 asks.
uint32_t GameObjectDeleteStandIn(X86Context& c, uint32_t self, uint32_t flags) {
  kGameObjectDestroy(c, self);
  if (flags & 1) kOperatorDelete(c, self);
  return self;
}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotMoveTo, SlotMoveTo<kBaseTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotPosition, SlotPosition<kBaseTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotHeading, SlotHeading<kBaseTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotSetRadius, SlotSetRadius<kBaseTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotRadius, SlotRadius<kBaseTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotHeight, SlotHeight<kBaseTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotScale, SlotScale<kBaseTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kBaseBlockerMaskSlot, SlotBlockerMask<kBaseTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotDelete, GameObjectDeleteStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotUpdate, SlotUpdate<kBaseTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotDraw, SlotDraw<kBaseTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotNoCollide, SlotNoCollide<kBaseTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotContact, SlotContact<kBaseTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotLoadExtra, SlotLoadExtra<kBaseTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotWriteState, SlotWriteState<kBaseTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotAnimation, SlotNoAnimationMember<kBaseTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotAttachment, SlotNoAttachmentMember<kBaseTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotRender, SlotNoRenderMember<kBaseTable>, guest::Thiscall);

}  // namespace core
