#pragma once
// The slots every character's table in the image holds from the character base: the position and
// the heading of the game object, the member accessors of the character (bound at the base's own
// entries) and, for a class that keeps them, the base's hit handler and its parts accessor. The
// position, the heading and the parts accessor live at places of the image nothing names and
// stand in from the record: the position at +56, the heading word at +4 and the parts at +88.
// Each table instantiates the stand-ins with itself as the template argument, so that each logs
// its own first run.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace characters {

inline constexpr uint32_t kTableSlotHit = 29, kTableSlotParts = 35;
inline constexpr uint32_t kCharacterPartsOffset = 88;
inline constexpr uint32_t kCharacterTakeHitAt = 0x108A5F;

// Slot 35 of a class that keeps the base's parts accessor: the parts at +88.
template <uint32_t Table>
uint32_t CharacterTableParts(uint32_t self) {
  return self + kCharacterPartsOffset;
}

}  // namespace characters

// The position, heading and member-accessor slots of a character's table, named after its class.
#define HVN_CHARACTER_TABLE_SLOTS(name)                                                                           \
  ::guest::Slot<::guest::Thiscall, uint32_t(uint32_t self)>(::core::kSlotPosition, name " slot 1 (position)"),   \
      ::guest::Slot<::guest::Thiscall, uint16_t(uint32_t self)>(::core::kSlotHeading, name " slot 3 (heading)"), \
      ::guest::Slot<::guest::Thiscall, uint32_t(uint32_t self)>(34, "Character::GetMemberB", 0x10891A),          \
      ::guest::Slot<::guest::Thiscall, uint32_t(uint32_t self)>(36, "Character::GetMemberE", 0x108921),          \
      ::guest::Slot<::guest::Thiscall, uint32_t(uint32_t self)>(37, "Character::GetMemberD", 0x108928),          \
      ::guest::Slot<::guest::Thiscall, uint32_t(uint32_t self)>(38, "Character::GetMemberA", 0x108936),          \
      ::guest::Slot<::guest::Thiscall, uint32_t(uint32_t self)>(39, "Character::GetScriptRefPair", 0x10892F),    \
      ::guest::Slot<::guest::Thiscall, uint32_t(uint32_t self)>(40, "Character::GetMemberG", 0x10893D),          \
      ::guest::Slot<::guest::Thiscall, uint32_t(uint32_t self)>(41, "Character::GetOwnedObjectList", 0x108944)

// The base's hit handler and parts accessor, for a class that overrides neither.
#define HVN_CHARACTER_TABLE_BASE_HIT_AND_PARTS(name)                                                          \
  ::guest::Slot<::guest::Thiscall, void(uint32_t self, uint32_t hit)>(::characters::kTableSlotHit,            \
                                                                      "Character::TakeHit",                    \
                                                                      ::characters::kCharacterTakeHitAt),      \
      ::guest::Slot<::guest::Thiscall, uint32_t(uint32_t self)>(::characters::kTableSlotParts, name " slot 35 (parts)")
