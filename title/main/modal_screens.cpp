#include "title/main/modal_screens.h"

#include "title/main/frame.h"
#include "title/core/guest_text.h"
#include "title/main/guest_strings.h"
#include "title/main/session.h"
#include "title/platform/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/core/missing_items.h"

namespace mainloop {
namespace {

using guest::Cdecl;

GUEST_GLOBAL(uint8_t, RestartOnModalClose, 0x2C4889);
constexpr auto TitleLevelButtons = platform::AllowedButtonsB;
constexpr uint32_t kAlwaysAcceptedButtons = 0x100F;
constexpr int32_t kUnskippableFrames = 120;

bool InLevel(uint32_t name) { return core::GuestStrcmp(kCurrentLevelName, name) == 0; }
bool EmptyText(uint32_t text) { return memory::Load8(text) == 0; }

uint32_t SeenWord(int32_t index) { return kModalScreenSeenSet + 4 * uint32_t(index / 32); }

}  // namespace

// Names and level names come from scripts: they are cut to the 16-byte buffers.
void RequestModalScreen(X86Context& c, uint32_t name, uint8_t skippable, uint32_t level, uint32_t buttons) {
  ModalSoundLevel = kModalDefaultSoundLevel();
  memory::Store16(ModalPending.kAddress, 0x0101);
  ModalSkipped = 0;
  ModalFramesShown = 0;
  for (int32_t n = 0; n < kModalScreenCount; ++n) {
    if (core::GuestStrcmp(memory::Load32(kModalScreenNameTable + 4 * uint32_t(n)), name) == 0) {
      MarkModalScreenSeen(n);
      break;
    }
  }
  audio::kStopAllSounds(c);
  ModalAcceptedButtons = buttons | kAlwaysAcceptedButtons;
  camera::kStopAllRumble(c);
  if (InLevel(kTitleLevelName)) ModalAcceptedButtons = kAlwaysAcceptedButtons | TitleLevelButtons;
  if (InLevel(kUnskippableLevelName) && core::GuestStrcmp(name, kUnskippableScreenName) == 0) ModalAcceptedButtons = 0;
  ModalSkippable = skippable;
  if (level != 0)
    GuestTextCopy(kModalLevelName, level, kModalNameBytes);
  else
    memory::Store8(kModalLevelName, 0);
  GuestTextCopy(kModalScreenName, name, kModalNameBytes);
  memory::FillGuest(kModalPadRecord, 0, 8);
}
GUEST_ROUTINE(0x220FC, RequestModalScreen, guest::Cdecl);

uint32_t IsModalScreenPending() { return ModalPending; }
GUEST_ROUTINE(0x22025, IsModalScreenPending, guest::Cdecl);

// One frame of the screen, with its own frame bracket.
void RunModalScreen(X86Context& c) {
  if (ModalPending == 0) return;
  ModalFramesShown = ModalFramesShown + 1;
  DisplaySwitchA = 0;
  if (ModalFirstFrame != 0) {
    GammaLevel = 10;
    for (int i = 0; i < 5; ++i) {
      kBeginFrame(c, 0x80000000u, 0);
      kEndFrame(c, 0, 0);
    }
    platform::kPlayMovieByName(c, kModalScreenName);
    platform::kSetSoundVolume(c, ModalSoundLevel);
    ModalFirstFrame = 0;
  }
  kBeginFrame(c, 0x80000000u, 0);
  if (platform::kIsMoviePlaying(c) == 0) {
    kEndFrame(c, 0, 0);
    CloseModalScreen(c);
    return;
  }
  platform::kUpdateMovie(c, 0);  // a modal video ends at its last frame
  if (ModalSkippable != 0 && ModalFramesShown > kUnskippableFrames) {
    const int32_t ports = (InLevel(kTitleLevelName) || InLevel(kSecondMenuLevelName)) ? 4 : ModalPortsToPoll.Get();
    for (int32_t i = 0; i < ports; ++i) {
      platform::kPollControllers(c, memory::Load8(kPlayerPortTable + uint32_t(i)), kModalPadRecord);
      if ((memory::Load16(kModalPadRecord) & ModalAcceptedButtons) != 0) {
        ModalSkipped = 1;
        kEndFrame(c, 0, 0);
        CloseModalScreen(c);
        return;
      }
    }
    memory::FillGuest(kModalPadRecord, 0, 8);
  }
  if (!InLevel(kTitleLevelName)) {
    const uint32_t p = core::FindExpectedPicture(c, "modal screens", kSkipPromptPack, kSkipPromptItem);
    const int32_t w = int16_t(memory::Load16(p)), h = int16_t(memory::Load16(p + 2));
    int32_t x, y;
    if (core::kGetDisplayHeight(c) == 720) {
      y = script::kScaleToViewportYFromBottom(c) - h - 10;
      x = script::kScaleToViewportXFromRight(c) - w - 15;
    } else {
      y = script::kScaleToViewportYFromBottom(c) - h - camera::kScreenYFromUnitArg(c, 30);
      x = script::kScaleToViewportXFromRight(c) - w;
    }
    kDrawSpriteEntry(c, p, x, y, 6, 0x20FFFFFF);
  }
  kEndFrame(c, 0, 0);
}
GUEST_ROUTINE(0x222F7, RunModalScreen, guest::Cdecl);

void CloseModalScreen(X86Context& c) {
  if (InLevel(kTitleLevelName)) SessionEndRequest = 1;
  if (RestartOnModalClose != 0) SessionEndRequest = kRestartRequest;
  if (!EmptyText(kModalQueuedName) || SessionEndRequest != 0)
    kDrawLoadingFrames(c, 0, 1);
  else
    platform::kSetIdentityGamma(c, 4);
  // The requested level name is a 9-byte buffer: longer names are cut there.
  if (!EmptyText(kModalLevelName)) GuestTextCopy(kRequestedLevelName, kModalLevelName, kLevelNameBytes);
  memory::Store8(kModalLevelName, 0);
  memory::Store8(kModalScreenName, 0);
  camera::kStopAllRumble(c);
  platform::kUpdateControllers(c);
  ModalPending = 0;
  ModalSkippable = 0;
  platform::kNoteLevelChange(c, EmptyText(kRequestedLevelName) ? 0 : 1);
  if (!EmptyText(kModalQueuedName)) {
    RequestModalScreen(c, kModalQueuedName, 1, 0, 0x1000);
    memory::Store8(kModalQueuedName, 0);
  } else if (SessionEndRequest == 0) {
    script::kSetFrameCountdownParam(c, 60);
    script::kSetFrameCountdown(c, 60);
    camera::kStartFrameCountdown(c, 10, 1);
  } else {
    GuestTextCopy(kRequestedLevelName, kLevelAfterSessionEnd, kLevelNameBytes);
  }
}
GUEST_ROUTINE(0x221FF, CloseModalScreen, guest::Cdecl);

void SetModalScreenVolume(float level) { ModalSoundLevel = level; }
GUEST_ROUTINE(0x22005, SetModalScreenVolume, guest::Cdecl);

void SetNextModalScreen(uint32_t name) { GuestTextCopy(kModalQueuedName, name, kModalNameBytes); }
GUEST_ROUTINE(0x22014, SetNextModalScreen, guest::Cdecl);

uint32_t WasModalScreenSkipped() { return ModalSkipped; }
GUEST_ROUTINE(0x2202B, WasModalScreenSkipped, guest::Cdecl);

// An index outside the 64 bits of the set is ignored.
void MarkModalScreenSeen(int32_t index) {
  if (index < 0 || index > 63) return;
  memory::Store32(SeenWord(index), memory::Load32(SeenWord(index)) | (1u << (index % 32)));
}
GUEST_ROUTINE(0x22031, MarkModalScreenSeen, guest::Cdecl);

void MarkAllModalScreensSeen() {
  memory::Store32(kModalScreenSeenSet, 0xFFFFFFFF);
  memory::Store32(kModalScreenSeenSet + 4, 0xFFFFFFFF);
}
GUEST_ROUTINE(0x22051, MarkAllModalScreensSeen, guest::Cdecl);

bool IsModalScreenSeen(int32_t index) {
  if (index < 0 || index > 63) return false;
  return (memory::Load32(SeenWord(index)) >> (index % 32)) & 1;
}
GUEST_ROUTINE(0x22060, IsModalScreenSeen, guest::Cdecl);

void ResetModalScreensSeen() {
  memory::Store32(kModalScreenSeenSet, 0);
  memory::Store32(kModalScreenSeenSet + 4, 0);
  MarkModalScreenSeen(0);
}
GUEST_ROUTINE(0x22086, ResetModalScreensSeen, guest::Cdecl);

int32_t FirstUnseenModalScreen() {
  if (memory::Load32(kModalScreenSeenSet) == 0xFFFFFFFF && memory::Load32(kModalScreenSeenSet + 4) == 0xFFFFFFFF)
    return kModalScreenCount;
  for (int32_t n = 1; n < kModalScreenCount; ++n)
    if (!IsModalScreenSeen(n)) return n;
  return kModalScreenCount;
}
GUEST_ROUTINE(0x2209A, FirstUnseenModalScreen, guest::Cdecl);

uint32_t SaveModalScreensSeen(uint32_t destination) {
  memory::MoveInGuest(destination, kModalScreenSeenSet, 8);
  return 8;
}
GUEST_ROUTINE(0x220CE, SaveModalScreensSeen, guest::Cdecl);

uint32_t LoadModalScreensSeen(uint32_t source) {
  memory::MoveInGuest(kModalScreenSeenSet, source, 8);
  return 8;
}
GUEST_ROUTINE(0x220E5, LoadModalScreensSeen, guest::Cdecl);

}  // namespace mainloop
