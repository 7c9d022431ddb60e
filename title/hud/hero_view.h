#pragma once
// The hero view screen's routines around the screen itself: the request that opens it, saving
// and restoring the game view while it is up, turning the hero with the controller's analog
// value, drawing the hero model with its attachment and second instance in screen space, and
// pulsing glow sprites over the marked nodes of a model.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace hud {

// The screen's record (what the state query answers) and its fields.
inline constexpr uint32_t kHeroViewState = 0x436D15;
inline constexpr uint32_t kHeroViewSectionMasks = 0x436D18;  // u64 per player
inline constexpr uint32_t kHeroViewReady = 0x436D28;         // u32 per player
inline constexpr uint32_t kHeroViewAttachments = 0x436D30;   // model record per player, 0 for none
inline constexpr uint32_t kHeroViewAttachmentWords = 0x436D38;
inline constexpr uint32_t kHeroViewOpenRequest = 0x436D40;   // byte; the closing counter follows
inline constexpr uint32_t kHeroViewOpening = 0x436D42;       // byte
inline constexpr uint32_t kHeroViewPlayer = 0x436D44;        // u32: the current player
inline constexpr uint32_t kHeroViewAnimations = 0x436D48;    // 40 bytes per player
inline constexpr uint32_t kHeroViewGlowPhase = 0x436DC0;     // float
// The view is active (drawing and turning happen only then), and each player's view angle.
inline constexpr uint32_t kHeroViewActive = 0x1DF4C0;
inline constexpr uint32_t kHeroViewAngles = 0x1DF4C4;        // s16 per player
inline constexpr uint32_t kHeroViewSettings = 0x1DF4C8;      // three floats per player

uint32_t GetScreenHelperState();
void SaveGlobalView(X86Context& c);
void RestoreGlobalView(X86Context& c);
uint32_t RequestHeroViewScreen(X86Context& c);
void RotateHeroView(X86Context& c);
void DrawModelNodeGlows(X86Context& c, uint32_t model, uint32_t colour, uint32_t matrix, float scale);
void DrawHeroView(X86Context& c);

}  // namespace hud
