#pragma once
// The front end's own words: the active level list, the mode and the screen-request state that
// the entry points keep and the update step, the timelines and the interpreter read, and the
// game-state words the entry points save, set and restore.

#include <cstdint>

#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/session/option_settings.h"
#include "title/state/frame.h"

namespace frontend {

// The active level list (a one-word list object holding the first level), or null.
GUEST_GLOBAL(uint32_t, FrontEndLevelList, 0x46A390);
// Set while a requested screen waits for the next update; timelines show nothing meanwhile.
GUEST_UNLOCATED_GLOBAL(uint8_t, FrontEndScreenRequestPending, 30, 0x10000, 0);
// Set once a movie has been loaded; the entry points that show movies wait for it.
GUEST_UNLOCATED_GLOBAL(uint8_t, FrontEndLoaded, 30, 0x10001, 0);
// Which of the two hero-movie levels the next load of that movie goes to (0 or 1).
GUEST_UNLOCATED_GLOBAL(uint8_t, FrontEndLevelToggle, 30, 0x10002, 0);
// Cleared when a list's movies are started.
GUEST_UNLOCATED_GLOBAL(uint8_t, FrontEndIdleFlag, 30, 0x10003, 0);
// The three level lists (one-word list objects): shown screens, the entered menu, the opened
// front end.
GUEST_UNLOCATED_GLOBAL(uint32_t, FrontEndScreenLevels, 30, 0x10004, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, FrontEndEnterLevels, 30, 0x10008, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, FrontEndOpenLevels, 30, 0x1000C, 0);
// The title's render device, kept for drawing.
GUEST_UNLOCATED_GLOBAL(uint32_t, FrontEndRenderDevice, 30, 0x10010, 0);

// The front end's state: closed, opened (kind 0 or 1), showing a screen, entered.
inline constexpr uint8_t kFrontEndClosed = 255;
inline constexpr uint8_t kFrontEndShown = 2;
inline constexpr uint8_t kFrontEndEntered = 3;
GUEST_UNLOCATED_GLOBAL(uint8_t, FrontEndMode, 30, 0x10014, kFrontEndClosed);
// The controller port that drives the front end (-1: none yet).
GUEST_GLOBAL(int32_t, FrontEndActivePort, 0x1E8FE0);
// The screen of the pending request (-1: none).
GUEST_UNLOCATED_GLOBAL(int32_t, FrontEndRequestedScreen, 30, 0x10018, -1);
// The option word a shown screen was given.
GUEST_GLOBAL(int32_t, FrontEndScreenOption, 0x46A3A8);
// The game's menu byte as it was when a front end came up, put back when it goes.
using session::FrontEndSavedByte;
using state::FrontEndWideScreen;
// Set while the loading display runs under the opened front end; the update and draw steps
// then drive it.
GUEST_UNLOCATED_GLOBAL(uint8_t, FrontEndLoadingDisplay, 30, 0x1001C, 0);
// When set, leaving for play resets the presentation state.
GUEST_UNLOCATED_GLOBAL(uint8_t, FrontEndPendingReset, 30, 0x1001D, 0);
// Set by a menu: leaving for play restores the game from the loaded record.
GUEST_UNLOCATED_GLOBAL(uint8_t, FrontEndLoadGameRequested, 30, 0x1001E, 0);
// Free heap bytes before and after a screen was started (statistics).
GUEST_UNLOCATED_GLOBAL(int32_t, FrontEndFreeBytesBefore, 30, 0x10020, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, FrontEndFreeBytesAfter, 30, 0x10024, 0);
// What the text database answered at start-up.
GUEST_UNLOCATED_GLOBAL(uint32_t, FrontEndTextSource, 30, 0x10028, 0);
// The save notice: waiting for the save worker, done, and the error it reported.
GUEST_UNLOCATED_GLOBAL(uint8_t, FrontEndSaveNoticePending, 30, 0x1002C, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, FrontEndSaveNoticeDone, 30, 0x1002D, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, FrontEndSaveNoticeResult, 30, 0x10030, 0);
// The save slot in use and the one the menus chose (-1: none).
GUEST_UNLOCATED_GLOBAL(int32_t, FrontEndSaveSlot, 30, 0x10034, -1);
GUEST_UNLOCATED_GLOBAL(int32_t, FrontEndSaveSlotChoice, 30, 0x10038, -1);
// The first pack item of the open screen, kept.
GUEST_UNLOCATED_GLOBAL(uint32_t, FrontEndOpenItem, 30, 0x1003C, 0);

// The key condition of this update step and the pad sequences' progress (one byte per port).
// The step's clock is the timelines' (SwfCurrentTime).
GUEST_UNLOCATED_GLOBAL(int32_t, FrontEndKeyCondition, 30, 0x12004, 0);
GUEST_UNLOCATED_DATA(kFrontEndComboState, 30, 0x12008, 4);
// The trigger bit as last seen, for the lower-case and the upper-case keys.
GUEST_UNLOCATED_DATA(kFrontEndTriggerLatch, 30, 0x26000, 2);

// Game-state words the front end saves, sets and restores: the menu byte, the player whose
// input a single player's menu reads, two words a front end clears when it opens, the menu
// input word, and the text and flag a restored game starts from.
GUEST_UNLOCATED_GLOBAL(uint8_t, GameMenuActive, 10, 0xF8800, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, GameMenuPlayer, 10, 0xF8804, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, GameMenuResetWord, 10, 0xF8808, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, GameTextIndexDisabled, 10, 0xF880C, 0);
GUEST_UNLOCATED_GLOBAL(uint16_t, GameMenuInputWord, 10, 0xF8810, 0);
GUEST_UNLOCATED_DATA(kGameStartText, 10, 0xF8820, 64);
GUEST_UNLOCATED_GLOBAL(uint8_t, GameStartFlag, 10, 0xF8860, 0);
// The set-up option the player-count menu chooses, the flag a restoring save operation sets,
// and a name text of the game-state layer that the menus test for a fixed prefix.
GUEST_UNLOCATED_GLOBAL(int32_t, GameSetupOption, 10, 0xF8864, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, GameRestoreFlag, 10, 0xF8868, 0);
GUEST_UNLOCATED_DATA(kGameNameText, 10, 0xF8880, 32);
// The sound pack's directory, where the front end finds its open and close sounds.
GUEST_UNLOCATED_GLOBAL(uint32_t, SoundPackDirectory, 13, 0xF8800, 0);
// Set by the game's controller check while a player's controller is missing.
GUEST_UNLOCATED_GLOBAL(uint8_t, GamePadMissing, 16, 0xF8800, 0);

// Stand-ins for the image's texts and values of the entry points: the pack and item names that
// bring the front end's movies in (a pack and an item, twice: at start-up; when opened as kind
// 0; when opened otherwise), the open and close sounds, the text database's lookup at
// start-up (its slot and key), the start text a restored game gets (format and the suffix of
// its first byte 1), and the two levels unloaded together.
inline constexpr uint32_t kFrontEndPackNameSize = 32;
GUEST_STAND_IN_TEXTS(kFrontEndStartupItems, 30, 0x10100, 32, "frontend", "menu_enter.swf", "frontend",
                     "menu_screen.swf");
GUEST_ELEMENT_RULE(kFrontEndStartupItems, 0, guest::LengthWithin(0, 15, "a pack's name fits the 16-byte name of its entry in the pack table"));
GUEST_ELEMENT_RULE(kFrontEndStartupItems, 2, guest::LengthWithin(0, 15, "a pack's name fits the 16-byte name of its entry in the pack table"));
// Found in the image: what FrontEndInit hands FindPackItem.
GUEST_LOCATE(kFrontEndStartupItems, 0, guest::CallArgument(0x148B31, 0x53968, 1, 0).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kFrontEndStartupItems, 1, guest::CallArgument(0x148B31, 0x53968, 1, 1).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kFrontEndStartupItems, 2, guest::CallArgument(0x148B31, 0x53968, 2, 0).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kFrontEndStartupItems, 3, guest::CallArgument(0x148B31, 0x53968, 2, 1).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXTS(kFrontEndOpenItems, 30, 0x10180, 32, "frontend_open", "menu_open_a.swf", "frontend_open",
                     "menu_hero.swf", "frontend_open", "menu_open_b.swf", "frontend_open", "menu_hero.swf");
GUEST_ELEMENT_RULE(kFrontEndOpenItems, 0, guest::LengthWithin(0, 15, "a pack's name fits the 16-byte name of its entry in the pack table"));
GUEST_ELEMENT_RULE(kFrontEndOpenItems, 2, guest::LengthWithin(0, 15, "a pack's name fits the 16-byte name of its entry in the pack table"));
GUEST_ELEMENT_RULE(kFrontEndOpenItems, 4, guest::LengthWithin(0, 15, "a pack's name fits the 16-byte name of its entry in the pack table"));
GUEST_ELEMENT_RULE(kFrontEndOpenItems, 6, guest::LengthWithin(0, 15, "a pack's name fits the 16-byte name of its entry in the pack table"));
// Found in the image: what FrontEndOpen hands FindPackItem, the first pair beside its start of the
// loading display (the steps of kind 0), the other apart from it: a compiler lays out the two
// branches in either order.
inline constexpr uint32_t kFrontEndLoadingDisplayStartAt = 0x21DBC;
GUEST_LOCATE(kFrontEndOpenItems, 0, guest::CallArgument(0x148C2C, 0x53968, 1, 0).InTheOrderTheyRun().Beside(kFrontEndLoadingDisplayStartAt).Of(4));
GUEST_LOCATE(kFrontEndOpenItems, 1, guest::CallArgument(0x148C2C, 0x53968, 1, 1).InTheOrderTheyRun().Beside(kFrontEndLoadingDisplayStartAt).Of(4));
GUEST_LOCATE(kFrontEndOpenItems, 2, guest::CallArgument(0x148C2C, 0x53968, 2, 0).InTheOrderTheyRun().Beside(kFrontEndLoadingDisplayStartAt).Of(4));
GUEST_LOCATE(kFrontEndOpenItems, 3, guest::CallArgument(0x148C2C, 0x53968, 2, 1).InTheOrderTheyRun().Beside(kFrontEndLoadingDisplayStartAt).Of(4));
GUEST_LOCATE(kFrontEndOpenItems, 4, guest::CallArgument(0x148C2C, 0x53968, 1, 0).InTheOrderTheyRun().Apart(kFrontEndLoadingDisplayStartAt).Of(4));
GUEST_LOCATE(kFrontEndOpenItems, 5, guest::CallArgument(0x148C2C, 0x53968, 1, 1).InTheOrderTheyRun().Apart(kFrontEndLoadingDisplayStartAt).Of(4));
GUEST_LOCATE(kFrontEndOpenItems, 6, guest::CallArgument(0x148C2C, 0x53968, 2, 0).InTheOrderTheyRun().Apart(kFrontEndLoadingDisplayStartAt).Of(4));
GUEST_LOCATE(kFrontEndOpenItems, 7, guest::CallArgument(0x148C2C, 0x53968, 2, 1).InTheOrderTheyRun().Apart(kFrontEndLoadingDisplayStartAt).Of(4));
GUEST_STAND_IN_TEXT(kFrontEndOpenSoundName, 30, 0x10280, "menu_open");
// Found in the image: what FrontEndOpen hands FindPackDirectoryEntry.
GUEST_LOCATE(kFrontEndOpenSoundName, 0, guest::CallArgument(0x148C2C, 0x532E7, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kFrontEndCloseSoundName, 30, 0x102A0, "menu_close");
// Found in the image: what FrontEndStartGame hands FindPackDirectoryEntry.
GUEST_LOCATE(kFrontEndCloseSoundName, 0, guest::CallArgument(0x148EEC, 0x532E7, 1, 1).Of(1));
inline constexpr uint32_t kFrontEndTextSourceSlot = 19;
GUEST_STAND_IN_VALUE(uint32_t, kFrontEndTextSourceKey, 30, 0x102C0, 0);
// Found in the image: what FrontEndInit hands the text database's slot 19, as the code writes it
// into its instructions (a number, or the address of a lookup record of the image).
GUEST_LOCATE(kFrontEndTextSourceKey, 0, guest::CallArgumentNumber(0x148B31, 0, 1, 0).ThroughSlot(kFrontEndTextSourceSlot).Of(1));
GUEST_STAND_IN_TEXT(kFrontEndStartTextFormat, 30, 0x102E0, "%d");
// Found in the image: what FrontEndStartGame hands sprintf.
GUEST_LOCATE(kFrontEndStartTextFormat, 0, guest::CallArgument(0x148EEC, 0x1620E6, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kFrontEndStartTextSuffix, 30, 0x10300, "_1");
// Found in the image: the address FrontEndStartGame pushes besides the close sound's name and the
// start text's format: the suffix it appends.
GUEST_LOCATE(kFrontEndStartTextSuffix, 0,
             guest::PushedAddress(0x148EEC, 1)
                 .OtherThan(guest::AddressOf(kFrontEndCloseSoundName))
                 .OtherThan(guest::AddressOf(kFrontEndStartTextFormat))
                 .Of(1));
GUEST_STAND_IN_TEXTS(kFrontEndFixedLevelNames, 30, 0x10320, 32, "_level5", "_level6");
// Found in the image: the names FrontEndUnloadFixedLevels hands UnloadLevelByName (whose entry is not
// known: a call of the title's code), in the order it unloads them.
GUEST_LOCATE(kFrontEndFixedLevelNames, 0,
             guest::CallArgument(0x149695, guest::kAnyTitleRoutine, 1, guest::kTheDataArgument).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kFrontEndFixedLevelNames, 1,
             guest::CallArgument(0x149695, guest::kAnyTitleRoutine, 2, guest::kTheDataArgument).InTheOrderTheyRun().Of(2));
// Stand-in for the image's six-character prefix that the menus look for in the game's name text.
GUEST_STAND_IN_TEXT(kFrontEndFixedTextPrefix, 30, 0x10360, "DEMO__");
// Stand-in for the image's name of the media the opened front end's pad sequence asks for.
GUEST_STAND_IN_TEXT(kFrontEndMediaName, 30, 0x12100, "credits");

// The controller record as the front end reads it: whether a pad is there, the held buttons
// (the modifiers), the buttons pressed this frame, the directions, and the second byte of the
// held buttons, whose bit 0x10 drives the trigger keys.
struct FrontEndPad {
  uint32_t word0;      // +0   not read
  int32_t connected;   // +4
  int32_t activity;    // +8
  uint32_t held;       // +12  flags word: 0x8000 and 0x0400 are the modifiers
  uint32_t pressed;    // +16  button word
  uint32_t direction;  // +20
};
static_assert(sizeof(FrontEndPad) == 24);
inline constexpr uint32_t kFrontEndPadRecordSize = 56;
inline constexpr uint32_t kFrontEndPadTriggerByte = 13;

}  // namespace frontend
