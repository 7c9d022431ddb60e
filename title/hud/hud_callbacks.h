#pragma once
// The HUD's two frame callbacks: a step callback that updates the HUD list and its countdowns
// once per update step, and a frame callback that draws the HUD once per frame and then checks
// the players' controllers, raising a modal pad prompt (and holding the game) while a playing
// player has no controller. And the start-up, registration and removal of the callbacks.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace hud {

// Two handle words the title's start-up clears.
GUEST_DATA(kHudHandleWords, 0x2C4668, 4);
inline constexpr uint32_t kHudSecondHandleWord = 0x2C488C;
// The pad prompt: its element's id, the player whose controller is missing, and its two keys.
GUEST_GLOBAL(int32_t, PadPromptId, 0x1DE790);
GUEST_GLOBAL(int32_t, MissingPadPlayer, 0x46BC68);
inline constexpr uint32_t kPadPromptTitleKey = 0x2C45E8;
inline constexpr uint32_t kPadPromptOptionKey = 0x2C4568;
inline constexpr uint32_t kPadPromptKeySize = 128;
// The HUD's step countdowns.
inline constexpr uint32_t kHudMessageCountdown = 0x2C4B4C;  // s16
inline constexpr uint32_t kHudByteCountdown = 0x2C4B4A;     // byte
// Set each frame while all players share port 0; the status HUD draws the other player's
// marker once and clears it.
inline constexpr uint32_t kOtherMarkerPending = 0x2C4888;

void InitHudHandles(X86Context& c);
void RegisterHudCallbacks(X86Context& c);
void UnregisterHudCallbacks(X86Context& c);
void HudStepCallback(X86Context& c);
void HudFrameCallback(X86Context& c);
void CheckPadPrompt(X86Context& c, int32_t count, uint32_t second);

}  // namespace hud
