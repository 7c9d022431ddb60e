#pragma once
// The session supervisor: a frame callback that watches the controllers for the session-level
// presses (START opens and closes the pause, lets a second player take over a player the game
// runs; BACK opens the hero view screen), draws developer lines while paused, fires a pending
// modal screen, counts the autosave down and applies a one-time option flag.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace session {

// Press bits of byte +0x11 of a controller record.
inline constexpr uint8_t kStartPressed = 0x10;
inline constexpr uint8_t kBackPressed = 0x20;
// The pending modal screen's name (empty: none) and its optional second name.
inline constexpr uint32_t kPendingModalName = 0x2C2F1C;
inline constexpr uint32_t kPendingModalSecond = 0x2C2F0C;
// The one-time option flag (its start value is the image's) and the option byte it sets.
inline constexpr guest::Global<uint8_t, 0x44A7FB> OneTimeOptionFlag;
inline constexpr uint32_t kOptionByte = 0x2ADF14;

void SessionSupervisor(X86Context& c);

}  // namespace session
