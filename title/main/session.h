#pragma once
// The title's main function and the game-session loop: one session after another, each
// a frame loop of zero, one or two fixed update steps, the once-per-frame callbacks,
// audio, pack reads, streaming and the present, with level changes between two frames.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace mainloop {

inline constexpr uint32_t kRequestedLevelName = 0x2C44D0;  // char[9]
inline constexpr uint32_t kCurrentLevelName = 0x2C44D9;    // char[9]
inline constexpr uint32_t kThirdLevelName = 0x2C44E2;      // char[9]
inline constexpr uint32_t kLevelNameBytes = 9;
inline constexpr guest::Global<int32_t, 0x2C44FC> SessionEndRequest;
inline constexpr int32_t kRestartRequest = 101;
inline constexpr guest::Global<uint8_t, 0x2AE0C7> RestartByte;
inline constexpr guest::Global<uint8_t, 0x2AE0C6> SecondRestartByte;
inline constexpr guest::Global<uint8_t, 0x1DD4C0> SessionStartSwitch;
inline constexpr guest::Global<uint8_t, 0x1DD4CA> SessionStartSecondArgument;
inline constexpr guest::Global<uint8_t, 0x1DD4CB> FrontEndResetSwitch;
inline constexpr guest::Global<uint8_t, 0x2AE0D0> HeroSelectRequest;
inline constexpr guest::Global<int32_t, 0x2AE0E4> VoiceCountdown;
inline constexpr guest::Global<int32_t, 0x1E0010> PlayerSlotCount;
inline constexpr guest::Global<int32_t, 0x2C44EC> OverlayState;
inline constexpr guest::Global<uint8_t, 0x2C4519> SessionGate;
inline constexpr guest::Global<uint32_t, 0x2AFA28> SessionRandomState;
inline constexpr guest::Global<uint32_t, 0x2AFA2C> SessionSecondRandomState;
inline constexpr guest::Global<int32_t, 0x2AE0D4> StreamingWaitCount;
inline constexpr guest::Global<int32_t, 0x2AE0EC> StreamingWaitStart;
inline constexpr guest::Global<int32_t, 0x2AE0D8> FrameCountdown;
inline constexpr guest::Global<int32_t, 0x2AE0E0> FrameCountdownStart;
inline constexpr guest::Global<uint32_t, 0x2AE09C> CountdownOverlay;
inline constexpr guest::Global<uint32_t, 0x1DD4C4> PlayClearColour;
inline constexpr guest::Global<uint8_t, 0x2C2EFC> ClearColourGate;
inline constexpr uint32_t kDecayingScales = 0x1DD4D0;  // two floats
inline constexpr uint32_t kRisingScales = 0x1DD4D8;    // two floats
inline constexpr guest::Global<int32_t, 0x1DE564> GameMode;
inline constexpr guest::Global<uint8_t, 0x1DE2A0> SessionStartedByte;
inline constexpr guest::Global<uint8_t, 0x1DFFBC> DisplaySwitchA;
inline constexpr guest::Global<uint8_t, 0x1DEFC4> DisplaySwitchB;
inline constexpr guest::Global<uint8_t, 0x2AE0B8> StartupExitSwitch;
inline constexpr guest::Global<uint8_t, 0x2AE0C5> StartupExitByte;
inline constexpr guest::Global<uint8_t, 0x2AE0C1> StartupPacksLoaded;
inline constexpr guest::Global<int32_t, 0x1DE2A8> LanguageIndex;
inline constexpr guest::Global<int32_t, 0x1DD4CC> LanguageOverride;
inline constexpr guest::Global<float, 0x2AE0F8> LoadingCaptionFade;
inline constexpr guest::Global<uint32_t, 0x2AFD5C> DefaultFont;
inline constexpr guest::Global<uint32_t, 0x2AE0F0> HudPicturePack;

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
