#pragma once
// The words of the game session that the whole title reads: the level names, the session's
// requests and switches, the player slots and counts, countdowns, the language and the
// session's display words. The session loop itself is the main loop's (title/main/session.h).

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace state {

GUEST_DATA(kRequestedLevelName, 0x2C44D0, 9);  // char[9]
GUEST_DATA(kCurrentLevelName, 0x2C44D9, 9);    // char[9]
GUEST_DATA(kThirdLevelName, 0x2C44E2, 9);      // char[9]
inline constexpr uint32_t kLevelNameBytes = 9;
GUEST_GLOBAL(int32_t, SessionEndRequest, 0x2C44FC);
inline constexpr int32_t kRestartRequest = 101;
GUEST_GLOBAL(uint8_t, RestartByte, 0x2AE0C7);
GUEST_GLOBAL(uint8_t, SecondRestartByte, 0x2AE0C6);
GUEST_GLOBAL(uint8_t, SessionStartSwitch, 0x1DD4C0);
GUEST_GLOBAL(uint8_t, SessionStartSecondArgument, 0x1DD4CA);
GUEST_GLOBAL(uint8_t, FrontEndResetSwitch, 0x1DD4CB);
GUEST_GLOBAL(uint8_t, HeroSelectRequest, 0x2AE0D0);
GUEST_GLOBAL(int32_t, VoiceCountdown, 0x2AE0E4);
// The overlay state word (the session mode), the pause byte, the player slots and the count
// of slots in play.
GUEST_GLOBAL(int32_t, SessionMode, 0x2C44EC);
GUEST_GLOBAL(uint8_t, PauseByte, 0x316AC2);
inline constexpr uint32_t kPlayerSlots = 0x44A820;
GUEST_GLOBAL(int32_t, PlayerCount, 0x1E0010);
// The count of players taking part (the camera spreads over them) and of ports the modal
// screens poll for a skip.
GUEST_GLOBAL(int32_t, SessionPlayerCount, 0x2C2F8C);
GUEST_GLOBAL(int32_t, ModalPortsToPoll, 0x2C2F90);
inline constexpr auto PlayerSlotCount = PlayerCount;
inline constexpr auto OverlayState = SessionMode;
GUEST_GLOBAL(uint8_t, SessionGate, 0x2C4519);
inline constexpr guest::Global<uint32_t, 0x2AFA28> SessionRandomState;
inline constexpr guest::Global<uint32_t, 0x2AFA2C> SessionSecondRandomState;
GUEST_GLOBAL(int32_t, StreamingWaitCount, 0x2AE0D4);
GUEST_GLOBAL(int32_t, StreamingWaitStart, 0x2AE0EC);
GUEST_GLOBAL(int32_t, FrameCountdown, 0x2AE0D8);
GUEST_GLOBAL(int32_t, FrameCountdownStart, 0x2AE0E0);
GUEST_GLOBAL(uint32_t, CountdownOverlay, 0x2AE09C);
GUEST_GLOBAL(uint32_t, PlayClearColour, 0x1DD4C4);
GUEST_GLOBAL(uint8_t, ClearColourGate, 0x2C2EFC);
GUEST_DATA(kDecayingScales, 0x1DD4D0, 8);  // two floats
GUEST_DATA(kRisingScales, 0x1DD4D8, 8);    // two floats
GUEST_GLOBAL(int32_t, GameMode, 0x1DE564);
GUEST_GLOBAL(uint8_t, SessionStartedByte, 0x1DE2A0);
GUEST_GLOBAL(uint8_t, DisplaySwitchA, 0x1DFFBC);
GUEST_GLOBAL(uint8_t, DisplaySwitchB, 0x1DEFC4);
GUEST_GLOBAL(uint8_t, StartupExitSwitch, 0x2AE0B8);
GUEST_GLOBAL(uint8_t, StartupExitByte, 0x2AE0C5);
GUEST_GLOBAL(uint8_t, StartupPacksLoaded, 0x2AE0C1);
GUEST_GLOBAL(int32_t, LanguageIndex, 0x1DE2A8);
GUEST_GLOBAL(int32_t, LanguageOverride, 0x1DD4CC);
GUEST_GLOBAL(float, LoadingCaptionFade, 0x2AE0F8);
GUEST_GLOBAL(uint32_t, DefaultFont, 0x2AFD5C);
GUEST_GLOBAL(uint32_t, HudPicturePack, 0x2AE0F0);

inline constexpr int32_t kStreamingWaitFrames = 10;
inline constexpr int32_t kWaitFrameLimit = 1501;

}  // namespace state
