#pragma once
// The title's main function and the game-session loop: one session after another, each
// a frame loop of zero, one or two fixed update steps, the once-per-frame callbacks,
// audio, pack reads, streaming and the present, with level changes between two frames.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/core/progress.h"

namespace mainloop {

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
// 0x1E0010 and 0x2C44EC are declared with the core's progress words.
inline constexpr auto PlayerSlotCount = core::PlayerCount;
inline constexpr auto OverlayState = core::SessionMode;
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

uint32_t TitleMain(X86Context& c);
void InitGameSystems(X86Context& c, float musicLevel);
void InitRingDrawing(X86Context& c);
void SessionLoop(X86Context& c);
void GameStep(X86Context& c, int32_t steps, uint32_t unused);
void StartFrameCountdown(int32_t count, uint32_t overlay);
int32_t StartStreamingWait();
void ViewStepCallback(X86Context& c);
void UseFallbackTexture(X86Context& c, uint32_t texture);

}  // namespace mainloop
