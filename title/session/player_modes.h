#pragma once
// Entering play: the view, scene-drawing and radar frame callbacks, the players' saved button
// mappings and option values, the per-session reset, the player slots and ports. The restart
// sequence a player mode arms, and the countdowns that end the mode when no hero lives.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/session/option_settings.h"

namespace session {

// The saved option block and the two players' button mappings (nine masks each).
inline constexpr uint32_t kSavedOptions = 0x314D1C;
inline constexpr uint32_t kButtonMappingBytes = 36;
// The live binding words: per button, one word for each player.
inline constexpr uint32_t kButtonBindings = 0x2C43B8;
// The binding word each of the nine mapping masks goes to (player 0; player 1's is 4 further).
inline constexpr uint32_t kButtonBindingOf[9] = {0x2C43F8, 0x2C43F0, 0x2C43E8, 0x2C43E0, 0x2C43D8,
                                                 0x2C43C8, 0x2C43C0, 0x2C43D0, 0x2C43B8};

inline constexpr guest::Global<uint8_t, 0x2C2F41> PlayerModeArgument;
inline constexpr int16_t kModeCountdownHold = 60;  // the hold word while the countdown runs

void SetUpPlayerMode(X86Context& c);
uint32_t BeginPlayerMode(X86Context& c, uint8_t mode);
void UpdateModeCountdowns(X86Context& c);
void ViewStateFrameCallback(X86Context& c);

}  // namespace session
