#pragma once
// The spoken lines of a player's hero: a cue named by event code and variant, looked up per
// hero in the text database and streamed on the voice channel, with a cooldown per hero.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

inline constexpr uint32_t kPlayHeroVoiceLineAt = 0x7DADC;

void PlayHeroVoiceLine(X86Context& c, int32_t i, int32_t code);

}  // namespace hero
