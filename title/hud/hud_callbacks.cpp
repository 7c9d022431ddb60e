// The HUD frame callbacks and the pad prompt.

#include "title/hud/hud_callbacks.h"

#include "host/runtime/memory.h"
#include "title/components/slot_calls.h"
#include "title/session/session_state.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/damage/entries.h"
#include "title/hud/entries.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x105137, Cdecl, uint32_t(uint32_t value)> kCallbacksReturnZero;
constexpr Entry<0x4F02C, Thiscall, void(uint32_t list)> kCallbacksHudListUpdate;
constexpr Entry<0x4F12E, Thiscall, void(uint32_t list)> kCallbacksHudListDraw;
constexpr Entry<0x4C59E, Cdecl, void(int32_t view)> kCallbacksDrawPlayerStatus;
constexpr Entry<0x4C1FC, Cdecl, void()> kCallbacksDrawHudMessageBox;
constexpr Entry<0x4B26E, Cdecl, void()> kCallbacksDrawSaveIndicator;
constexpr Entry<0x4D349, Thiscall, uint8_t(uint32_t self, int32_t mode)> kCallbacksSetSelectionMode;
constexpr Entry<0x4D5B6, Thiscall, uint8_t(uint32_t self, uint32_t button, int32_t i)> kCallbacksSetOptionButton;
constexpr Entry<0x4D5FE, Thiscall, void(uint32_t self, uint32_t key, int32_t i)> kCallbacksSetOptionTextKey;
constexpr Entry<0x4D4EE, Thiscall, uint8_t(uint32_t self, uint32_t action, int32_t i)> kCallbacksSetOptionAction;

// Frame callbacks (the frame loop calls them with nothing).
constexpr guest::EntryAddress<0x4CC93, Cdecl, void()> kHudStepCallbackAt;
constexpr guest::EntryAddress<0x4CCE6, Cdecl, void()> kHudFrameCallbackAt;
constexpr uint32_t kHudStepName = 0x1B958C, kHudFrameName = 0x1B9580;  // texts of the image
// The HUD handles are made from the empty routine's address; nothing calls it through them.
constexpr guest::EntryAddress<0xE1B16, Cdecl, void()> kCallbacksDoNothing;
// This word holds the list's address, not the list itself, so CallbacksHudList loads it again at
// each use.
constexpr uint32_t kCallbacksHudList = 0x2C4B78;
constexpr uint32_t kCallbacksGammaWord = 0x1DE27C;
constexpr uint32_t kCallbacksPlayerViews = 0x1E0010;
constexpr uint32_t kCallbacksBlockByteA = 0x2AE0C0, kCallbacksBlockByteB = 0x2C2F04;
constexpr uint32_t kPadPromptTitleFormat = 0x1B8EC0, kPadPromptOptionFormat = 0x1B8EAC;
// The prompt's update calls its option action with the prompt and the option.
constexpr guest::EntryAddress<0x4AAEC, Cdecl, uint32_t(uint32_t prompt, uint32_t option)> kPadPromptAction;
constexpr uint32_t kPadPromptButton = 0x1000;
constexpr int32_t kPadPromptStyle = 4;
constexpr uint32_t kPadPromptModalSlot = 18, kPadPromptShowSlot = 14;
constexpr uint32_t kHudElementId = 0x530;
constexpr uint32_t kPadStateWord = 4;  // of a controller record: 0 while no controller is there
constexpr uint32_t kFrontEndMode = 4, kScreenModeA = 5, kScreenModeB = 6;

uint32_t CallbacksHudList() { return memory::Load32(kCallbacksHudList); }
bool StatusFlag(X86Context& c) { return platform::kIsSaveBusy(c) != 0; }
bool Missing(uint32_t record) { return memory::Load32(record + kPadStateWord) == 0; }

// The first player in play whose controller is missing, also after the controllers' update;
// -1 when every one is there.
int32_t FindMissingPad(X86Context& c, int32_t count) {
  // In start-up mode the record of port 0 decides alone: count is not read, no controller update
  // is asked for, and the 0 returned is then used as a player index.
  if (session::StartupModeByte != 0) return Missing(camera::kGetPadState(c, 0)) ? 0 : -1;
  // Tested after the start-up mode, so in that mode a held game is still searched, which lets
  // CheckPadPrompt notice that its prompt has gone.
  if (session::HudHoldByte != 0) return -1;
  for (int32_t i = 0; i < count; ++i) {
    if (kIsPlayerInputAllowed(c, i) == 0 || !Missing(components::kGetPlayerPad(c, i))) continue;
    // A missing record counts only after an update and a second look. With two players and the
    // second unplugged, i = 1 updates and returns 1; had the update brought the controller back,
    // the loop would go on.
    platform::kUpdateControllers(c);
    if (Missing(components::kGetPlayerPad(c, i))) return i;
  }
  return -1;
}

}  // namespace

void InitHudHandles(X86Context& c) {
  // What is stored is the call's result, not the address handed to it.
  memory::Store32(kHudHandleWords, kCallbacksReturnZero(c, kCallbacksDoNothing));
  memory::Store32(kHudSecondHandleWord, kCallbacksReturnZero(c, kCallbacksDoNothing));
}
GUEST_ROUTINE(0x4CD71, InitHudHandles, Cdecl);

void RegisterHudCallbacks(X86Context& c) {
  core::kRegisterFrameCallback(c, kHudStepCallbackAt, 50, kHudStepName, 0);
  core::kRegisterFrameCallback(c, kHudFrameCallbackAt, 51, kHudFrameName, 1);
}
GUEST_ROUTINE(0x4CD93, RegisterHudCallbacks, Cdecl);

void UnregisterHudCallbacks(X86Context& c) {
  // A callback is removed by its address alone, so these must be the same constants that
  // registered it.
  platform::kUnregisterFrameCallback(c, kHudStepCallbackAt);
  platform::kUnregisterFrameCallback(c, kHudFrameCallbackAt);
}
GUEST_ROUTINE(0x4CDBD, UnregisterHudCallbacks, Cdecl);

// The hit display's record may be missing (its allocation failed): then it has no step.
void HudStepCallback(X86Context& c) {
  kCallbacksHudListUpdate(c, CallbacksHudList());
  if (session::FrontEndActiveByte == 0 && !StatusFlag(c) && session::LoadingWord == 0) {
    // Read as signed, so a word such as 0xFFFF counts as -1 and is left alone, and 0 is not taken
    // down to wrap.
    const int16_t n = int16_t(memory::Load16(kHudMessageCountdown));
    if (n > 0) memory::Store16(kHudMessageCountdown, uint16_t(n - 1));
  }
  if (const uint32_t display = damage::kGetHitDisplayState(c); display != 0) damage::kHitDisplayStateUpdate(c, display);
  // This countdown also runs while the message countdown is halted; the test for 0 keeps the byte
  // from wrapping to 255.
  const uint8_t b = memory::Load8(kHudByteCountdown);
  if (b != 0) memory::Store8(kHudByteCountdown, uint8_t(b - 1));
}
GUEST_ROUTINE(kHudStepCallbackAt, HudStepCallback, Cdecl);

void HudFrameCallback(X86Context& c) {
  // Leaving here also skips CheckPadPrompt, so the hold byte keeps its value on such a frame.
  if (session::StartOfLevelCountdown != 0 || memory::Load32(kCallbacksGammaWord) != 0 || StatusFlag(c)) return;
  damage::kDrawStatusPanels(c);
  // Must be written before the status loop that uses it. Other modes write 0, so a mark from an
  // earlier frame does not linger.
  memory::Store8(kOtherMarkerPending, session::PlayerModeWord == 1 ? 1 : 0);
  const int32_t views = int32_t(memory::Load32(kCallbacksPlayerViews));
  for (int32_t v = 0; v < views; ++v) kCallbacksDrawPlayerStatus(c, v);
  kCallbacksDrawHudMessageBox(c);
  if (session::FrontEndActiveByte == 0 && !StatusFlag(c)) kCallbacksHudListDraw(c, CallbacksHudList());
  kCallbacksDrawSaveIndicator(c);
  if (session::LoadingWord == 0) CheckPadPrompt(c, views, 1);
}
GUEST_ROUTINE(kHudFrameCallbackAt, HudFrameCallback, Cdecl);

void CheckPadPrompt(X86Context& c, int32_t count, uint32_t second) {
  (void)second;
  // These two bytes leave a standing hold as it is, whereas the scene hold below clears it.
  if (memory::Load8(kCallbacksBlockByteA) != 0 || memory::Load8(kCallbacksBlockByteB) != 0) return;
  if (session::SceneHoldByte != 0) {
    session::HudHoldByte = 0;
    return;
  }
  const uint32_t mode = script::kGetMember52(c, session::ViewObject);
  // The front-end mode ends the check only if all four other tests are zero; mode 4 while in game,
  // for example, goes on to the search.
  if (session::PauseOverlayByte == 0 && session::HeroViewScreenByte == 0 && camera::kIsInGame(c) == 0 &&
      mainloop::kHeroSelectIsUnchosen(c) == 0 && mode == kFrontEndMode)
    return;
  if (mode == kScreenModeB || mode == kScreenModeA) return;
  const int32_t player = FindMissingPad(c, count);
  if (player < 0) {
    // No player found means that every controller is there or that the hold stopped the search.
    // This takes back the -1 stored when the prompt was raised.
    if (session::HudHoldByte != 0 && session::kIsPauseBlocked(c) != 0) session::PauseHoldOff = 0;
    return;
  }
  // For player 1 on port 2 with a mapping of 3, the number put into both keys is 4.
  const uint32_t port = uint32_t(platform::kGetPortMapping(c, camera::kGetPlayerPort(c, player)) + 1);
  session::FormatIntoGuest(kPadPromptTitleKey, kPadPromptKeySize, kPadPromptTitleFormat, {port});
  session::FormatIntoGuest(kPadPromptOptionKey, kPadPromptKeySize, kPadPromptOptionFormat, {port});
  // Stored ahead of the branches below, so the player is known even where a hold is set without a
  // prompt.
  MissingPadPlayer = player;
  // While pausing is blocked no prompt is made. The hold alone is set, except in game with the
  // session state byte nonzero, where it is cleared.
  if (session::kIsPauseBlocked(c) != 0) {
    session::HudHoldByte = (camera::kIsInGame(c) != 0 && mainloop::kGetSessionStateByte(c) != 0) ? 0 : 1;
    return;
  }
  // A prompt is already up. Once its id is no longer in the list the hold is dropped, and a later
  // check may raise a new one.
  if (session::HudHoldByte != 0) {
    if (script::kFindByKey(c, CallbacksHudList(), PadPromptId) == 0) session::HudHoldByte = 0;
    return;
  }
  const uint32_t prompt = script::kCreateHudElementC(c, kPadPromptTitleKey, kPadPromptOptionKey, kPadPromptStyle);
  // The hold byte is still 0 here, so a failed creation holds nothing and the next check can try
  // again.
  if (prompt == 0) return;
  components::CallObjectSlot<void(uint32_t, uint32_t, uint32_t)>(c, prompt, kPadPromptModalSlot, 1, 0);
  kCallbacksSetSelectionMode(c, prompt, camera::kGetPlayerPort(c, player));
  kCallbacksSetOptionButton(c, prompt, kPadPromptButton, 0);
  kCallbacksSetOptionTextKey(c, prompt, 0, 0);
  script::kSetEnabled(c, prompt, 1);
  kCallbacksSetOptionAction(c, prompt, kPadPromptAction, 0);
  // Called last, when option 0 already has its button, text key and action.
  components::CallObjectSlot<void(uint32_t, uint32_t)>(c, prompt, kPadPromptShowSlot, 1);
  session::PauseHoldOff = -1;
  // The id is kept, not the address, so later checks look the prompt up in the list and do not
  // read an element that may be gone.
  PadPromptId = int32_t(memory::Load32(prompt + kHudElementId));
  session::HudHoldByte = 1;
}
GUEST_ROUTINE(0x4AB19, CheckPadPrompt, Cdecl);

}  // namespace hud
