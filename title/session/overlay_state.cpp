// The overlay and pause state: the query, raising and lowering the overlay, the pause test.

#include "title/session/overlay_state.h"

#include <string>

#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/camera/view_state.h"
#include "title/core/model_drawing.h"
#include "title/main/game_state.h"
#include "title/main/loading.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/session/entries.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using mainloop::TextLookupRecord;

constexpr Entry<0x140460, Cdecl, uint32_t(int32_t player)> kOverlayReturnsOne;
constexpr Entry<0x7ED93, Cdecl, uint32_t(int32_t player)> kOverlayGetPlayerPort;
constexpr Entry<0xE1B16, Cdecl, void(uint32_t handle, uint32_t message, uint32_t length)> kOverlayDoNothing;

constexpr uint32_t kLevelCountSlot = 19;  // of the text database: (table record) -> entries
constexpr uint32_t kLevelTextSlot = 23;   // (table record, index) -> the entry's text
constexpr uint32_t kRosterHeroOffset = 0x6C;
constexpr uint32_t kRosterSlotSize = 184;

// The cursor words the start-up mode resets (the core's progress clock keeps them).
constexpr uint32_t kCursorHoldByte = 0x314FD4;
constexpr uint32_t kCursorWord = 0x31502C;
constexpr uint32_t kCursorCount = 0x315028;
constexpr uint32_t kCursorPair = 0x315030;

// The view modes in which no pause opens, asked in this order.
constexpr uint32_t kNoPauseViewModes[] = {4, 6, 5};

uint32_t DatabaseSlot(uint32_t db, uint32_t slot) { return memory::Load32(memory::Load32(db) + 4 * slot); }

}  // namespace

// In the start-up mode the overlay word is the answer as it stands; otherwise any of the three
// holds gives exactly 1.
int32_t GetOverlayState() {
  if (StartupModeByte != 0) return SessionMode;
  return SessionMode != 0 || state::StreamingWaitCount != 0 || mainloop::LoadingOverlayByte != 0 ? 1 : 0;
}
GUEST_ROUTINE(kGetOverlayStateAt, GetOverlayState, Cdecl);

uint32_t BeginOverlay(uint8_t flag) {
  SessionMode = 1;
  OverlayByte = 1;
  PauseOverlayByte = 1;
  const uint8_t frontEnd = flag == 0 ? 1 : 0;
  FrontEndActiveByte = frontEnd;
  return frontEnd;
}
GUEST_ROUTINE(0x4552A, BeginOverlay, Cdecl);

// The level's name goes into the nine-byte request; a table text that would not fit is refused
// rather than run past the request into the current level's name.
void EndOverlayAndRequestLevel(X86Context& c, int32_t index) {
  if (camera::ScriptedCameraCaption != 0) return;
  PauseOverlayByte = 0;
  SessionMode = 0;
  OverlayByte = 0;
  if (index < 0) return;
  guest::StackFrame frame(c);
  const uint32_t record = frame.New<TextLookupRecord>().address;
  script::kKeyedLookupSingletonLookup(c, record, kLevelListKey);
  const uint32_t db = core::kTextDatabaseInstance(c);
  const int32_t count =
      guest::CallAt<Thiscall, int32_t(uint32_t, uint32_t)>(c, DatabaseSlot(db, kLevelCountSlot), db, record);
  if (index >= count) return;
  const uint32_t text = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(
      c, DatabaseSlot(db, kLevelTextSlot), db, record, index);
  const std::string name = memory::ReadGuestCString(text, state::kLevelNameBytes);
  if (name.size() >= state::kLevelNameBytes) {
    log::Print(log::kError, "game: level %d's name is longer than %u characters; no level is requested", index,
               state::kLevelNameBytes - 1);
    return;
  }
  memory::WriteGuestCString(state::kRequestedLevelName, name, state::kLevelNameBytes);
}
GUEST_ROUTINE(0x45550, EndOverlayAndRequestLevel, Cdecl);

void ShowOverlayForFirstPadPlayer(X86Context& c, uint32_t option) {
  for (int32_t i = 0; i < state::PlayerCount; ++i) {
    if (kOverlayReturnsOne(c, i) == 0) continue;
    if (StartupModeByte != 0) continue;
    if (memory::Load32(state::kPlayerSlots + kRosterSlotSize * uint32_t(i) + kRosterHeroOffset) == 0) continue;
    if (platform::kIsPlayerSlotAiDriven(c, i) != 0) continue;
    SessionMode = 1;
    OverlayByte = 1;
    kFrontEndShowScreen(c, kOverlayGetPlayerPort(c, i), option);
    PauseOverlayByte = 1;
    return;
  }
}
GUEST_ROUTINE(0x45576, ShowOverlayForFirstPadPlayer, Cdecl);

uint32_t IsPauseBlocked(X86Context& c) {
  if (PauseOverlayByte != 0) return 1;
  if (HeroViewScreenByte != 0) return 1;
  if (camera::kIsInGame(c) != 0) return 1;
  if (mainloop::kHeroSelectIsUnchosen(c) != 0) return 1;
  for (uint32_t mode : kNoPauseViewModes)
    if (script::kGetMember52(c, core::CurrentViewObject) == mode) return 1;
  return 0;
}
GUEST_ROUTINE(0x4547A, IsPauseBlocked, Cdecl);

uint32_t ClearModeStateIfFlagged(X86Context& c) {
  if (StartupModeByte == 0) return 0;
  SendSessionMessage(c, 0, 0, 0);
  if (memory::Load8(kCursorHoldByte) == 0) {
    memory::Store32(kCursorWord, 0xFFFFFFFFu);
    memory::Store32(kCursorCount, 0);
    memory::FillGuest(kCursorPair, 0, 8);
    core::kSetProgressState(c, -1, 0);
  }
  return 0;
}
GUEST_ROUTINE(0x46591, ClearModeStateIfFlagged, Cdecl);

// The message goes to the title's empty routine; only its shape is kept.
void SendSessionMessage(X86Context& c, uint8_t a, uint8_t b, uint8_t c3) {
  if (StartupModeByte == 0) return;
  guest::StackFrame frame(c);
  const uint32_t message = frame.Alloc(4);
  memory::Store8(message, 2);
  memory::Store8(message + 1, a);
  memory::Store8(message + 2, b);
  memory::Store8(message + 3, c3);
  kOverlayDoNothing(c, memory::Load32(kSessionMessageHandle), message, 4);
}
GUEST_ROUTINE(0x4B15C, SendSessionMessage, Cdecl);

}  // namespace session
