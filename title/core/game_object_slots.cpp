// The base game object's virtual table in the image: the slots its callers call, with the
// contract each is called with, and the stand-ins for the operations the image holds there,
// which answer from the record as the callers rely on (game_object_slots.h). The operations the
// power classes call on any game object are here too: the heading setter goes through the
// base's indexed setter; the small state (slot 9) is 0; the motion member, the contact-callback
// holder, the hit points and the component list (34, 39, 40, 41) are none, as the other member
// slots of a plain record are. The table ends at slot 45 (the render part's table follows it),
// so the turn towards a point (47) and the word slot 48 takes are the derived classes' own.
#include "title/core/game_object_slots.h"

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/entries.h"
#include "title/core/hero_copy.h"

namespace core {
namespace {

constexpr uint32_t kBaseTable = kGameObjectVtable;
constexpr uint32_t kBaseBlockerMaskSlot = 19;  // () -> the 16-bit blocker mask
constexpr uint32_t kBaseSetHeadingSlot = 2, kBaseSmallStateSlot = 9, kBaseMotionSlot = 34, kBaseCallbackHolderSlot = 39,
                   kBaseHitPointsSlot = 40, kBaseComponentsSlot = 41;

GUEST_IMAGE_VTABLE(
    kGameObjectVtable, "GameObject",
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t position)>(kSlotMoveTo, "GameObject slot 0 (move to)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kSlotPosition, "GameObject slot 1 (position)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t heading)>(kBaseSetHeadingSlot,
                                                                         "GameObject slot 2 (set heading)"),
    guest::Slot<guest::Thiscall, uint16_t(uint32_t self)>(kSlotHeading, "GameObject slot 3 (heading)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, float radius)>(kSlotSetRadius, "GameObject slot 4 (set radius)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(kSlotRadius, "GameObject slot 5 (radius)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(kSlotHeight, "GameObject slot 7 (height)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kBaseSmallStateSlot, "GameObject slot 9 (small state)"),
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
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kBaseMotionSlot, "GameObject slot 34 (motion member)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kSlotAnimation, "GameObject slot 35 (animation member)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kSlotAttachment, "GameObject slot 37 (attachment member)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kSlotRender, "GameObject slot 38 (render member)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kBaseCallbackHolderSlot,
                                                          "GameObject slot 39 (contact-callback holder)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kBaseHitPointsSlot, "GameObject slot 40 (hit points)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kBaseComponentsSlot, "GameObject slot 41 (component list)"));

// The deleting destructor: the base's destructor, then the block goes back when flag bit 0 asks.
uint32_t GameObjectDeleteStandIn(X86Context& c, uint32_t self, uint32_t flags) {
  kGameObjectDestroy(c, self);
  if (flags & 1) kOperatorDelete(c, self);
  return self;
}

void GameObjectSetHeadingStandIn(X86Context& c, uint32_t self, uint32_t heading) {
  kSetIndexedShort4(c, self, heading & 0xFFFF);
}
uint32_t GameObjectSmallStateStandIn(uint32_t) { return 0; }
uint32_t GameObjectNoMotionMember(uint32_t) { return 0; }
uint32_t GameObjectNoCallbackHolder(uint32_t) { return 0; }
uint32_t GameObjectNoHitPoints(uint32_t) { return 0; }
uint32_t GameObjectNoComponentList(uint32_t) { return 0; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kBaseTable, kBaseSetHeadingSlot, GameObjectSetHeadingStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kBaseSmallStateSlot, GameObjectSmallStateStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kBaseMotionSlot, GameObjectNoMotionMember, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kBaseCallbackHolderSlot, GameObjectNoCallbackHolder, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kBaseHitPointsSlot, GameObjectNoHitPoints, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBaseTable, kBaseComponentsSlot, GameObjectNoComponentList, guest::Thiscall);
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
