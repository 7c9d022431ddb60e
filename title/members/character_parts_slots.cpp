// The characters' parts table in the image: the slots the character, its per-step code and the
// parts' own hit and notice code call. The hit entry and the accessors of the action
// controller, the active and the two target slots and the origin member are the parts' own
// routines; the accessors of the animated part and of the route member live at places of the
// image nothing names and stand in from the layout: the animated part at +4, the route member
// at +344.
#include <cstddef>

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/members/character_parts.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kPTable = kCharacterPartsVtable;
constexpr uint32_t kPHitSlot = 2, kPControllerSlot = 6, kPAnimatedPartSlot = 7, kPActiveSlot = 8, kPFirstSlot = 9,
                   kPSecondSlot = 10, kPRouteSlot = 11, kPOriginSlot = 12;
constexpr uint32_t kPHitAt = 0x104EE2, kPControllerAt = 0x105062, kPActiveAt = 0x105069, kPFirstAt = 0x10507F,
                   kPSecondAt = 0x105086, kPOriginAt = 0x10508D;

GUEST_IMAGE_VTABLE(
    kCharacterPartsVtable, "CharacterParts",
    guest::Slot<Thiscall, void(uint32_t self, uint32_t record)>(kPHitSlot, "CharacterParts::OnHit", kPHitAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPControllerSlot, "GetPartsController", kPControllerAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPAnimatedPartSlot, "CharacterParts slot 7 (animated part)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPActiveSlot, "CharacterParts::GetActiveTargetSlot", kPActiveAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPFirstSlot, "CharacterParts::GetFirstTargetSlot", kPFirstAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPSecondSlot, "CharacterParts::GetSecondTargetSlot", kPSecondAt),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPRouteSlot, "CharacterParts slot 11 (route member)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPOriginSlot, "CharacterParts::GetOriginSettings", kPOriginAt));

uint32_t CharacterPartsAnimatedPartStandIn(uint32_t self) { return self + uint32_t(offsetof(CharacterParts, part)); }
uint32_t CharacterPartsRouteStandIn(uint32_t self) { return self + uint32_t(offsetof(CharacterParts, route)); }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kPTable, kPAnimatedPartSlot, CharacterPartsAnimatedPartStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPTable, kPRouteSlot, CharacterPartsRouteStandIn, guest::Thiscall);

}  // namespace members
