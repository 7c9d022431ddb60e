#pragma once
// The hero's drawing once a frame, reached through the hero's virtual table.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

inline constexpr uint32_t kHeroDrawAt = 0x8411D;

// HeroCharacter::Draw
void HeroCharacterDraw(X86Context& c, uint32_t self);

}  // namespace hero
