#pragma once
// The end of a level: everything that lives for one level goes (HUD lists and the hit display,
// particles, components, the scene, textures, paths, scripts, sounds and rumble, packs above
// the base load level) and the session's level words go back to their start values.

#include <cstdint>

#include "host/runtime/bind.h"

namespace session {

// Per-player counters and the mode countdown a level starts from.
inline constexpr uint32_t kPlayerCountersWord = 0x2C2EE8;  // two s16 counters
inline constexpr uint32_t kPlayerCountersStart = 0x00F000F0;
inline constexpr int16_t kModeCountdownStart = 0xF0;

void TearDownLevel(X86Context& c);
void ResetLevelWords();

}  // namespace session
