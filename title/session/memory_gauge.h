#pragma once
// Three small services of the game session: the free memory in kilobytes less a reserve for
// what is open, one of four variants of a player's sound from the pack of the player's pack
// group, and the controller button mask of a two-letter button name.

#include <cstdint>

#include "host/runtime/bind.h"

namespace session {

// Kilobytes kept back when the flag is clear: for an open pause, the hero view screen, or play.
inline constexpr int32_t kPauseReserveKB = 5130;
inline constexpr int32_t kHeroViewReserveKB = 2112;
inline constexpr int32_t kPlayReserveKB = 5612;

int32_t ComputeFreeMemoryKB(X86Context& c, uint32_t flag);
void PlayPlayerGroupSound(X86Context& c, int32_t player, float x, float y, float z, uint32_t fixed);
int32_t ButtonMaskFromName(X86Context& c, uint32_t name);

}  // namespace session
