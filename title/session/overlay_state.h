#pragma once
// The overlay and pause state of the game session: the words that say a front-end screen, the
// loading display or the HUD holds the game, the query most of the title asks every frame
// before it moves anything, the routines that raise and lower the overlay, and the test that
// tells the supervisor whether a pause may open now.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/state/session.h"

namespace session {

// The overlay word is the session's (state::SessionMode); the companion byte and the
// pause-overlay byte move with it.
using state::SessionMode;
GUEST_GLOBAL(uint8_t, OverlayByte, 0x3D5A88);
GUEST_GLOBAL(uint8_t, PauseOverlayByte, 0x2C2F3E);
GUEST_GLOBAL(uint8_t, FrontEndActiveByte, 0x2C4AA0);
// Set by the title's main function only when its launch query reports the start-up mode; this
// title's query answers no.
inline constexpr auto StartupModeByte = state::PauseByte;
// Set while the hero view screen opened with BACK runs.
inline constexpr auto HeroViewScreenByte = state::ClearColourGate;

// The level table's key of the text database (image).
inline constexpr uint32_t kLevelTableKey = 0x1B8A48;
// The handle word handed with a session message (the title's).
inline constexpr uint32_t kSessionMessageHandle = 0x2C4668;

inline constexpr uint32_t kGetOverlayStateAt = 0x4617F;

int32_t GetOverlayState();
uint32_t BeginOverlay(uint8_t flag);
void EndOverlayAndRequestLevel(X86Context& c, int32_t index);
void ShowOverlayForFirstPadPlayer(X86Context& c, uint32_t option);
uint32_t IsPauseBlocked(X86Context& c);
uint32_t ClearModeStateIfFlagged(X86Context& c);
void SendSessionMessage(X86Context& c, uint8_t a, uint8_t b, uint8_t c3);

}  // namespace session
