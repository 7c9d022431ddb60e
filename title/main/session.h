#pragma once
// The title's main function and the game-session loop: one session after another, each
// a frame loop of zero, one or two fixed update steps, the once-per-frame callbacks,
// audio, pack reads, streaming and the present, with level changes between two frames.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/state/session.h"

namespace mainloop {

// The session words, declared with the title's shared state.
using state::kRequestedLevelName;
using state::kCurrentLevelName;
using state::kThirdLevelName;
using state::kLevelNameBytes;
using state::SessionEndRequest;
using state::kRestartRequest;
using state::RestartByte;
using state::SecondRestartByte;
using state::SessionStartSwitch;
using state::SessionStartSecondArgument;
using state::FrontEndResetSwitch;
using state::HeroSelectRequest;
using state::VoiceCountdown;
using state::PlayerSlotCount;
using state::OverlayState;
using state::SessionGate;
using state::SessionRandomState;
using state::SessionSecondRandomState;
using state::StreamingWaitCount;
using state::StreamingWaitStart;
using state::FrameCountdown;
using state::FrameCountdownStart;
using state::CountdownOverlay;
using state::PlayClearColour;
using state::ClearColourGate;
using state::kDecayingScales;
using state::kRisingScales;
using state::GameMode;
using state::SessionStartedByte;
using state::DisplaySwitchA;
using state::DisplaySwitchB;
using state::StartupExitSwitch;
using state::StartupExitByte;
using state::StartupPacksLoaded;
using state::LanguageIndex;
using state::LanguageOverride;
using state::LoadingCaptionFade;
using state::DefaultFont;
using state::HudPicturePack;
using state::kStreamingWaitFrames;
using state::kWaitFrameLimit;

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
