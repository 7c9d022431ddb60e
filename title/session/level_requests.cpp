// Level requests, the restart sequence, the level's pack groups and the players' entry
// variants.

#include "title/session/level_requests.h"

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/core/guest_text.h"
#include "title/core/pack_reader.h"
#include "title/libs/entries.h"
#include "title/session/session_state.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"

namespace session {
namespace {

using guest::Cdecl;

// The address has a name because it is needed twice: to bind the routine below and, inside it, to
// take itself off the frame callbacks.
constexpr guest::EntryAddress<0x45E98, guest::Cdecl, void()> kRestartLevelSequenceAt;
constexpr uint32_t kRequestsStartTextSize = 256;  // room for the start text, which holds two numbers
constexpr uint32_t kRequestsPackNameSize = 32;
constexpr int32_t kRequestsFadeStep = 4;
constexpr int32_t kRequestsFadedOut = 0x80;
constexpr int32_t kRequestsRestartGamma = 8;

// Only the low byte of the result is the answer, so 0x300 means no entry and 0x301 means one.
bool HasEntry(X86Context& c, uint32_t level, uint32_t column) {
  return (mainloop::kHasEntryByKeys(c, kLevelTableKey, level, column) & 0xFF) != 0;
}

// The list holds 32-bit guest addresses, so name 2 lies 8 bytes in. Callers stop at the first 0.
uint32_t GroupName(int32_t k) { return memory::Load32(kPackGroupNames + 4 * uint32_t(k)); }

// The level's pack-group text, 0 when the table has none.
uint32_t PackGroupText(X86Context& c) {
  if (!HasEntry(c, state::kCurrentLevelName, kLevelPackGroupColumn)) return 0;
  return mainloop::kFindByKeys(c, kLevelTableKey, state::kCurrentLevelName, kLevelPackGroupColumn);
}

// Returns 1 only after starting a change. A refusal leaves the requested name in place, so the
// next call tries it again.
uint8_t CheckRequest(X86Context& c) {
  const uint32_t requested = state::kRequestedLevelName, current = state::kCurrentLevelName;
  if (memory::Load8(requested) == 0) return 0;
  if (platform::kIsSaveBusy(c) != 0) return 0;
  if (!HasEntry(c, requested, kLevelStartColumn)) return 0;
  // The current level is compared here, not the requested one: while it has this name, no request
  // is taken.
  if (core::GuestStrcmp(current, kNeverRequestedLevel) == 0) return 0;
  if (core::GuestStrcmp(current, requested) == 0 && ReloadFlag == 0) return 0;
  guest::StackFrame frame(c);
  const uint32_t start = frame.Alloc(kRequestsStartTextSize), numbers = frame.Alloc(8);
  const uint32_t startText = mainloop::kFindByKeys(c, kLevelTableKey, requested, kLevelStartColumn);
  // At most 255 characters are read, which leaves a byte for the ending zero.
  memory::WriteGuestCString(start, memory::ReadGuestCString(startText, kRequestsStartTextSize - 1),
                            kRequestsStartTextSize);
  core::ScanGuest(start, kLevelStartFormat, {numbers, numbers + 4});
  const uint32_t entry = mainloop::kFindByKeys(c, kLevelTableKey, requested, kLevelEntryColumn);
  // The text columns are optional, and 0 tells the level change that there is none.
  const uint32_t textA =
      HasEntry(c, requested, kLevelTextAColumn) ? mainloop::kFindByKeys(c, kLevelTableKey, requested, kLevelTextAColumn) : 0;
  const uint32_t textB =
      HasEntry(c, requested, kLevelTextBColumn) ? mainloop::kFindByKeys(c, kLevelTableKey, requested, kLevelTextBColumn) : 0;
  // The name is copied out first because the store below empties the requested text; passing that
  // address on would hand over an empty name.
  const uint32_t name = frame.Alloc(state::kLevelNameBytes);
  memory::MoveInGuest(name, requested, state::kLevelNameBytes);
  // An empty name marks the request as taken, which the restart sequence waits for in state 2.
  memory::Store8(requested, 0);
  BeginLevelChange(c, memory::Load32(numbers), memory::Load32(numbers + 4), name, entry, textA, textB);
  return 1;
}

}  // namespace

uint32_t LoadFormattedPack(X86Context& c, uint32_t buffer, uint32_t size, uint32_t format,
                           std::initializer_list<uint32_t> words) {
  if (!FormatIntoGuest(buffer, size, format, words)) {
    log::Print(log::kError, "game: pack name \"%s...\" does not fit its %u bytes",
               memory::ReadGuestCString(buffer, size).c_str(), size);
    core::kLoadingDisplayTick(c, 1, buffer);  // the read-error screen, as for a missing pack
    return 0;
  }
  return core::kLoadPackByName(c, buffer);
}

uint8_t ProcessLevelRequest(X86Context& c) {
  const uint8_t started = CheckRequest(c);
  // Cleared after the check, which still has to read it, and also on a refusal, so setting the
  // flag counts for one call.
  ReloadFlag = 0;
  return started;
}
GUEST_ROUTINE(0x46DF1, ProcessLevelRequest, Cdecl);

void BeginLevelChange(X86Context& c, uint32_t first, uint32_t second, uint32_t name, uint32_t entry, uint32_t textA,
                      uint32_t textB) {
  mainloop::kHeroSelectSetup(c, first, second, name, entry, textA, textB);
  state::HeroSelectRequest = 1;
}
GUEST_ROUTINE(0x459AF, BeginLevelChange, Cdecl);

// Handles one state per call and returns, so it has to be called repeatedly, as a frame callback,
// to get through the sequence.
void RestartLevelSequence(X86Context& c) {
  switch (RestartState.Get()) {
    case 0:
      // The test is for equality, so the fade has to return exactly 0x80 for the sequence to move
      // on.
      if (script::kStepScreenFade(c, kRequestsFadeStep) == kRequestsFadedOut) RestartState = 1;
      break;
    case 1:
      // This asks for the level already running, so CheckRequest takes it only if ReloadFlag is
      // set when it runs.
      memory::WriteGuestCString(state::kRequestedLevelName,
                                memory::ReadGuestCString(state::kCurrentLevelName, state::kLevelNameBytes - 1),
                                state::kLevelNameBytes);
      platform::kSetIdentityGamma(c, kRequestsRestartGamma);
      FrontEndActiveByte = 1;
      RestartState = 2;
      break;
    case 2:
      if (memory::Load8(state::kRequestedLevelName) == 0) {
        FrontEndActiveByte = 0;
        // The state stays 2, so unregistering is what ends the sequence; a new run has to begin
        // from state 0.
        platform::kUnregisterFrameCallback(c, kRestartLevelSequenceAt);
      }
      break;
    default:
      break;
  }
}
GUEST_ROUTINE(kRestartLevelSequenceAt, RestartLevelSequence, Cdecl);

void LoadLevelPackGroups(X86Context& c) {
  if (!HasEntry(c, state::kCurrentLevelName, kLevelPackGroupColumn)) {
    core::kLoadPackByName(c, kDefaultLevelPack);
    return;
  }
  const uint32_t text = mainloop::kFindByKeys(c, kLevelTableKey, state::kCurrentLevelName, kLevelPackGroupColumn);
  guest::StackFrame frame(c);
  const uint32_t pack = frame.Alloc(kRequestsPackNameSize);
  // Packs load in the list's order, whatever the order in the text. A name counts wherever it
  // occurs, even inside a longer word.
  for (int32_t k = 0; GroupName(k) != 0; ++k) {
    if (crt::kStrstr(c, text, GroupName(k)) == 0) continue;
    LoadFormattedPack(c, pack, kRequestsPackNameSize, kPackGroupFormat, {GroupName(k)});
  }
}
GUEST_ROUTINE(0x461AB, LoadLevelPackGroups, Cdecl);

void SetPlayerEntryState(X86Context& c, int32_t player, uint32_t text) {
  const uint32_t byte = kPlayerEntryBytes + uint32_t(player);
  // Stored first, so each early return and a search without a match leave 8. A group at index 8
  // would look the same as none.
  memory::Store8(byte, kNoPackGroup);
  // Only a 0 address falls back to the level's text; an empty string is searched as it is and
  // matches no name.
  if (text == 0) text = PackGroupText(c);
  if (text == 0) return;
  for (int32_t k = 0; GroupName(k) != 0; ++k) {
    const uint32_t name = GroupName(k);
    // The name has to begin the text: "forest_b" matches "forest", "xforest" does not. The first
    // match in the list wins.
    if (core::GuestStrncmp(name, text, core::GuestStrlen(name)) == 0) {
      memory::Store8(byte, uint8_t(k));
      return;
    }
  }
}
GUEST_ROUTINE(0x46247, SetPlayerEntryState, Cdecl);

}  // namespace session
