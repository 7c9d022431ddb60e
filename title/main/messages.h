#pragma once
// The main loop's message buffer and the routines that fill it, the session text, and the
// follow-up of a finished modal screen.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/main/game_session.h"

namespace mainloop {

// UTF-16 units of the message buffer, and how long the HUD shows a message (steps).
inline constexpr uint32_t kMessageBufferUnits = 128;
inline constexpr int32_t kMessageFrames = 180;
GUEST_DATA(kMessageBuffer, 0x46BD90, 2 * kMessageBufferUnits);

void ShowMessage(X86Context& c, uint32_t text);
void SetSessionText(uint32_t text);
void HandleModalScreenResult(X86Context& c);

}  // namespace mainloop
