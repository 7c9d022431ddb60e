#pragma once
// The game session's reset: every per-session word of the game-session services back to what
// a fresh session expects, the script manager, named values, controller ports, unlock mask
// and text-entry list cleared. Entering play runs it, and so does the new game a load starts.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace session {

inline constexpr uint32_t kResetSessionStateAt = 0x48B5C;

// Words of the game session the reset writes (the owners' names in comments).
inline constexpr uint32_t kSessionWord2AE0E8 = 0x2AE0E8;
inline constexpr uint32_t kSessionByte2C4528 = 0x2C4528;
inline constexpr uint32_t kSessionWord2C44F0 = 0x2C44F0;
inline constexpr uint32_t kRingsShownByte = 0x1DE2D5;
inline constexpr uint32_t kSessionByte1DEFC4 = 0x1DEFC4;
inline constexpr uint32_t kFrontEndActiveByte = 0x2C4AA0;
inline constexpr uint32_t kCurrentLevelNameByte = 0x2C44D9;  // the current level name's first byte
inline constexpr uint32_t kSessionByte2AFA48 = 0x2AFA48;
inline constexpr uint32_t kSessionByte2C44E2 = 0x2C44E2;
inline constexpr uint32_t kRadarPresetIndex = 0x2C2EE0;
inline constexpr uint32_t kSessionByte2C2F06 = 0x2C2F06;
inline constexpr uint32_t kRadarZoom = 0x1DE568;
inline constexpr uint32_t kPortSwapTick = 0x2C2F68;
inline constexpr uint32_t kSessionByte2C3025 = 0x2C3025;
inline constexpr uint32_t kSessionFloat2C2EE4 = 0x2C2EE4;
inline constexpr uint32_t kNextSessionLevelText = 0x1B53D4;  // a text of the image
inline constexpr uint32_t kSessionLevelBuffer = 0x2C2F44;
inline constexpr uint32_t kSessionLevelBufferSize = 16;
// The HUD frame manager's 22 words from its +8.
inline constexpr uint32_t kHudFrameManagerWordsOffset = 8;
inline constexpr uint32_t kHudFrameManagerWordCount = 22;

void ResetSessionState(X86Context& c);

}  // namespace session
