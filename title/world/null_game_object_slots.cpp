// The null game object's virtual table in the image. Every caller may make any virtual call on
// what an empty handle reads as, so each slot the base game object's callers call is declared
// here too: the deleting destructor is the class's own routine, and the other slots, which the
// image fills with operations nothing describes slot by slot, answer as the base's do from the
// record the default constructor left (its position, heading, radius, height and scale; no
// members, nothing done). Where the image's slot holds a routine the program binds at its entry
// (the null members' accessors and the default operations), that routine stays.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/game_object_slots.h"
#include "title/world/null_game_object.h"

namespace world {
namespace {

constexpr uint32_t kNull = kNullGameObjectVtable;

GUEST_IMAGE_VTABLE(kNull, "NullGameObject",
                   guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t flags)>(
                       core::kSlotDelete, "NullGameObject::DeletingDestructor", 0xE1D40));

}  // namespace

using guest::Thiscall;

GUEST_STAND_IN_VIRTUAL(kNull, core::kSlotMoveTo, core::SlotMoveTo<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, core::kSlotPosition, core::SlotPosition<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 2, core::SlotSetHeading<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, core::kSlotHeading, core::SlotHeading<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, core::kSlotSetRadius, core::SlotSetRadius<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, core::kSlotRadius, core::SlotRadius<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 6, core::SlotSetHeight<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, core::kSlotHeight, core::SlotHeight<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 8, core::SlotDefinitionValue8<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 9, core::SlotKnockBackSelector<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 10, core::SlotSetImpactKind<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 12, core::SlotDefinitionValue12<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 14, core::SlotSetScale<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, core::kSlotScale, core::SlotScale<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 19, core::SlotBlockerMask<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 21, core::SlotReset<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, core::kSlotUpdate, core::SlotUpdate<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, core::kSlotDraw, core::SlotDraw<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, core::kSlotNoCollide, core::SlotNoCollide<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, core::kSlotContact, core::SlotContact<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, core::kSlotLoadExtra, core::SlotLoadExtra<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, core::kSlotWriteState, core::SlotWriteState<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 28, core::SlotRouteOutcome<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 29, core::SlotTakeHit<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 30, core::SlotAreaNotice<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 33, core::SlotScriptOperation<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 34, core::SlotNoMotionMember<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, core::kSlotAnimation, core::SlotNoAnimationMember<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 36, core::SlotNoLinkMember<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, core::kSlotAttachment, core::SlotNoAttachmentMember<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, core::kSlotRender, core::SlotNoRenderMember<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 39, core::SlotNoScriptHolder<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 40, core::SlotNoValueObject<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 41, core::SlotNoComponentList<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 42, core::SlotLetsDamage<kNull>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kNull, 43, core::SlotNoSpawnListener<kNull>, Thiscall);

}  // namespace world
