#pragma once
// Routines of the player services that other families call and no description places: each
// stands at an unlocated title entry of subsystem 25, where it is bound and where callers reach it.

#include <cstdint>

#include "host/runtime/dispatch.h"

namespace hero {

inline constexpr uint32_t kGameSwitchSetAt = dispatch::TitleEntry(25, 0xF42);           // (switch, value)
inline constexpr uint32_t kPlayerSlotEquipPowerAt = dispatch::TitleEntry(25, 0xF43);    // (player slot, entry)
inline constexpr uint32_t kHeroUnlockChecksPassedAt = dispatch::TitleEntry(25, 0xF44);  // (hero) -> 0..4

}  // namespace hero
