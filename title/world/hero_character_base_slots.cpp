// The hero base's two virtual tables in the image, which a hero carries while its base is
// built and taken down: the slots the callers of a game object call, with their contracts, and
// stand-ins for the operations the image holds there. They answer from the record: the game
// object's fields (game_object_slots.h), the render part, motion member and component list the
// base constructor builds, and the base's own destructor.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/entries.h"
#include "title/core/game_object_slots.h"
#include "title/world/hero_character_base.h"

namespace world {
namespace {

constexpr uint32_t kLayerTable = kHeroCharacterVtable, kLayerSecondTable = kHeroSecondVtable;
// Members the base constructor builds: the render part, the component list, the motion member.
constexpr uint32_t kLayerRenderPart = 616, kLayerComponents = 832, kLayerMotion = 844;
constexpr uint32_t kLayerMotionSlot = 34, kLayerComponentsSlot = 41, kLayerRenderSlot = 38;
constexpr uint32_t kLayerSecondMaskSlot = 5;
constexpr uint32_t kLayerDestroyAt = 0xDED2D;  // HeroCharacterBase::~HeroCharacterBase

GUEST_IMAGE_VTABLE(
    kHeroCharacterVtable, "HeroCharacterBase",
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t position)>(core::kSlotMoveTo,
                                                                          "HeroCharacterBase slot 0 (move to)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(core::kSlotPosition, "HeroCharacterBase slot 1 (position)"),
    guest::Slot<guest::Thiscall, uint16_t(uint32_t self)>(core::kSlotHeading, "HeroCharacterBase slot 3 (heading)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(core::kSlotRadius, "HeroCharacterBase slot 5 (radius)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(core::kSlotHeight, "HeroCharacterBase slot 7 (height)"),
    guest::Slot<guest::Thiscall, double(uint32_t self)>(core::kSlotScale, "HeroCharacterBase slot 15 (scale)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t flags)>(
        core::kSlotDelete, "HeroCharacterBase slot 20 (deleting destructor)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kLayerMotionSlot, "HeroCharacterBase slot 34 (motion member)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kLayerRenderSlot, "HeroCharacterBase slot 38 (render part)"),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kLayerComponentsSlot,
                                                          "HeroCharacterBase slot 41 (component list)"));
GUEST_IMAGE_VTABLE(kHeroSecondVtable, "HeroCharacterBase (second base)",
                   guest::Slot<guest::Thiscall, uint64_t(uint32_t self)>(kLayerSecondMaskSlot,
                                                                         "HeroCharacterBase second base slot 5 (mask)"));

// The base's destructor, then the block goes back when flag bit 0 asks.
uint32_t HeroLayerDeleteStandIn(X86Context& c, uint32_t self, uint32_t flags) {
  guest::CallAt<guest::Thiscall, void(uint32_t)>(c, kLayerDestroyAt, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
uint32_t HeroLayerMotion(uint32_t self) { return self + kLayerMotion; }
uint32_t HeroLayerRenderPart(uint32_t self) { return self + kLayerRenderPart; }
uint32_t HeroLayerComponents(uint32_t self) { return self + kLayerComponents; }
// The mask the position cue reads a bit of: none set.
uint64_t HeroLayerSecondMask(uint32_t) { return 0; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kLayerTable, core::kSlotMoveTo, core::SlotMoveTo<kLayerTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kLayerTable, core::kSlotPosition, core::SlotPosition<kLayerTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kLayerTable, core::kSlotHeading, core::SlotHeading<kLayerTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kLayerTable, core::kSlotRadius, core::SlotRadius<kLayerTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kLayerTable, core::kSlotHeight, core::SlotHeight<kLayerTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kLayerTable, core::kSlotScale, core::SlotScale<kLayerTable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kLayerTable, core::kSlotDelete, HeroLayerDeleteStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kLayerTable, kLayerMotionSlot, HeroLayerMotion, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kLayerTable, kLayerRenderSlot, HeroLayerRenderPart, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kLayerTable, kLayerComponentsSlot, HeroLayerComponents, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kLayerSecondTable, kLayerSecondMaskSlot, HeroLayerSecondMask, guest::Thiscall);

}  // namespace world
