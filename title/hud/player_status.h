#pragma once
// The player status HUD: per player view a portrait frame in the player's corner, a health bar
// that pulses when health is low and flashes when hit, an energy bar, a dial of up to 45
// segments, a strip of level pips, an extra bar, the other player's marker and, on demand, the
// panel of the equipped powers. And the timed message box in the upper middle of the screen.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace hud {

// HUD textures (texture data words; a texture's first two 16-bit words are its width and
// height). Per-player tables hold player 0 first.
inline constexpr uint32_t kPortraitFrames = 0x2C4B08;
inline constexpr uint32_t kFaceTextures = 0x2C4B30;
inline constexpr uint32_t kHealthFill = 0x2C4AB8;
inline constexpr uint32_t kExtraFill = 0x2C4ABC;
inline constexpr uint32_t kEnergyFill = 0x2C4AC0;
inline constexpr uint32_t kPipTexture = 0x2C4AC4;
inline constexpr uint32_t kBlinkPipTexture = 0x2C4AC8;
inline constexpr uint32_t kDialSegment = 0x2C4ACC;
inline constexpr uint32_t kPlayerIndicators = 0x2C4AD0;
inline constexpr uint32_t kMarkerTextures = 0x2C4AE0;
inline constexpr uint32_t kPowerPanel = 0x2C4B14;
inline constexpr uint32_t kPowerPanelExtension = 0x2C4B18;
// Per player: the low-health pulse level and step, the hit flags, the power panel's fade.
inline constexpr uint32_t kPulseLevels = 0x1DE788;  // s16
inline constexpr uint32_t kPulseSteps = 0x1DE78C;   // s16
inline constexpr uint32_t kHitFlags = 0x2C4430;     // u32; bit 0 flashes the health fill once
inline constexpr uint32_t kPanelFadeLevels = 0x2C4B40;
inline constexpr uint32_t kPanelFadeStates = 0x2C4B44;
inline constexpr uint32_t kPanelButtonHeld = 0x2C4B48;
// The message box: text, countdown, style flag and alpha.
inline constexpr uint32_t kHudMessageText = 0x2C4670;
inline constexpr uint32_t kHudMessageStyle = 0x2C4B4E;
GUEST_GLOBAL(int32_t, HudMessageAlpha, 0x2C4B74);

inline constexpr int32_t kDialSegments = 45;

void DrawPlayerStatus(X86Context& c, int32_t view);
void DrawPowerPanel(X86Context& c, int32_t player, uint32_t unused);
void DrawHudMessageBox(X86Context& c);

}  // namespace hud
