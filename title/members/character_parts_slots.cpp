// The characters' parts tables in the image: the slots the character, its per-step code and the
// parts' own hit and notice code call, and the deleting destructor (slot 13, where the typed
// parts' own one lies). The frame step, the hit entry and the accessors of the
// action controller, the active and the two target slots and the origin member are the parts'
// own routines, and the animated part's accessor (the part at +4) is the one every class with
// its member at +4 shares; the route member's accessor lives at a place of the image nothing
// names and stands in from the layout: the route member at +344. The typed parts' table is the
// same but for its own frame step and deleting destructor; its other slots hold the parts'
// routines, and its route accessor runs the parts' answer, which logs as the parts'.
#include <cstddef>

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/members/character_parts.h"
#include "title/members/member_f.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kPTable = kCharacterPartsVtable, kTTable = kTypedCharacterPartsVtable;
constexpr uint32_t kPStepSlot = 1, kPHitSlot = 2, kPControllerSlot = 6, kPAnimatedPartSlot = 7, kPActiveSlot = 8,
                   kPFirstSlot = 9, kPSecondSlot = 10, kPRouteSlot = 11, kPOriginSlot = 12, kPDeleteSlot = 13;
constexpr uint32_t kPStepAt = 0x1077E9, kTStepAt = 0x10AF54, kPHitAt = 0x104EE2, kPControllerAt = 0x105062,
                   kPActiveAt = 0x105069, kPFirstAt = 0x10507F, kPSecondAt = 0x105086, kPOriginAt = 0x10508D,
                   kPDeleteAt = 0x109547, kTDeleteAt = 0x10CC04;

// One parts table: its frame step and deleting destructor, then the slots the typed parts share
// with the parts.
#define CHARACTER_PARTS_TABLE(table, name, stepName, stepAt, deleteName, deleteAt)                                \
  GUEST_IMAGE_VTABLE(                                                                                             \
      table, name, guest::Slot<Thiscall, void(uint32_t self, uint32_t record)>(kPStepSlot, stepName, stepAt),     \
      guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(kPDeleteSlot, deleteName, deleteAt),         \
      guest::Slot<Thiscall, void(uint32_t self, uint32_t record)>(kPHitSlot, "CharacterParts::OnHit", kPHitAt),   \
      guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPControllerSlot, "GetPartsController", kPControllerAt),     \
      guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPAnimatedPartSlot, "GetMember4Address", kGetMember4AddressAt), \
      guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPActiveSlot, "CharacterParts::GetActiveTargetSlot",        \
                                                     kPActiveAt),                                                 \
      guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPFirstSlot, "CharacterParts::GetFirstTargetSlot",          \
                                                     kPFirstAt),                                                  \
      guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPSecondSlot, "CharacterParts::GetSecondTargetSlot",        \
                                                     kPSecondAt),                                                 \
      guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPRouteSlot, "CharacterParts slot 11 (route member)"),       \
      guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPOriginSlot, "CharacterParts::GetOriginSettings", kPOriginAt))

CHARACTER_PARTS_TABLE(kCharacterPartsVtable, "CharacterParts", "CharacterParts::Step", kPStepAt,
                      "CharacterParts::DeletingDestructor", kPDeleteAt);
CHARACTER_PARTS_TABLE(kTypedCharacterPartsVtable, "TypedCharacterParts", "TypedCharacterParts::FrameStep", kTStepAt,
                      "NpcType01PartsDeletingDestructor", kTDeleteAt);

#undef CHARACTER_PARTS_TABLE

uint32_t CharacterPartsRouteStandIn(uint32_t self) { return self + uint32_t(offsetof(CharacterParts, route)); }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kPTable, kPRouteSlot, CharacterPartsRouteStandIn, guest::Thiscall);
GUEST_VIRTUAL(kTTable, kPRouteSlot, guest::detail::StandIn<&CharacterPartsRouteStandIn>::Run, guest::Thiscall);

}  // namespace members
