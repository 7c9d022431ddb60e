#pragma once
// HeroCharacterBase: the animated, damageable game object the player's hero is built on.
// This family holds the definition-number lookup that the components read through the
// hero's definition record.

#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

inline constexpr uint32_t kHeroCharacterBaseSize = 868;
// The definition record: +0 pack name, +4 pack generation, then (item name, item) pairs.
inline constexpr uint32_t kHeroDefinitionRecord = 608;

int32_t LookupDefinitionNumber(X86Context& c, uint32_t object, int32_t index, uint32_t key);

}  // namespace world
