#pragma once
// The character-type factory: a level entity whose type name names a character becomes an
// object of the class that name selects, recorded in its class's word of the registry and in
// the handle to the last created character. The session's reset deletes the recorded ones.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/world/type_name_factory.h"

namespace characters {

// The latest instance of each class with a word (plain pointers, not handles).
GUEST_GLOBAL(uint32_t, NpcType02Slot, 0x453A38);
GUEST_GLOBAL(uint32_t, NpcType01Slot, 0x453A3C);
GUEST_GLOBAL(uint32_t, NpcType09Slot, 0x453A40);
inline constexpr const auto& NpcType05Slot = world::CharacterQueryWord;
GUEST_GLOBAL(uint32_t, NpcType03Slot, 0x453A48);
GUEST_GLOBAL(uint32_t, NpcType03SecondSlot, 0x453A4C);
GUEST_GLOBAL(uint32_t, NpcType04Slot, 0x453A50);
GUEST_GLOBAL(uint32_t, NpcType06Slot, 0x453A54);
inline constexpr const auto& NpcType08Slot = world::CharacterOperatorWord;
GUEST_GLOBAL(uint32_t, NpcType07Slot, 0x453A60);
GUEST_GLOBAL(uint32_t, NpcType11Slot, 0x453A64);
// The label of the last created character, filled by the hit display.
GUEST_DATA(kLastCharacterLabel, 0x453A18, 32);
inline constexpr uint32_t kLastCharacterLabelSize = 32;
// The handle to the last created character (the factory also points it at one world object).
inline constexpr uint32_t kLastCreatedCharacter = world::kFactoryTrackedHandle;

// The text that any name of the variant class contains.
inline constexpr uint32_t kVariantClassText = 0x1C49C0;

uint32_t CreateCharacter(X86Context& c, uint32_t name, float x, float y, float z, uint32_t heading,
                         uint32_t properties);
void ResetCharacterRegistry(X86Context& c);

}  // namespace characters
