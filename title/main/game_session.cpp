#include "title/main/game_session.h"

#include <string>

#include "host/runtime/memory.h"
#include "title/audio/samples.h"
#include "title/main/loading.h"
#include "title/main/session.h"
#include "title/platform/movie.h"
#include "title/platform/save_device.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Entry;

constexpr Entry<0x3A8CE, Cdecl, void(uint32_t handler, int32_t order, uint32_t name, uint32_t mask)>
    kGameSessionRegisterCallback;
constexpr Entry<0x3A95E, Cdecl, void(uint32_t handler)> kGameSessionUnregisterCallback;
constexpr Entry<0x1F0DC, Cdecl, void(uint8_t show)> kGameSessionDrawLoadingOverlay;
constexpr Entry<0x3A06C, Cdecl, void(int32_t level)> kGameSessionSetIdentityGamma;
constexpr Entry<0x220FC, Cdecl, void(uint32_t name, uint8_t skippable, uint32_t level, uint32_t buttons)>
    kGameSessionRequestModalScreen;
constexpr Entry<0x22025, Cdecl, uint32_t()> kGameSessionIsModalScreenPending;
constexpr Entry<0x2202B, Cdecl, uint32_t()> kGameSessionModalScreenResult;
constexpr Entry<0x22005, Cdecl, void(float level)> kGameSessionSetModalScreenVolume;
constexpr Entry<kHandleModalScreenResultAt, Cdecl, void()> kGameSessionHandleModalResult;
constexpr Entry<0x52D28, Cdecl, void()> kGameSessionSetPackFlag;
constexpr Entry<0x52D30, Cdecl, void()> kGameSessionClearPackFlag;
constexpr Entry<0x53940, Cdecl, uint32_t(uint32_t name)> kGameSessionLoadPackByName;
constexpr Entry<0x13FD24, Cdecl, int32_t(int32_t code, int32_t a, int32_t b)> kGameSessionSaveRequest;
constexpr Entry<platform::kIsMarkedSaveAvailableAt, Cdecl, uint8_t()> kGameSessionIsMarkedSaveAvailable;
constexpr Entry<0x67CB7, Cdecl, uint8_t()> kGameSessionIsSaveBusy;
constexpr Entry<platform::kPlayMovieByNameAt, Cdecl, void(uint32_t name)> kGameSessionPlayMovieByName;
constexpr Entry<platform::kIsMoviePlayingAt, Cdecl, uint32_t()> kGameSessionIsMoviePlaying;
constexpr Entry<platform::kUpdateMovieAt, Cdecl, void(uint8_t loop)> kGameSessionUpdateMovie;
constexpr Entry<platform::kStopMovieAndSettleAt, Cdecl, void(uint8_t keepGoing)> kGameSessionStopMovieAndSettle;
constexpr Entry<platform::kCloseSecondMovieAt, Cdecl, void()> kGameSessionCloseSecondMovie;
constexpr Entry<platform::kUpdateSecondMovieAt, Cdecl, void()> kGameSessionUpdateSecondMovie;
constexpr Entry<0x13FDB4, Cdecl, void(float level)> kGameSessionSetSoundVolume;
constexpr Entry<0x5DE0B, Cdecl, uint32_t(int32_t port)> kGameSessionGetPadState;
constexpr Entry<kFrontEndOpenAt, Cdecl, void(uint8_t flag)> kGameSessionFrontEndOpen;
constexpr Entry<kRequestFrontEndScreenAt, Cdecl, void(int32_t screen)> kGameSessionRequestFrontEndScreen;
constexpr Entry<kApplySavedSettingsAt, Cdecl, void(uint32_t settings)> kGameSessionApplySavedSettings;
constexpr Entry<kCaptureSessionSettingsAt, Cdecl, void()> kGameSessionCaptureSettings;
constexpr Entry<kRestoreSessionSettingsAt, Cdecl, void()> kGameSessionRestoreSettings;
constexpr Entry<kSetMusicVolumeSettingsAt, Cdecl, void(float volume)> kGameSessionSetMusicVolumeSettings;
constexpr Entry<kRefreshMusicChannel2VolumeAt, Cdecl, void()> kGameSessionRefreshChannel2;

constexpr int32_t kSessionCallbackOrder = 900;
constexpr uint32_t kSessionCallbackMask = 1;
constexpr int32_t kSessionEndGammaFrames = 4;
constexpr int32_t kSessionScreenGapFrames = 2;
constexpr uint32_t kSessionModalButtons = 4096;
constexpr uint32_t kIdleExtraButton = 0x1000;
constexpr uint32_t kPadPressedOffset = 12;

SessionState& State() { return *TheSessionState; }

void CopyText(uint32_t to, uint32_t from, uint32_t capacity) {
  memory::WriteGuestCString(to, memory::ReadGuestCString(from, capacity - 1), capacity);
}
uint32_t MovieName() { return TheSessionState.kAddress + offsetof(SessionState, movieName); }
void SetMovieName(uint32_t text) { CopyText(MovieName(), text, sizeof(SessionState::movieName)); }
void SetDestination(uint32_t text) { CopyText(kRequestedLevelName, text, kLevelNameBytes); }

bool SlotDamaged(int32_t k) {
  const std::string name = memory::ReadGuestCString(platform::SaveSlotAddress(k), sizeof(platform::SaveSlot::name));
  return name.find(memory::ReadGuestCString(platform::kDamagedSaveText, 64)) != std::string::npos;
}

bool AnyIdleButtonPressed(X86Context& c) {
  const uint32_t mask = platform::AllowedButtonsB.Get() | kIdleExtraButton;
  for (int32_t port = 0; port < 2; ++port)
    if (memory::Load32(kGameSessionGetPadState(c, port) + kPadPressedOffset) & mask) return true;
  return false;
}

}  // namespace

void StartGameSession(X86Context& c, uint8_t kind, uint8_t sequence) {
  SessionState& s = State();
  SessionInGame = 1;
  s.starting = 1;
  s.sequencePending = sequence;
  s.restorePending = 0;
  if (FirstStartByte.Get()) {
    s.restorePending = 1;
    FirstStartByte = 0;
  }
  s.countdown = 0;
  s.idleArmed = kind == 0 ? 1 : 0;
  SessionTimedOut = 0;
  s.stay = 0;
  s.movieMode = 0;
  s.idleFrames = 0;
  s.kind = kind;
  platform::MoviePreparingA = 0;
  LoadingPlainScreen = 1;
  SetMovieName(kind != 0 ? kSessionMovieMarked : kSessionMovieDefault);
  SetDestination(kSessionStartDestination);
  if (s.sequencePending) {
    s.sequenceIndex = 0;
    s.sequenceLength = kSessionScreenCount;
  }
  kGameSessionRegisterCallback(c, kSessionFrameCallbackAt, kSessionCallbackOrder, kSessionCallbackName,
                               kSessionCallbackMask);
}
GUEST_ROUTINE(kStartGameSessionAt, StartGameSession, guest::Cdecl);

void EndGameSession(X86Context& c) {
  SessionState& s = State();
  SessionInGame = 0;
  s.movieMode = 0;
  kGameSessionSetIdentityGamma(c, kSessionEndGammaFrames);
  platform::MoviePreparingB = 1;
  kGameSessionCloseSecondMovie(c);
  kGameSessionStopMovieAndSettle(c, 1);
  kGameSessionUnregisterCallback(c, kSessionFrameCallbackAt);
  if (SessionTimedOut.Get()) {
    LoadingPlainScreen = 1;
    SetDestination(kSessionTimeoutDestination);
  } else if (!s.stay) {
    SetDestination(kSessionEndDestination);
  }
}
GUEST_ROUTINE(kEndGameSessionAt, EndGameSession, guest::Cdecl);

uint8_t IsInGame() { return SessionInGame; }
GUEST_ROUTINE(kIsInGameAt, IsInGame, guest::Cdecl);

uint8_t GetSessionKind() { return TheSessionState->kind; }
GUEST_ROUTINE(kGetSessionKindAt, GetSessionKind, guest::Cdecl);

uint8_t IsSessionMovieMode() { return TheSessionState->movieMode; }
GUEST_ROUTINE(kIsSessionMovieModeAt, IsSessionMovieMode, guest::Cdecl);

void SetSessionStay() { TheSessionState->stay = 1; }
GUEST_ROUTINE(kSetSessionStayAt, SetSessionStay, guest::Cdecl);

void PlaySessionMovie(X86Context& c, uint32_t name) {
  kGameSessionCloseSecondMovie(c);
  kGameSessionStopMovieAndSettle(c, 1);
  kGameSessionPlayMovieByName(c, name);
  State().movieMode = 1;
}
GUEST_ROUTINE(kPlaySessionMovieAt, PlaySessionMovie, guest::Cdecl);

void EndSessionMovie(X86Context& c) {
  if (kGameSessionIsMoviePlaying(c) == 1) kGameSessionStopMovieAndSettle(c, 1);
  State().idleFrames = 0;
  kGameSessionPlayMovieByName(c, MovieName());
  State().movieMode = 0;
  kGameSessionSetSoundVolume(c, audio::SoundVolumeSetting.Get());
}
GUEST_ROUTINE(kEndSessionMovieAt, EndSessionMovie, guest::Cdecl);

int32_t StepSaveSetup(X86Context& c) {
  SessionState& s = State();
  if (kGameSessionSaveRequest(c, platform::kSaveRequestPending, 0, 0) != 0) return 0;
  switch (s.saveSetupStep) {
    case 0:
      kGameSessionSaveRequest(c, platform::kSaveRequestDeviceList, 0, 0);
      s.saveSetupStep = 1;
      return 0;
    case 1:
      kGameSessionSaveRequest(c, platform::kSaveRequestScan, 0, 0);
      s.saveSetupStep = 2;
      return 0;
    default:
      return 1;
  }
}
GUEST_ROUTINE(kStepSaveSetupAt, StepSaveSetup, guest::Cdecl);

void ApplyNewestSaveOptions(X86Context& c) {
  if (platform::StorageDeviceCount.Get() == 0) return;
  int32_t best = -1;
  for (int32_t k = 0; k < platform::kSaveSlotCount; ++k) {
    const platform::SaveSlot& slot = platform::SaveSlotAt(k);
    if (slot.empty || SlotDamaged(k)) continue;
    if (best == -1 || slot.date > platform::SaveSlotAt(best).date) best = k;
  }
  if (best != -1)
    kGameSessionApplySavedSettings(c, platform::SaveSlotAddress(best) + offsetof(platform::SaveSlot, settings));
}
GUEST_ROUTINE(kApplyNewestSaveOptionsAt, ApplyNewestSaveOptions, guest::Cdecl);

void SessionFrameCallback(X86Context& c) {
  SessionState& s = State();
  platform::MoviePreparingA = 0;
  if (s.restorePending) {
    kGameSessionDrawLoadingOverlay(c, 1);
    if (StepSaveSetup(c) == 1) {
      if (kGameSessionSaveRequest(c, platform::kSaveRequestGetResult, 0, 0) == 0 &&
          platform::StorageDeviceCount.Get() != 0)
        ApplyNewestSaveOptions(c);
      s.restorePending = 0;
    }
    return;
  }
  if (s.sequencePending) {
    if (kGameSessionModalScreenResult(c) != 0) {
      s.sequencePending = 0;
      kGameSessionHandleModalResult(c);
    } else if (kGameSessionIsModalScreenPending(c) == 0 && s.countdown < 0) {
      if (s.sequenceIndex >= s.sequenceLength || s.sequenceIndex >= kSessionScreenCount || s.sequenceIndex < 0) {
        s.sequencePending = 0;
      } else {
        const uint32_t name = kSessionScreenTable()[size_t(s.sequenceIndex)];
        kGameSessionRequestModalScreen(c, name, 1, 0, kSessionModalButtons);
        s.sequenceIndex += 1;
        kGameSessionSetModalScreenVolume(c, kSessionScreenVolume());
        s.countdown = kSessionScreenGapFrames;
      }
    }
    s.countdown -= 1;
    return;
  }
  if (s.starting) {
    FrontEndStateByte = 0;
    kGameSessionDrawLoadingOverlay(c, 1);
    kGameSessionFrontEndOpen(c, 0);
    kGameSessionSetPackFlag(c);
    kGameSessionLoadPackByName(c, kSessionPackName);
    kGameSessionClearPackFlag(c);
    if (kGameSessionIsMarkedSaveAvailable(c) == 1) SetMovieName(kSessionMovieMarked);
    kGameSessionPlayMovieByName(c, MovieName());
    if (SettingsCapturedByte.Get() == 0) {
      kGameSessionCaptureSettings(c);
      kGameSessionRefreshChannel2(c);
      kGameSessionSetSoundVolume(c, audio::SoundVolumeSetting.Get());
      // One options volume serves the sound and the music.
      kGameSessionSetMusicVolumeSettings(c, audio::SoundVolumeSetting.Get());
    } else {
      kGameSessionRestoreSettings(c);
      SettingsCapturedByte = 0;
    }
    platform::MoviePreparingA = 0;
    s.starting = 0;
  }
  if (kGameSessionIsMoviePlaying(c) == 1) {
    kGameSessionUpdateSecondMovie(c);
    if (kGameSessionIsSaveBusy(c) == 1) return;
    if (s.movieMode == 0 && s.idleArmed) {
      const int32_t n = s.idleFrames;
      s.idleFrames = n + 1;
      if (n == kSessionIdleTimeoutFrames) {
        SessionTimedOut = 1;
        kGameSessionRequestFrontEndScreen(c, -1);
      }
      if (s.idleArmed && AnyIdleButtonPressed(c)) s.idleArmed = 0;
    }
    kGameSessionUpdateMovie(c, s.movieMode == 0 ? 1 : 0);
    return;
  }
  if (s.movieMode) {
    EndSessionMovie(c);
  } else {
    kGameSessionPlayMovieByName(c, MovieName());
    s.idleFrames = 0;
  }
}
GUEST_ROUTINE(kSessionFrameCallbackAt, SessionFrameCallback, guest::Cdecl);

}  // namespace mainloop
