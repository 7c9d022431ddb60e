/*
 * Runs a game session as a per-frame state machine over one shared SessionState record. Starting a
 * session fills the record and registers the frame callback; ending it unregisters the callback
 * and settles the next level. In between, each frame takes the earliest unfinished stage:
 * restoring saved options, showing the modal screens, then the one-time setup, which falls through
 * into movie playback. A requested movie can replace the background one, and the idle count stands
 * still until it ends. The start clears the stay and timed-out flags, so both count only when set
 * after it.
 */
#include "title/main/game_session.h"

#include <string>

#include "host/runtime/memory.h"
#include "title/audio/samples.h"
#include "title/main/loading.h"
#include "title/main/session.h"
#include "title/platform/movie.h"
#include "title/platform/save_device.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Entry;

constexpr Entry<0x2202B, Cdecl, uint32_t()> kGameSessionModalScreenResult;
constexpr Entry<0x22005, Cdecl, void(float level)> kGameSessionSetModalScreenVolume;
constexpr Entry<kHandleModalScreenResultAt, Cdecl, void()> kGameSessionHandleModalResult;

constexpr int32_t kSessionCallbackOrder = 900;
constexpr uint32_t kSessionCallbackMask = 1;
constexpr int32_t kSessionEndGammaFrames = 4;
// Counted down to below zero, and the frame that shows a screen already takes one off: 2 becomes
// 1, then 0, then -1, so screens come at least three frames apart.
constexpr int32_t kSessionScreenGapFrames = 2;
constexpr uint32_t kSessionModalButtons = 4096;
constexpr uint32_t kIdleExtraButton = 0x1000;
constexpr uint32_t kPadPressedOffset = 12;

SessionState& State() { return *TheSessionState; }

// Reads at most capacity - 1 characters so that the terminator still fits: the 20-byte movie name
// holds up to 19.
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

// The mask is rebuilt on each call, so a change to the allowed buttons counts at once, while the
// extra button counts whatever they are. Ports past the second are ignored.
bool AnyIdleButtonPressed(X86Context& c) {
  const uint32_t mask = platform::AllowedButtonsB.Get() | kIdleExtraButton;
  for (int32_t port = 0; port < 2; ++port)
    if (memory::Load32(camera::kGetPadState(c, port) + kPadPressedOffset) & mask) return true;
  return false;
}

}  // namespace

// Loads and plays nothing itself; it leaves flags that the callback works off frame by frame. Kind
// 0 arms the idle timeout and takes the default movie, while any other kind takes the marked one
// and never times out.
void StartGameSession(X86Context& c, uint8_t kind, uint8_t sequence) {
  SessionState& s = State();
  SessionInGame = 1;
  s.starting = 1;
  s.sequencePending = sequence;
  s.restorePending = 0;
  // Cleared as it is read, so later starts skip the restore stage unless the byte is set again.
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
  core::kRegisterFrameCallback(c, kSessionFrameCallbackAt, kSessionCallbackOrder, kSessionCallbackName,
                               kSessionCallbackMask);
}
GUEST_ROUTINE(kStartGameSessionAt, StartGameSession, guest::Cdecl);

// A timeout outranks a request to stay. With stay alone the requested level is left as it is, and
// with neither the ordinary end destination is written.
void EndGameSession(X86Context& c) {
  SessionState& s = State();
  SessionInGame = 0;
  s.movieMode = 0;
  platform::kSetIdentityGamma(c, kSessionEndGammaFrames);
  platform::MoviePreparingB = 1;
  platform::kCloseSecondMovie(c);
  platform::kStopMovieAndSettle(c, 1);
  platform::kUnregisterFrameCallback(c, kSessionFrameCallbackAt);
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
  platform::kCloseSecondMovie(c);
  platform::kStopMovieAndSettle(c, 1);
  platform::kPlayMovieByName(c, name);
  State().movieMode = 1;
}
GUEST_ROUTINE(kPlaySessionMovieAt, PlaySessionMovie, guest::Cdecl);

// The routine has its own entry and may be called while the movie still plays, hence the stop.
// When the frame callback calls it, nothing plays any more.
void EndSessionMovie(X86Context& c) {
  if (platform::kIsMoviePlaying(c) == 1) platform::kStopMovieAndSettle(c, 1);
  State().idleFrames = 0;
  platform::kPlayMovieByName(c, MovieName());
  State().movieMode = 0;
  platform::kSetSoundVolume(c, audio::SoundVolumeSetting.Get());
}
GUEST_ROUTINE(kEndSessionMovieAt, EndSessionMovie, guest::Cdecl);

// Moves one step per call, and only while no request is pending. With the device idle, successive
// calls send the device list request, then the scan, then answer 1; the step stays at 2, so later
// idle calls answer 1 too.
int32_t StepSaveSetup(X86Context& c) {
  SessionState& s = State();
  if (platform::kSaveDeviceRequest(c, platform::kSaveRequestPending, 0, 0) != 0) return 0;
  switch (s.saveSetupStep) {
    case 0:
      platform::kSaveDeviceRequest(c, platform::kSaveRequestDeviceList, 0, 0);
      s.saveSetupStep = 1;
      return 0;
    case 1:
      platform::kSaveDeviceRequest(c, platform::kSaveRequestScan, 0, 0);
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
    // Only a strictly newer date replaces the best, so the lowest slot wins a tie: dates 5, 9, 9
    // choose slot 1.
    if (best == -1 || slot.date > platform::SaveSlotAt(best).date) best = k;
  }
  if (best != -1)
    kReadOptionsFromProgress(c, platform::SaveSlotAddress(best) + offsetof(platform::SaveSlot, settings));
}
GUEST_ROUTINE(kApplyNewestSaveOptionsAt, ApplyNewestSaveOptions, guest::Cdecl);

void SessionFrameCallback(X86Context& c) {
  SessionState& s = State();
  platform::MoviePreparingA = 0;
  if (s.restorePending) {
    platform::kDrawLoadingOverlay(c, 1);
    if (StepSaveSetup(c) == 1) {
      if (platform::kSaveDeviceRequest(c, platform::kSaveRequestGetResult, 0, 0) == 0 &&
          platform::StorageDeviceCount.Get() != 0)
        ApplyNewestSaveOptions(c);
      // Cleared even when the result is nonzero or no device is counted, so the session goes on
      // with the options it has.
      s.restorePending = 0;
    }
    return;
  }
  if (s.sequencePending) {
    if (kGameSessionModalScreenResult(c) != 0) {
      s.sequencePending = 0;
      kGameSessionHandleModalResult(c);
    } else if (kIsModalScreenPending(c) == 0 && s.countdown < 0) {
      if (s.sequenceIndex >= s.sequenceLength || s.sequenceIndex >= kSessionScreenCount || s.sequenceIndex < 0) {
        s.sequencePending = 0;
      } else {
        const uint32_t name = kSessionScreenTable()[size_t(s.sequenceIndex)];
        script::kRequestModalScreen(c, name, 1, 0, kSessionModalButtons);
        s.sequenceIndex += 1;
        kGameSessionSetModalScreenVolume(c, kSessionScreenVolume());
        s.countdown = kSessionScreenGapFrames;
      }
    }
    s.countdown -= 1;
    return;
  }
  // This stage does not return: the same frame goes on to the playback checks, so a movie that is
  // not playing yet is asked for a second time.
  if (s.starting) {
    FrontEndStateByte = 0;
    platform::kDrawLoadingOverlay(c, 1);
    kFrontEndOpen(c, 0);
    core::kSetPackFlag(c);
    core::kLoadPackByName(c, kSessionPackName);
    core::kClearPackFlag(c);
    if (platform::kIsMarkedSaveAvailable(c) == 1) SetMovieName(kSessionMovieMarked);
    platform::kPlayMovieByName(c, MovieName());
    if (SettingsCapturedByte.Get() == 0) {
      kCaptureSessionSettings(c);
      platform::kRefreshMusicChannel2Volume(c);
      platform::kSetSoundVolume(c, audio::SoundVolumeSetting.Get());
      // One options volume serves the sound and the music.
      platform::kSetMusicVolumeSettings(c, audio::SoundVolumeSetting.Get());
    } else {
      kRestoreSessionSettings(c);
      SettingsCapturedByte = 0;
    }
    platform::MoviePreparingA = 0;
    s.starting = 0;
  }
  if (platform::kIsMoviePlaying(c) == 1) {
    platform::kUpdateSecondMovie(c);
    // While a save is busy the idle count and the main movie stand still; the second movie has
    // already been updated.
    if (platform::kIsSaveBusy(c) == 1) return;
    if (s.movieMode == 0 && s.idleArmed) {
      const int32_t n = s.idleFrames;
      s.idleFrames = n + 1;
      // The count goes on past the limit, so the equality holds once: n is 5400 on the 5401st
      // counted frame.
      if (n == kSessionIdleTimeoutFrames) {
        SessionTimedOut = 1;
        kRequestFrontEndScreen(c, -1);
      }
      if (s.idleArmed && AnyIdleButtonPressed(c)) s.idleArmed = 0;
    }
    // The background movie gets 1 and loops; a requested one gets 0, so it can end and reach the
    // branch below.
    platform::kUpdateMovie(c, s.movieMode == 0 ? 1 : 0);
    return;
  }
  if (s.movieMode) {
    EndSessionMovie(c);
  } else {
    platform::kPlayMovieByName(c, MovieName());
    s.idleFrames = 0;
  }
}
GUEST_ROUTINE(kSessionFrameCallbackAt, SessionFrameCallback, guest::Cdecl);

}  // namespace mainloop
