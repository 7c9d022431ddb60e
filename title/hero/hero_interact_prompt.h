#pragma once
// What the player can do with the objects around the hero: the HUD element shown while a lift
// or grab candidate is in reach, the prompt of the nearest usable object and its use.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

inline constexpr uint32_t kUpdateInteractPromptAt = 0x7F9A8;

// HeroCharacter::UpdateInteractPrompt: mode 0 uses the object on its button, any other mode
// shows its prompt.
void HeroCharacterUpdateInteractPrompt(X86Context& c, uint32_t self, uint32_t pad, int32_t mode);

}  // namespace hero
