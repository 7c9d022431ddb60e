#pragma once
// Script commands over named values, words of the game state, a random generator and
// fixed-point trigonometry.

#include <cstdint>

#include "host/runtime/globals.h"
#include "title/script/entries.h"
#include "title/state/session.h"

namespace script {

// Cells of the game state that scripts read and write; the game step and the session own
// their meaning.
GUEST_UNLOCATED_GLOBAL(uint8_t, StateFlagA, 10, 0x50000, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, StateFlagB, 10, 0x50001, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, StateFlagC, 10, 0x50002, 0);
GUEST_UNLOCATED_GLOBAL(int8_t, StateFlagD, 10, 0x50003, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, StateByteF, 10, 0x50004, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, StateWordC, 10, 0x50008, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, StateWordG, 10, 0x5000C, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, StepCountdown, 10, 0x50010, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, StepCountdownHold, 10, 0x50014, 0);
GUEST_UNLOCATED_GLOBAL(int16_t, StateShortA, 10, 0x50018, 0);
GUEST_UNLOCATED_GLOBAL(int16_t, StateShortB, 10, 0x5001A, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, StateWordU, 10, 0x5001C, 0);
GUEST_UNLOCATED_GLOBAL(float, RampValue, 10, 0x50020, 0.0f);
inline constexpr uint32_t kScriptTextBufferASize = 256;
GUEST_UNLOCATED_DATA(kScriptTextBufferA, 10, 0x50100, kScriptTextBufferASize);
// The count of players in play (0x2C2F8C), declared with the session's words.
inline constexpr auto ActivePlayerCount = state::SessionPlayerCount;

// Scales of the game image.
// These stand in for the game's data.
GUEST_STAND_IN_VALUE(float, kScriptTrigScale, 12, 0x50230, 65536.0f);
GUEST_STAND_IN_VALUE(float, kScaledWordUScale, 12, 0x50234, 1.0f);
GUEST_STAND_IN_VALUE(float, kRampScale, 12, 0x50238, 0.01f);

}  // namespace script
