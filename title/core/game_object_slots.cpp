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
constexpr uint32_t kBaseSetHeadingSlot = 2;     // (Angle16 as a word)
constexpr uint32_t kBaseKnockBackSlot = 9;      // () -> word (its low byte the knock-back selector)
constexpr uint32_t kBaseImpactKindSlot = 10;    // (index of an impact kind)
constexpr uint32_t kBaseImpactKindOfSlot = 11, kBaseImpactVariantSlot = 13;  // () -> kind, variant
constexpr uint32_t kBaseDefinitionValueSlot8 = 8, kBaseDefinitionValueSlot12 = 12;  // (a definition's integer)
constexpr uint32_t kBaseSetHeightSlot = 6;      // (float)
constexpr uint32_t kBaseAreaNoticeSlot = 30;    // (word, radius, x, y, z, word)
constexpr uint32_t kBaseScriptOperationSlot = 33;  // (word)
constexpr uint32_t kBaseSetScaleSlot = 14;      // (float)
constexpr uint32_t kBaseResetSlot = 21;         // ()
constexpr uint32_t kBaseRouteOutcomeSlot = 28;  // (1 when a route was written, else 0)
constexpr uint32_t kBaseTakeHitSlot = 29;       // (hit record)
constexpr uint32_t kBaseMotionSlot = 34, kBaseLinkSlot = 36, kBaseScriptHolderSlot = 39, kBaseValueSlot = 40,
                   kBaseComponentsSlot = 41, kBaseSpawnListenerSlot = 43;  // () -> member, 0 = none
constexpr uint32_t kServiceOfNullObjectAt = 0xE5B2F;  // the null game object's service member
constexpr uint32_t kBaseLetsDamageSlot = 42;    // (target) -> non-zero when the hit applies

GUEST_IMAGE_VTABLE(
    kGameObjectVtable, "GameObject",
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t position)>(kSlotMoveTo, "GameObject slot 0 (move to)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kSlotPosition, "GameObject slot 1 (position)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t heading)>(kBaseSetHeadingSlot,
                                                                         "GameObject slot 2 (set heading)"),
    guest::Slot<guest::Thiscall, uint16_t(uint32_t self)>(kSlotHeading, "GameObject slot 3 (heading)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, float radius)>(kSlotSetRadius, "GameObject slot 4 (set radius)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(kSlotRadius, "GameObject slot 5 (radius)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, float height)>(kBaseSetHeightSlot, "GameObject slot 6 (set height)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(kSlotHeight, "GameObject slot 7 (height)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, int32_t value)>(kBaseDefinitionValueSlot8,
                                                                      "GameObject slot 8 (definition value)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kBaseKnockBackSlot, "GameObject slot 9 (knock-back selector)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, int32_t kind)>(kBaseImpactKindSlot,
                                                                     "GameObject slot 10 (set impact kind)"),
    guest::Slot<guest::Thiscall, int32_t(uint32_t self)>(kBaseImpactKindOfSlot, "GameObject slot 11 (impact kind)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, int32_t value)>(kBaseDefinitionValueSlot12,
                                                                      "GameObject slot 12 (definition value)"),
    guest::Slot<guest::Thiscall, int32_t(uint32_t self)>(kBaseImpactVariantSlot,
                                                         "GameObject slot 13 (impact variant)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, float scale)>(kBaseSetScaleSlot, "GameObject slot 14 (set scale)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(kSlotScale, "GameObject slot 15 (scale)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kBaseBlockerMaskSlot, "GameObject slot 19 (blocker mask)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t flags)>(kSlotDelete, "GameObject slot 20 (deleting destructor)"),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(kBaseResetSlot, "GameObject slot 21 (reset)"),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(kSlotUpdate, "GameObject slot 22 (update)"),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(kSlotDraw, "GameObject slot 23 (draw)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t other)>(kSlotNoCollide, "GameObject slot 24 (no collision)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t code, uint32_t other)>(kSlotContact, "GameObject slot 25 (contact)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t saved)>(kSlotLoadExtra, "GameObject slot 26 (load extra state)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t destination)>(kSlotWriteState,
                                                                               "GameObject slot 27 (write state)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t outcome)>(kBaseRouteOutcomeSlot,
                                                                        "GameObject slot 28 (route outcome)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t record)>(kBaseTakeHitSlot, "GameObject slot 29 (take hit)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t a, float radius, float x, float y, float z, uint32_t b)>(
        kBaseAreaNoticeSlot, "GameObject slot 30 (area notice)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t word)>(kBaseScriptOperationSlot,
                                                                     "GameObject slot 33 (script operation)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kBaseMotionSlot, "GameObject slot 34 (motion member)"),
    // A plain object has no animation member: it answers the null game object's, the static null
    // member its callers go on to make their calls on (slots 6, 8, 11 and 12 of it).
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kSlotAnimation, "GameObject slot 35 (animation member)",
                                                          kServiceOfNullObjectAt),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kBaseLinkSlot, "GameObject slot 36 (link member)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kSlotAttachment, "GameObject slot 37 (attachment member)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kSlotRender, "GameObject slot 38 (render member)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kBaseScriptHolderSlot, "GameObject slot 39 (script holder)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kBaseValueSlot, "GameObject slot 40 (value object)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kBaseComponentsSlot, "GameObject slot 41 (component list)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t target)>(kBaseLetsDamageSlot,
                                                                           "GameObject slot 42 (lets a hit apply)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kBaseSpawnListenerSlot, "GameObject slot 43 (spawn listener)"));

// The deleting destructor: the base's destructor, then the block goes back when flag bit 0 asks.
uint32_t GameObjectDeleteStandIn(X86Context& c, uint32_t self, uint32_t flags) {
  kGameObjectDestroy(c, self);
  if (flags & 1) kOperatorDelete(c, self);
  return self;
}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kBaseTable, kSlotDelete, GameObjectDeleteStandIn, guest::Thiscall);
CORE_GAME_OBJECT_SLOT_STAND_INS(kBaseTable);

}  // namespace core
