#pragma once
// The HUD's resources and screen-wide pieces: the textures taken from the three HUD packs when a
// session starts and from each hero's pack, the save indicator (a spinning disc and a line of
// text while the save device works), the timed text a script hands over, and the full-screen
// fade with its level.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace hud {

GUEST_GLOBAL(uint32_t, HudMainPack, 0x2C4AAC);
GUEST_GLOBAL(uint32_t, HudSecondPack, 0x2C4AB0);
GUEST_GLOBAL(uint32_t, HudElementPackWord, 0x2C4AB4);

// The save indicator: its textures, disc angle, how often its text was shown and its y.
GUEST_GLOBAL(uint32_t, SaveIndicatorFrame, 0x2C4AD8);
GUEST_GLOBAL(uint32_t, SaveIndicatorDisc, 0x2C4ADC);
GUEST_GLOBAL(float, SaveIndicatorAngle, 0x2C4B10);
GUEST_GLOBAL(uint8_t, SaveIndicatorTextShown, 0x2C488A);
GUEST_GLOBAL(int32_t, SaveIndicatorY, 0x2C4B3C);

// The timed text and its three words; the HUD step counts its countdown down.
GUEST_DATA(kTimedText, 0x2C4738, 0x60);
GUEST_DATA(kTimedTextWords, 0x2C4B54, 12);
GUEST_GLOBAL(uint8_t, TimedTextCountdown, 0x2C4B4A);
inline constexpr uint8_t kTimedTextSteps = 5;

// Each player's face texture.
inline constexpr uint32_t kPlayerFaceTextures = 0x2C4B30;

void LoadHudTextures(X86Context& c);
void LoadPlayerHudTextures(X86Context& c, uint32_t pack, int32_t player);
void DrawSaveIndicator(X86Context& c);
void ShowTimedText(X86Context& c, uint32_t text, uint32_t a, uint32_t b, uint32_t c3);
int32_t StepScreenFade(X86Context& c, int32_t step);
int32_t SetOverlayBit(int32_t value);

}  // namespace hud
