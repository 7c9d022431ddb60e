/*
 * Brings menu movies up and takes them down, with a separate level list for each of three uses:
 * opened, entered and shown. FrontEndInit makes the entered and shown lists once, while
 * FrontEndOpen makes its own on demand and FrontEndReturn frees it. FrontEndEnter is undone by
 * FrontEndClose, FrontEndShowScreen by FrontEndStartGame. Bringing a menu up saves GameMenuActive,
 * sets it to 1 and starts the list, and the matching routine puts the saved byte back. Screen
 * changes asked for meanwhile are only recorded in globals.
 */
#include "title/frontend/front_end_entry.h"

#include <cstdio>
#include <string>

#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"
#include "title/core/model_drawing.h"
#include "title/core/missing_items.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/level_list.h"
#include "title/frontend/swf_command_prefix.h"
#include "title/frontend/swf_texts.h"
#include "title/platform/save_device.h"
#include "title/script/entries.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/main/front_end_services.h"
#include "title/session/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// The self word of these calls is a level list object, one of the three list globals.
constexpr Entry<kSwfLevelListStartAllAt, Thiscall, void(uint32_t self, uint16_t frame, int32_t flag)> kEntryStartAll;
constexpr Entry<kSwfLevelListResetAllAt, Thiscall, void(uint32_t self)> kEntryResetAll;
constexpr Entry<kSwfLevelListReleaseDisplayAt, Thiscall, void(uint32_t self)> kEntryReleaseDisplay;
constexpr Entry<kSwfLevelListDeleteAllAt, Thiscall, void(uint32_t self)> kEntryDeleteAll;

// Tested for equality, so any other width, even a larger one, counts as not wide.
constexpr int32_t kDisplayWidthWide = 1280;
// Given as the screen to FrontEndStartGame, it takes the menu down but plays no close sound,
// requests no level, and leaves the restore and reset requests as they stand.
constexpr int32_t kStartGameQuietly = -2;

// The figures are dropped here; callers that keep one call kHeapFreeBytes themselves.
void EntryStatistics(X86Context& c) {
  core::kHeapFreeBytes(c);
  core::kHeapLargestFreeBlock(c);
}

// Does nothing on a display that is not wide, so FrontEndWideScreen must be set before the first
// call. Mode 1 is set when a menu comes up and mode 0 when it goes.
void EntrySetWideScale(X86Context& c, uint8_t mode) {
  if (FrontEndWideScreen != 0) script::kSetScreenScaleMode(c, mode);
}

void EntryPlaySoundNamed(X86Context& c, uint32_t name) {
  const uint32_t entry = core::FindExpectedDirectoryEntry(c, "front end", "sample", SoundPackDirectory, name, 1);
  // A sound the pack does not hold is not played.
  if (entry != 0) script::kPlaySound(c, memory::Load32(entry + 4), 0, 1.0f);
}

// Returns a list whose single word, the first level, is 0 and so empty. A failed allocation
// returns 0, which the callers store as "no list".
uint32_t EntryNewLevelList(X86Context& c) {
  const uint32_t list = core::kAllocWithTagA(c, 4);
  if (list != 0) memory::Store32(list, 0);
  return list;
}

// The two movies of a pair of pack and item names, twice. Loading a pack opens its movies; a
// movie the pack does not hold leaves the screen dark.
void EntryFindItems(X86Context& c, uint32_t names, uint32_t* first) {
  // Names lie in fixed 32-byte fields: pack at +0, item at +32, second pack at +64, second item at
  // +96. Only the first lookup's result is handed back.
  const uint32_t item = core::FindExpectedPackItem(c, "front end", "movie", names, names + kFrontEndPackNameSize);
  if (first != nullptr) *first = item;
  core::FindExpectedPackItem(c, "front end", "movie", names + 2 * kFrontEndPackNameSize,
                             names + 3 * kFrontEndPackNameSize);
}

// Rounds up to a multiple of four and leaves an aligned address alone: 0x1001 gives 0x1004, 0x1004
// stays 0x1004.
uint32_t EntryAlignUp4(uint32_t at) { return (at + 3) & ~3u; }

// A menu whose list holds no movie shows nothing, and nothing the player presses reaches it: the
// game would wait there for ever. The player is told what failed instead: the first movie of the
// pair of pack and item names the menu looked for (`found`: whether its pack held it).
void EntryStopWithoutMovies(uint32_t names, bool found) {
  const std::string pack = memory::ReadGuestCString(names, kFrontEndPackNameSize);
  const std::string movie = memory::ReadGuestCString(names + kFrontEndPackNameSize, kFrontEndPackNameSize);
  const std::string what = found ? "the movie " + movie + " of pack " + pack + " does not open"
                                 : "the pack " + pack + " holds no movie " + movie;
  log::Print(log::kError, "front end: the menu has no movie to show (%s), and nothing the player presses reaches it: "
             "the game cannot go on", what.c_str());
  runtime::StopUnseen(kFrontEndOpenAt, what);
}

// The loaded game record: its first byte, then the text entries, the view state, the player
// ports and the hero records, each section starting on a word.
void EntryRestoreLoadedGame(X86Context& c) {
  platform::kSetIdentityGamma(c, 8);
  audio::kStopAllSounds(c);
  script::kClearTextBuffer4K(c);
  const uint32_t record = platform::kLoadedSave;
  const int8_t first = int8_t(memory::Load8(record));
  // Each reader returns how many bytes it consumed, and that count places the next section. The
  // sections must therefore be read in this order, and none can be skipped without losing the
  // position of those after it.
  uint32_t at = EntryAlignUp4(record + 2);
  at = EntryAlignUp4(at + platform::kTextEntryListLoad(c, at));
  at = EntryAlignUp4(at + camera::kViewStateReadSaveRecord(c, core::CurrentViewObject, at));
  at = EntryAlignUp4(at + platform::kAssignPlayerPorts(c, at));
  platform::kHeroLoad(c, at);
  const std::string format = memory::ReadGuestCString(kFrontEndStartTextFormat, 32);
  // The byte was loaded as signed, so 0xFF is formatted as -1, not 255.
  char text[64];
  std::snprintf(text, sizeof text, format.c_str(), int(first));
  std::string start = text;
  if (first == 1) start += memory::ReadGuestCString(kFrontEndStartTextSuffix, 32);
  // At most 63 characters are kept, leaving room for the terminator in the 64-byte field.
  memory::WriteGuestCString(kGameStartText, start.substr(0, 63), 64);
  GameStartFlag = 1;
}

}  // namespace

void FrontEndInit(X86Context& c) {
  session::kComputeFreeMemoryKB(c, 1);  // statistics only: the plain figure
  EntryStatistics(c);
  // Must come before the scale call below, which tests this word.
  FrontEndWideScreen = core::kGetDisplayWidth(c) == kDisplayWidthWide ? 1 : 0;
  EntrySetWideScale(c, 1);
  // A list that exists is kept, so running this again does not leak or replace it; one whose
  // allocation failed is tried again.
  if (FrontEndScreenLevels == 0) FrontEndScreenLevels = EntryNewLevelList(c);
  if (FrontEndEnterLevels == 0) FrontEndEnterLevels = EntryNewLevelList(c);
  EntryFindItems(c, kFrontEndStartupItems, nullptr);
  FrontEndLevelList = 0;
  FrontEndMode = kFrontEndClosed;
  const uint32_t db = core::kTextDatabaseInstance(c);
  // Virtual call: the object's first word is its method table, and slot 19 lies at byte 76 (4 *
  // 19) in it. The object itself is passed as self.
  const uint32_t lookup = memory::Load32(memory::Load32(db) + 4 * kFrontEndTextSourceSlot);
  FrontEndTextSource = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, lookup, db, kFrontEndTextSourceKey());
  EntrySetWideScale(c, 0);
}
GUEST_ROUTINE(kFrontEndInitAt, FrontEndInit, guest::Cdecl);

// The kind becomes FrontEndMode, so it has to stay clear of 2, 3 and 255, which mean shown,
// entered and closed. Kind 0 also builds the loading display, which FrontEndReturn frees again
// when it finds mode 0.
void FrontEndOpen(X86Context& c, uint8_t kind) {
  const uint8_t wasBusy = mainloop::kGetSessionPresetByte(c);
  EntrySetWideScale(c, 1);
  EntryPlaySoundNamed(c, kFrontEndOpenSoundName);
  FrontEndLevelList = 0;
  // Each kind owns four 32-byte names, so a kind other than 0 starts 128 bytes further on.
  const uint32_t names = kFrontEndOpenItems + (kind == 0 ? 0 : 4 * kFrontEndPackNameSize);
  uint32_t item = 1;  // a list made before had its movie
  if (FrontEndOpenLevels == 0) {
    // The pack flag is held just around the lookups that may load packs, and is cleared on both
    // branches.
    core::kSetPackFlag(c);
    FrontEndOpenLevels = EntryNewLevelList(c);
    if (kind == 0) {
      FrontEndIdleFlag = 0;
      FrontEndLoadingDisplay = 0;
      EntryFindItems(c, names, &item);
      FrontEndOpenItem = item;
      mainloop::kScrollTextPanelBuild(c, kFrontEndLoadingDisplay, wasBusy);
      if (wasBusy != 0) mainloop::kGameResetSaveMarker(c);
    } else {
      EntryFindItems(c, names, &item);
    }
    core::kClearPackFlag(c);
  }
  // Saved before it is overwritten; in the other order the closing routine would put back 1
  // instead of the game's own value.
  FrontEndSavedByte = GameMenuActive;
  GameMenuActive = 1;
  state::OverlayState = 1;
  GameMenuPlayer = 0;
  // Only kind 0 with no session preset byte set leaves the port at -1; every other case is driven
  // by port 0.
  FrontEndActivePort = kind == 0 ? (wasBusy == 0 ? -1 : 0) : 0;
  FrontEndMode = kind;
  FrontEndLevelList = FrontEndOpenLevels;
  kEntryStartAll(c, FrontEndLevelList, 0, 0);
  FrontEndRequestedScreen = -1;
  FrontEndScreenRequestPending = 0;
  GameMenuResetWord = 0;
  GameTextIndexDisabled = 0;
  NoteMenuShown();  // the menu's movies are read: whether any gave the command prefix
  // Checked after the start, because that is what fills the list's first word. A zero word there
  // means no level came up.
  if (FrontEndLevelList != 0 && memory::Load32(FrontEndLevelList) == 0) EntryStopWithoutMovies(names, item != 0);
}
GUEST_ROUTINE(kFrontEndOpenAt, FrontEndOpen, guest::Cdecl);

// Does nothing until a movie has been loaded. The list was made by FrontEndInit and outlives
// FrontEndClose, so entering again starts the same list.
void FrontEndEnter(X86Context& c, int32_t port) {
  if (FrontEndLoaded == 0) return;
  camera::kStopAllRumble(c);
  FrontEndFreeBytesBefore = int32_t(core::kHeapFreeBytes(c));
  EntryStatistics(c);
  FrontEndWideScreen = core::kGetDisplayWidth(c) == kDisplayWidthWide ? 1 : 0;
  EntrySetWideScale(c, 1);  // kept until the front end closes
  FrontEndSavedByte = GameMenuActive;
  GameMenuActive = 1;
  GameMenuPlayer = 0;
  FrontEndActivePort = port;
  FrontEndMode = kFrontEndEntered;
  FrontEndLevelList = FrontEndEnterLevels;
  kEntryStartAll(c, FrontEndLevelList, 0, 0);
  FrontEndRequestedScreen = -1;
  FrontEndScreenRequestPending = 0;
  FrontEndFreeBytesAfter = int32_t(core::kHeapFreeBytes(c));
  EntryStatistics(c);
}
GUEST_ROUTINE(kFrontEndEnterAt, FrontEndEnter, guest::Cdecl);

void FrontEndShowScreen(X86Context& c, int32_t port, int32_t option) {
  if (FrontEndLoaded == 0) return;
  camera::kStopAllRumble(c);
  // Port -1 shows a screen under the state already in force: the saved byte, port and mode are
  // left alone, so the 1 set by an earlier menu is not saved over the game's own value.
  if (port != -1) {
    FrontEndSavedByte = GameMenuActive;
    GameMenuActive = 1;
    FrontEndActivePort = port;
    FrontEndMode = kFrontEndShown;
  }
  FrontEndRequestedScreen = -1;
  FrontEndScreenOption = option;
  GameMenuPlayer = 0;
  FrontEndScreenRequestPending = 0;
  FrontEndLoadGameRequested = 0;
  FrontEndFreeBytesBefore = int32_t(core::kHeapFreeBytes(c));
  EntrySetWideScale(c, 1);
  FrontEndLevelList = FrontEndScreenLevels;
  kEntryStartAll(c, FrontEndLevelList, 0, 0);
  EntryPlaySoundNamed(c, kFrontEndOpenSoundName);
  FrontEndFreeBytesAfter = int32_t(core::kHeapFreeBytes(c));
}
GUEST_ROUTINE(kFrontEndShowScreenAt, FrontEndShowScreen, guest::Cdecl);

// Takes down the shown screens and hands control back to the game, requesting the given level
// unless the start is quiet.
void FrontEndStartGame(X86Context& c, int32_t screen) {
  // A positive option is used up here: progress is saved, and a requested restore is dropped, so
  // the restore branch below is not taken for it.
  if (FrontEndScreenOption > 0) {
    FrontEndScreenOption = 0;
    platform::kSaveProgressAndNotify(c, FrontEndSaveSlot != -1 ? 1 : 0);
    FrontEndLoadGameRequested = 0;
  }
  FrontEndActivePort = -1;
  FrontEndScreenRequestPending = 1;
  FrontEndLevelList = 0;
  GameMenuActive = FrontEndSavedByte;
  FrontEndMode = kFrontEndClosed;
  GamePadMissing = 0;
  // The list object and its pointer survive, since FrontEndShowScreen starts the same list next
  // time.
  kEntryResetAll(c, FrontEndScreenLevels);
  kEntryReleaseDisplay(c, FrontEndScreenLevels);
  EntrySetWideScale(c, 0);
  core::kMemoryTrimAll(c);
  if (screen == kStartGameQuietly) return;
  EntryPlaySoundNamed(c, kFrontEndCloseSoundName);
  camera::kEndOverlayAndRequestLevel(c, screen);
  // A restore wins over a reset: with both requested only the restore runs, and the reset stays
  // pending for a later call.
  if (FrontEndLoadGameRequested != 0) {
    FrontEndLoadGameRequested = 0;
    EntryRestoreLoadedGame(c);
  } else if (FrontEndPendingReset != 0) {
    FrontEndPendingReset = 0;
    script::kResetPresentationState(c);
  }
}
GUEST_ROUTINE(kFrontEndStartGameAt, FrontEndStartGame, guest::Cdecl);

// Acts only while an opened list exists, so a second call in a row does nothing.
void FrontEndReturn(X86Context& c, int32_t screen) {
  if (FrontEndOpenLevels == 0) return;
  // Read once, before the teardown, so that the gamma call and the branch below agree on the kind
  // that was opened.
  const uint8_t mode = FrontEndMode;
  if (mode == 0) platform::kSetIdentityGamma(c, 4);
  // The levels go before the list object, whose one word is the way to reach them. Zeroing the
  // pointer makes the next FrontEndOpen look up its movies again.
  kEntryDeleteAll(c, FrontEndOpenLevels);
  core::kMemFreeUncounted(c, FrontEndOpenLevels);
  FrontEndOpenLevels = 0;
  FrontEndLevelList = 0;
  GameMenuActive = FrontEndSavedByte;
  EntryStatistics(c);
  if (mode == 0) {
    mainloop::kEndGameSession(c);
    mainloop::kFreeLines(c, kFrontEndLoadingDisplay);
  } else {
    EntryPlaySoundNamed(c, kFrontEndCloseSoundName);
    mainloop::kHeroSelectLeave(c);
  }
  EntrySetWideScale(c, 0);
  core::kMemoryTrimAll(c);
  FrontEndMode = kFrontEndClosed;
  camera::kEndOverlayAndRequestLevel(c, screen);
}
GUEST_ROUTINE(kFrontEndReturnAt, FrontEndReturn, guest::Cdecl);

// Undoes FrontEndEnter. The display is released but the list is kept, unlike in FrontEndReturn.
void FrontEndClose(X86Context& c) {
  if (FrontEndLoaded == 0) return;
  GameMenuActive = FrontEndSavedByte;
  FrontEndActivePort = -1;
  FrontEndRequestedScreen = -1;
  GameMenuPlayer = 0;
  FrontEndMode = kFrontEndClosed;
  FrontEndLevelList = 0;
  FrontEndScreenRequestPending = 0;
  kEntryReleaseDisplay(c, FrontEndEnterLevels);
  EntrySetWideScale(c, 0);
  core::kMemoryTrimAll(c);
  EntryStatistics(c);
}
GUEST_ROUTINE(kFrontEndCloseAt, FrontEndClose, guest::Cdecl);

// Only records the request. Screen -1 still raises the pending byte, which is how
// FrontEndCancelScreen uses it.
void RequestFrontEndScreen(int32_t screen) {
  FrontEndRequestedScreen = screen;
  FrontEndScreenRequestPending = 1;
}
GUEST_ROUTINE(kRequestFrontEndScreenAt, RequestFrontEndScreen, guest::Cdecl);

void FrontEndCancelScreen(X86Context& c) {
  GameMenuInputWord = 256;
  // The menus' choice becomes the slot in use, which FrontEndStartGame compares with -1 when it
  // saves.
  FrontEndSaveSlot = FrontEndSaveSlotChoice;
  if (FrontEndMode == 0) mainloop::kGameCancelStep(c);
  RequestFrontEndScreen(-1);
}
GUEST_ROUTINE(kFrontEndCancelScreenAt, FrontEndCancelScreen, guest::Cdecl);

// The two names are 32-byte fields in a row, so the second starts at +32.
void FrontEndUnloadFixedLevels(X86Context& c) {
  kUnloadLevelByName(c, FrontEndEnterLevels, kFrontEndFixedLevelNames);
  kUnloadLevelByName(c, FrontEndEnterLevels, kFrontEndFixedLevelNames + kFrontEndPackNameSize);
}
GUEST_ROUTINE(kFrontEndUnloadFixedLevelsAt, FrontEndUnloadFixedLevels, guest::Cdecl);

// The table holds 4-byte addresses of names, so index 1 reads the word at +4. The index is not
// checked here and must be 0 or 1. Storing it in the toggle sends the next load of that movie to
// the level just emptied.
void FrontEndUnloadLevelByIndex(X86Context& c, int32_t index) {
  kUnloadLevelByName(c, FrontEndEnterLevels, memory::Load32(kFrontEndLevelNames + 4 * uint32_t(index)));
  FrontEndLevelToggle = uint8_t(index);
}
GUEST_ROUTINE(kFrontEndUnloadLevelByIndexAt, FrontEndUnloadLevelByIndex, guest::Cdecl);

uint8_t HasFixedTextPrefix() {
  const std::string text = memory::ReadGuestCString(kGameNameText, 32);
  const std::string prefix = memory::ReadGuestCString(kFrontEndFixedTextPrefix, 32);
  // Case counts, and characters after the sixth do not. A text shorter than the six-character
  // prefix cannot match.
  return text.compare(0, 6, prefix, 0, 6) == 0 ? 1 : 0;  // strncmp over six characters
}
GUEST_ROUTINE(kHasFixedTextPrefixAt, HasFixedTextPrefix, guest::Cdecl);

}  // namespace frontend
