// The session supervisor.

#include "title/session/session_supervisor.h"

#include <cmath>
#include <string>

#include "host/runtime/memory.h"
#include "title/components/slot_calls.h"
#include "title/math/vector.h"
#include "title/session/level_load.h"
#include "title/session/session_state.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x140460, Cdecl, uint32_t(int32_t port)> kSupervisorReturnsOne;
constexpr Entry<0x105137, Cdecl, uint32_t(uint32_t unused)> kSupervisorReturnZero;
constexpr Entry<0x68ABA, Cdecl, void(uint32_t flag)> kSupervisorSaveProgressAndNotify;

constexpr uint32_t kSupervisorFrontEndOption = 0x46A3A8;
constexpr uint32_t kSupervisorFrontEndByte = 0x46BC50;
constexpr uint32_t kSupervisorFrontEndPort = 0x1E8FE0;
constexpr uint32_t kSupervisorMessageByte = 0x2C4889;
constexpr uint32_t kSupervisorBlockingCallbackName = 0x1B4E9C;
constexpr uint32_t kSupervisorAutosaveByte = 0x2C2F40;
constexpr uint32_t kSupervisorPadButtonByte = 0x0C;  // of port 1's record: bit 0x20 hides the lines
constexpr uint32_t kSupervisorPressByte = 0x11;
constexpr uint32_t kSupervisorModalButtons = 0x1000;

// The developer lines: their formats and texts (of the image), the font word, the colours and
// where they go in screen units (two near the top, two near the bottom, 15 units apart).
constexpr uint32_t kSupervisorMemoryFormat = 0x1B8C08;
constexpr uint32_t kSupervisorPositionFormat = 0x1B8BD4;
constexpr uint32_t kSupervisorPositionTexts[2] = {0x1B8BF0, 0x1B8BFC};
constexpr uint32_t kSupervisorHeapFormat = 0x1B8BB0;
constexpr uint32_t kSupervisorSoundFormat = 0x1B8B98;
constexpr uint32_t kSupervisorFontWord = 0x2C300C;
constexpr uint32_t kSupervisorLineColour = 0x80404040;
constexpr uint32_t kSupervisorShortColour = 0x80000080;
constexpr int32_t kSupervisorLineLayer = 7;
constexpr int32_t kSupervisorTopLine = 20, kSupervisorBottomLine = 430, kSupervisorLineStep = 15;
constexpr uint32_t kSupervisorLineSize = 128;

uint8_t Presses(uint32_t record) { return memory::Load8(record + kSupervisorPressByte); }
// Asked with a port number where pad records are read by port, and with a player index in the
// player loop of NotPaused.
bool Paired(X86Context& c, int32_t k) { return kSupervisorReturnsOne(c, k) != 0; }

// Clears the two overlay words together. The pause byte and the hero view byte are left to the
// callers, which know which of the two screens is ending.
void CloseOverlay() {
  OverlayWord = 0;
  OverlayByte = 0;
}

// Formats into a buffer on the guest stack and draws it centred on x unit 320. Text that does not
// fit in 128 bytes is cut, so the length is measured from the buffer and not from the format's
// result.
void Line(X86Context& c, int32_t y, uint32_t format, std::initializer_list<uint32_t> words) {
  guest::StackFrame frame(c);
  const uint32_t text = frame.Alloc(kSupervisorLineSize);
  FormatIntoGuest(text, kSupervisorLineSize, format, words);
  mainloop::kDrawTextCentered(c, script::kScreenXFromUnitArg(c, 320), camera::kScreenYFromUnitArg(c, y), text,
                         int32_t(core::GuestStrlen(text)));
}

// Rounds to the nearest integer with halves going away from zero: 12.5 gives 13 and -3.5 gives -4.
// The sum is done in double because in float a value just below 0.5 plus 0.5 would round up to 1.
int32_t RoundAway(float v) { return int32_t(v < 0 ? -std::floor(-double(v) + 0.5) : std::floor(double(v) + 0.5)); }

void DeveloperLines(X86Context& c, uint32_t hero) {
  script::kSetTextStyle(c, memory::Load32(kSupervisorFontWord), kSupervisorLineLayer, kSupervisorLineColour, -1);
  mainloop::kSetTextColour(c, kSupervisorLineColour, 0x80, 0);
  Line(c, kSupervisorTopLine, kSupervisorMemoryFormat, {uint32_t(kComputeFreeMemoryKB(c, 0))});
  // Slot 1 of the hero gives the guest address of its position, which is read in place.
  const math::Vec3f at =
      memory::Ref<math::Vec3f>(components::CallObjectSlot<uint32_t(uint32_t)>(c, hero, 1));
  Line(c, kSupervisorTopLine + kSupervisorLineStep, kSupervisorPositionFormat,
       {uint32_t(RoundAway(at.x)), uint32_t(RoundAway(at.y)), kSupervisorPositionTexts[0], kSupervisorPositionTexts[1]});
  const int32_t heap = int32_t(core::kHeapFreeBytes(c)) / 1024;
  platform::kGetTitleHeapSize(c);
  const int32_t runtime = int32_t(kSupervisorReturnZero(c, 0)) / 1024;
  Line(c, kSupervisorBottomLine, kSupervisorHeapFormat, {uint32_t(heap), uint32_t(runtime)});
  const int32_t sound = core::kSoundMemoryFree(c);
  // A negative amount changes the colour for the sound line alone, as it is the last one drawn.
  if (sound < 0)
    script::kSetTextStyle(c, memory::Load32(kSupervisorFontWord), kSupervisorLineLayer, kSupervisorShortColour, -1);
  // The shift rounds down where a division would round toward zero: -2048 shows as -2, and -1
  // would show as -1 instead of 0.
  Line(c, kSupervisorBottomLine + kSupervisorLineStep, kSupervisorSoundFormat, {uint32_t(sound >> 10)});
  platform::kQueueStateCommand(c);
}

// While paused: the resume press on the front end's controller, then the developer lines.
// False when the lines say to skip the tail.
bool WhilePaused(X86Context& c) {
  const int32_t players = state::PlayerCount;
  // The resume check needs all three words clear. The code entry and the developer lines below run
  // whatever they hold.
  if (HudHoldByte == 0 && memory::Load32(kSupervisorFrontEndOption) == 0 && memory::Load8(kSupervisorFrontEndByte) == 0) {
    for (int32_t k = 0; k < players; ++k) {
      if (!Paired(c, k) || !(Presses(camera::kGetPadState(c, k)) & kStartPressed)) continue;
      // Just one port can pass this test, so the game is started at most once although the loop
      // goes on.
      if (k != int32_t(memory::Load32(kSupervisorFrontEndPort)) || StartupModeByte != 0) continue;
      kFrontEndStartGame(c, -1);
      CloseOverlay();
      PauseOverlayByte = 0;
    }
  }
  mainloop::kUpdateCodeEntry(c, kOptionByte);
  // With nothing flagged or with the overlay locked there are no lines to draw, and the frame
  // still gets its tail.
  if (platform::kAnySlotFlagged(c) == 0 || OverlayLock != 0) return true;
  const int32_t first = FirstConnectedPlayer;
  // The range tests must stay ahead of SlotOf, since FirstConnectedPlayer is -1 when nobody is
  // connected and would address memory before the slots.
  if (first < 0 || first >= players || SlotOf(first).hero == 0 ||
      (memory::Load8(camera::kGetPadState(c, 1) + kSupervisorPadButtonByte) & 0x20))
    return false;
  DeveloperLines(c, SlotOf(first).hero);
  return true;
}

// One gate for START and BACK alike: a single hold or block stops the port loop and the player
// loop of NotPaused. An open hero view is stepped before this is asked, so none of these
// conditions keeps it from closing.
bool MayPress(X86Context& c) {
  return PauseHoldOff == 0 && kIsPauseBlocked(c) == 0 && StartOfLevelCountdown == 0 &&
         !core::kFindFrameCallbackByName(c, kSupervisorBlockingCallbackName) &&
         memory::Load8(kSupervisorMessageByte) == 0;
}

void NotPaused(X86Context& c) {
  // An open hero view takes the whole step. Presses are not read even in the frame that closes it,
  // so the BACK that may still be set cannot open it again at once.
  if (HeroViewScreenByte != 0) {
    if (script::kMenuSceneStep(c) == 0) {
      CloseOverlay();
      HeroViewScreenByte = 0;
    }
    return;
  }
  if (!MayPress(c)) return;
  const bool gamma = state::GammaLevel != 0;
  // In single-player mode the first of ports 1 to 3 with START pressed is swapped with port 1.
  // Port 1 itself is tested first, so its own START asks for a swap of 1 with 1 and ends the
  // search.
  for (int32_t k = 1; k <= 3; ++k) {
    if (!Paired(c, k) || !(Presses(camera::kGetPadState(c, k)) & kStartPressed)) continue;
    if (gamma || StartupModeByte != 0 || PlayerModeWord != 1) continue;
    platform::kSwapPadPorts(c, 1, k);
    break;
  }
  for (int32_t i = 0; i < state::PlayerCount; ++i) {
    if (!Paired(c, i)) continue;
    // Read after the swap above, so the pads are looked up with the ports as they now stand.
    const uint8_t presses = Presses(components::kGetPlayerPad(c, i));
    // While a gamma level is set START is passed over and the same press byte goes on to the BACK
    // test, so 0x30 (both buttons) asks for the hero view.
    if ((presses & kStartPressed) && !gamma) {
      if (StartupModeByte != 0) continue;
      // START from a player the game runs is a takeover, not a pause: the mode becomes 2, both
      // slots are released and the loop moves on to the next player.
      if (PlayerModeWord == 1 && platform::kIsPlayerSlotAiDriven(c, i) != 0) {
        PlayerModeWord = 2;
        kReleasePlayerSlotObject(c, 0);
        kReleasePlayerSlotObject(c, 1);
        continue;
      }
      OverlayWord = 1;
      OverlayByte = 1;
      kFrontEndShowScreen(c, camera::kGetPlayerPort(c, i), 0);
      PauseOverlayByte = 1;
      // The pause is open: a second press in this frame is one seen while paused.
      break;
    }
    if (!(presses & kBackPressed)) continue;
    const PlayerSlot& slot = SlotOf(i);
    // The hero must exist before its state mask is read below, and a slot with a session object is
    // run by the game, so its BACK does not count.
    if (slot.hero == 0 || PlayerModeWord <= 0 || slot.sessionObject != 0) continue;
    if (uint32_t(core::kGetStateMask(c, slot.hero)) & kDeadStateBit) continue;
    // The overlay is raised before the request and taken down again if the request is refused. In
    // start-up mode it is not raised at all, yet the request is still made.
    if (StartupModeByte == 0) {
      OverlayWord = 1;
      OverlayByte = 1;
      PauseOverlayByte = 0;
    }
    if (kRequestHeroViewScreen(c) != 0)
      HeroViewScreenByte = 1;
    else
      CloseOverlay();
  }
}

void Tail(X86Context& c) {
  // A name that arrives while loading or before the first tick is kept and tried again in later
  // frames.
  if (memory::Load8(kPendingModalName) != 0 && LoadingWord == 0 && state::GameTick > 0) {
    const uint32_t second = memory::Load8(kPendingModalSecond) != 0 ? kPendingModalSecond : 0;
    script::kRequestModalScreen(c, kPendingModalName, 1, second, kSupervisorModalButtons);
    // Clearing the first byte empties the name, so the screen is requested once. The second name
    // is left as it was.
    memory::Store8(kPendingModalName, 0);
  }
  // The countdown is signed: 0 and negative values stand still, and the save fires in the step
  // from 1 to 0 and at no other time.
  if (AutosaveCountdown > 0) {
    AutosaveCountdown = int8_t(AutosaveCountdown - 1);
    if (AutosaveCountdown == 0) {
      kSupervisorSaveProgressAndNotify(c, 1);
      memory::Store8(kSupervisorAutosaveByte, 0);
    }
  }
  if (LevelModeByte != 0) mainloop::kUpdateHeroSwap(c);
  // The flag is used up when at least one of the two options is missing, and then both are set. If
  // both are already on, it stays raised for a later frame.
  if (OneTimeOptionFlag != 0 &&
      (mainloop::kHasFlag8(c, kOptionByte) == 0 || mainloop::kHasFlag20(c, kOptionByte) == 0)) {
    OneTimeOptionFlag = 0;
    mainloop::kSetFlag8(c, kOptionByte);
    mainloop::kSetFlag20(c, kOptionByte);
  }
}

}  // namespace

// Chooses between the paused and the unpaused step by the pause byte as it is on entry, so a pause
// opened in this call is first handled as one in the next. When WhilePaused gives false the tail
// is skipped: the autosave countdown stands still and a pending modal screen waits.
void SessionSupervisor(X86Context& c) {
  // Stepped before the presses are read, so a press counts in the very call that brings the
  // hold-off from 1 to 0.
  if (PauseHoldOff > 0) PauseHoldOff = PauseHoldOff - 1;
  if (PauseOverlayByte != 0) {
    if (!WhilePaused(c)) return;
  } else {
    NotPaused(c);
  }
  Tail(c);
}
GUEST_ROUTINE(0x47138, SessionSupervisor, Cdecl);

}  // namespace session
