// The hero's virtual tables in the image: the slots the hero's code and the world's call, with
// the contracts they are called with. The hero's own routines sit in the slots every game object
// has for them (the per-step update, the drawing, the contact event, the damage record); the
// other operations the image holds there are known only by what their callers rely on, and stand in with that:
// the game object's fields (game_object_slots.h) and the members the hero and its base build. The
// heading and radius setters (slots 2 and 4) go through the game object's indexed setters, as
// the world's classes do; the member slot 35 hands out (the AI code's route owner, the drawing's
// model member) is the animation driver the hero's base builds at +664, and the member slot 40
// hands out (whose slot 5 the drawing reads a 64-bit mask from) is the hero's second interface
// at +88, whose slot 5 is that mask; the height and scale setters (slots 6 and 14) store into the
// game object's fields, the height (+12) that slot 7 and the scale (+20) that slot 15 then answer;
// the reach ahead of the hero (slot 17) is none, so the point ahead is its own; the notice sent to every
// object in a box around a point (slot 30) is taken without effect, as the base's; the turn
// towards a point (slot 47) leaves the heading as it is, and the mode request
// (slot 48, one word, which a power makes of the hero as it starts) is taken without effect. The
// raised point the hero's update hands slot 58 every frame reaches the hero's own walk of its
// attached objects, which updates its running powers (HeroCharacter::PlaceAttachedObjects).
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/entries.h"
#include "title/core/game_object_slots.h"
#include "title/hero/hero_attachments.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_drawing.h"

namespace hero {
namespace {

constexpr uint32_t kOwnTable = kHeroCharacterVtable, kOwnSecondTable = kHeroCharacterVtable88;
// Members the hero's base builds: the render part, the component list and the motion member.
constexpr uint32_t kOwnRenderPart = 616, kOwnComponents = 832, kOwnMotion = 844;
// The holding member the hero's constructor builds: its carry holder, as every game object's
// slot 36 hands out its holding member.
constexpr uint32_t kOwnHolder = 1896;
constexpr uint32_t kOwnMotionSlot = 34, kOwnCarrySlot = 36, kOwnRenderSlot = 38, kOwnComponentsSlot = 41,
                   kOwnPlaceSlot = 58, kOwnSecondMaskSlot = 5, kOwnBlockerMaskSlot = 19;
constexpr uint32_t kOwnDamageSlot = 29;  // (damage record): every record aimed at the hero
constexpr uint32_t kOwnSetHeadingSlot = 2, kOwnSetRadiusSlot = 4, kOwnAiObjectSlot = 35, kOwnVitalsSlot = 40,
                   kOwnTurnTowardsSlot = 47, kOwnWordSlot = 48;
constexpr uint32_t kOwnSetHeightSlot = 6, kOwnSetScaleSlot = 14, kOwnAreaNoticeSlot = 30;
constexpr uint32_t kOwnReachSlot = 17;
// The animation driver the base builds, and the second interface.
constexpr uint32_t kOwnAnimationDriver = 664, kOwnSecondInterface = 88;

GUEST_IMAGE_VTABLE(
    kHeroCharacterVtable, "HeroCharacter",
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t position)>(core::kSlotMoveTo,
                                                                          "HeroCharacter slot 0 (move to)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(core::kSlotPosition, "HeroCharacter slot 1 (position)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t heading)>(kOwnSetHeadingSlot,
                                                                         "HeroCharacter slot 2 (set heading)"),
    guest::Slot<guest::Thiscall, uint16_t(uint32_t self)>(core::kSlotHeading, "HeroCharacter slot 3 (heading)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, float radius)>(kOwnSetRadiusSlot,
                                                                     "HeroCharacter slot 4 (set radius)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(core::kSlotRadius, "HeroCharacter slot 5 (radius)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, float height)>(kOwnSetHeightSlot,
                                                                     "HeroCharacter slot 6 (set height)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(core::kSlotHeight, "HeroCharacter slot 7 (height)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, float scale)>(kOwnSetScaleSlot,
                                                                    "HeroCharacter slot 14 (set scale)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(core::kSlotScale, "HeroCharacter slot 15 (scale)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(kOwnReachSlot, "HeroCharacter slot 17 (reach ahead)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kOwnBlockerMaskSlot, "HeroCharacter slot 19 (blocker mask)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete,
                                                                          "HeroCharacter slot 20 (deleting destructor)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t destination)>(core::kSlotWriteState,
                                                                               "HeroCharacter slot 27 (write state)"),
    guest::Slot<guest::Thiscall,
                void(uint32_t self, uint32_t a, float radius, float x, float y, float z, uint32_t b)>(
        kOwnAreaNoticeSlot, "HeroCharacter slot 30 (area notice)"),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(core::kSlotUpdate, "HeroCharacter::Update", kHeroUpdateAt),
    guest::Slot<guest::Thiscall, void(uint32_t self)>(core::kSlotDraw, "HeroCharacter::Draw", kHeroDrawAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t flags, uint32_t other)>(
        core::kSlotContact, "HeroCharacter::OnCollision", kOnCollisionAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t record)>(kOwnDamageSlot, "HeroCharacter::OnDamage",
                                                                      kOnDamageAt),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kOwnMotionSlot, "HeroCharacter slot 34 (motion member)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kOwnAiObjectSlot, "HeroCharacter slot 35 (animation driver)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kOwnCarrySlot, "HeroCharacter slot 36 (carry holder)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kOwnRenderSlot, "HeroCharacter slot 38 (render part)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kOwnVitalsSlot, "HeroCharacter slot 40 (mask member)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kOwnComponentsSlot, "HeroCharacter slot 41 (component list)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t zero, float x, float y, float z)>(
        kOwnTurnTowardsSlot, "HeroCharacter slot 47 (turn towards a point)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t mode)>(kOwnWordSlot,
                                                                      "HeroCharacter slot 48 (mode request)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, float x, float y, float z)>(
        kOwnPlaceSlot, "HeroCharacter::PlaceAttachedObjects", kPlaceAttachedObjectsAt));
GUEST_IMAGE_VTABLE(kHeroCharacterVtable88, "HeroCharacter (second base)",
                   guest::Slot<guest::Thiscall, uint64_t(uint32_t self)>(kOwnSecondMaskSlot,
                                                                         "HeroCharacter second base slot 5 (mask)"));

// The hero's destructor, then the block goes back when flag bit 0 asks.
uint32_t HeroDeleteStandIn(X86Context& c, uint32_t self, uint32_t flags) {
  guest::CallAt<guest::Thiscall, void(uint32_t)>(c, kHeroDestructAt, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
uint32_t HeroMotionMember(uint32_t self) { return self + kOwnMotion; }
uint32_t HeroCarryHolder(uint32_t self) { return self + kOwnHolder; }
uint32_t HeroRenderPart(uint32_t self) { return self + kOwnRenderPart; }
uint32_t HeroComponentList(uint32_t self) { return self + kOwnComponents; }
uint32_t HeroAnimationDriver(uint32_t self) { return self + kOwnAnimationDriver; }
uint32_t HeroSecondInterface(uint32_t self) { return self + kOwnSecondInterface; }
double HeroNoReach(uint32_t) { return 0.0; }
// The turn towards a point, taken without effect: the heading stays.
void HeroTurnTowardsStandIn(uint32_t, uint32_t, float, float, float) {}
// The mode a power asks of the hero as it starts, taken without effect.
void HeroWordStandIn(uint32_t, uint32_t) {}
// The mask the position cue reads a bit of: none set.
uint64_t HeroSecondMask(uint32_t) { return 0; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kOwnTable, core::kSlotMoveTo, core::SlotMoveTo<kOwnTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, core::kSlotPosition, core::SlotPosition<kOwnTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, kOwnSetHeadingSlot, core::SlotSetHeading<kOwnTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, core::kSlotHeading, core::SlotHeading<kOwnTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, kOwnSetRadiusSlot, core::SlotSetRadius<kOwnTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, core::kSlotRadius, core::SlotRadius<kOwnTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, kOwnSetHeightSlot, core::SlotSetHeight<kOwnTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, core::kSlotHeight, core::SlotHeight<kOwnTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, kOwnSetScaleSlot, core::SlotSetScale<kOwnTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, kOwnAreaNoticeSlot, core::SlotAreaNotice<kOwnTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, kOwnBlockerMaskSlot, core::SlotBlockerMask<kOwnTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, core::kSlotDelete, HeroDeleteStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, core::kSlotWriteState, core::SlotWriteState<kOwnTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, kOwnMotionSlot, HeroMotionMember, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, kOwnAiObjectSlot, HeroAnimationDriver, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, kOwnCarrySlot, HeroCarryHolder, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, kOwnVitalsSlot, HeroSecondInterface, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, core::kSlotScale, core::SlotScale<kOwnTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, kOwnReachSlot, HeroNoReach, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, kOwnTurnTowardsSlot, HeroTurnTowardsStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, kOwnRenderSlot, HeroRenderPart, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, kOwnComponentsSlot, HeroComponentList, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnTable, kOwnWordSlot, HeroWordStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnSecondTable, kOwnSecondMaskSlot, HeroSecondMask, guest::Thiscall);

}  // namespace hero
