/*
 * Carries out the commands that a movie issues by name. The name is looked up in a table of 34
 * fixed-width entries, its position becomes a number from 1 to 34, and one switch acts on that
 * number. Text arguments are split into integers or names in scratch memory on the guest stack.
 * Results go back to the movie as variables, field texts and labels, or into globals that the
 * front end's callbacks and later commands read. The helpers ahead of the switch do the longer
 * jobs: the scroll arrows, the variant check and the hero upgrade.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/runtime/memory.h"
#include "title/core/missing_items.h"
#include "title/core/game_object.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/front_end_commands.h"
#include "title/frontend/menu_commands.h"
#include "title/frontend/swf_interpreter.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_texts.h"
#include "title/hero/player_slots.h"
#include "title/hero/player_stats.h"
#include "title/main/hero_table.h"
#include "title/script/keyed_lookup.h"
#include "title/state/hero_table.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/main/front_end_services.h"
#include "title/main/game_session.h"
#include "title/hero/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<kSwfEditTextIsScrollableAt, Thiscall, uint8_t(uint32_t self)> kActionIsScrollable;
constexpr Entry<kSwfEditTextScrollUpAt, Thiscall, uint8_t(uint32_t self)> kActionScrollUp;
constexpr Entry<kSwfEditTextScrollDownAt, Thiscall, uint8_t(uint32_t self)> kActionScrollDown;
constexpr Entry<kParseNameListAt, Cdecl, void(uint32_t slots, int32_t count, uint32_t text)> kActionParseNameList;
constexpr Entry<kPlayVideoAt, Cdecl, void(uint32_t name)> kActionPlayVideo;
constexpr Entry<kHeroSetVariantAt, Cdecl, void(int32_t hero, int32_t variant)> kActionSetVariant;

// Serves both as the stride of the text table, where text 3 starts 96 bytes in, and as the size of
// the small text buffers.
constexpr uint32_t kActionTextBytes = 32;
// Parsed names lie 32 bytes apart: the second is at names + 32 and the third at names + 64.
constexpr uint32_t kActionNameSlot = 32;
// Counted in 16-bit units, so each buffer takes 512 bytes.
constexpr uint32_t kActionWideUnits = 256;
constexpr int32_t kActionStorageRequest = 9;

uint32_t ActionText(GameActionText t) { return kGameActionTexts + kActionTextBytes * uint32_t(t); }

// The format text is read from guest memory at each call; snprintf cuts the result to 31
// characters and terminates it.
std::string ActionCount(int32_t n) {
  char text[kActionTextBytes];
  std::snprintf(text, sizeof text, memory::ReadGuestCString(kSwfCountFormat, kActionTextBytes).c_str(), n);
  return text;
}

// The hero whose variant the menus may not change while the game's number text reads the
// blocked number.
bool ActionVariantBlocked(int32_t hero) {
  // The two texts are compared as numbers, so "07" equals "7" and a text without digits counts as
  // 0. For other heroes neither text is read.
  return hero == kActionBlockedHero &&
         std::atoi(memory::ReadGuestCString(kGameNumberText, 16).c_str()) ==
             std::atoi(memory::ReadGuestCString(ActionText(kActionBlockedNumberText), 16).c_str());
}

// A movie names its videos by file name; a name that could climb out of the media folder (a
// drive, a folder separator or a parent reference) is not played.
bool ActionPlainFileName(uint32_t name) {
  // An empty name is refused as well. Two dots in a row are refused wherever they stand, so "a..b"
  // fails although it has no separator, while a name with single dots passes.
  const std::string text = memory::ReadGuestCString(name, 256);
  if (text.empty() || text.find("..") != std::string::npos) return false;
  return text.find_first_of("\\/:") == std::string::npos;
}

// The field's arrows: the first shows while it can scroll, both hide otherwise.
void ActionArrows(X86Context& c, uint32_t timeline, uint32_t field) {
  // A timeline need not have both arrows: a child that is not found comes back as 0 and is
  // skipped. While the field can scroll, the down arrow's label is left as it is.
  const uint32_t up = kFindChild(c, timeline, ActionText(kActionUpArrow), 0);
  const uint32_t down = kFindChild(c, timeline, ActionText(kActionDownArrow), 0);
  if (kActionIsScrollable(c, field) != 0) {
    if (up != 0) kGotoLabel(c, up, ActionText(kActionShownLabel), 0);
  } else {
    if (up != 0) kGotoLabel(c, up, ActionText(kActionHiddenLabel), 0);
    if (down != 0) kGotoLabel(c, down, ActionText(kActionHiddenLabel), 0);
  }
}

// The upgrade view's player: the menu player, and the hero its slot holds (-1 for none).
int32_t ActionMenuPlayer() { return GameMenuPlayer & 1; }
// Masking with 1 keeps the player and the port at 0 or 1, whatever the globals hold: a menu player
// of -1 becomes 1. The hero index is checked against the table because callers use the result to
// index hero records.
int32_t ActionMenuHero(X86Context& c) {
  const int32_t port = camera::kGetPlayerPort(c, ActionMenuPlayer()) & 1;
  const int32_t hero = memory::Ref<hero::PlayerSlot>(hero::PlayerSlotAddress(port)).heroIndex;
  return hero >= 0 && uint32_t(hero) < state::kHeroCount ? hero : -1;
}
// When no text was built the variable keeps its earlier value instead of being set to nothing.
void ActionStatText(X86Context& c, uint32_t timeline, GameActionText variable, uint32_t text) {
  if (text != 0) kSetVariable(c, timeline, ActionText(variable), text, 0);
}

// An upgrade: the sub-record byte that (hero, sub-record, step, kind or level) names gets the
// value; the menu player's powers are counted and, when it has any, its stats computed again;
// the hero's stats follow its level again, and the stat texts of the next two levels are built.
// Numbers outside the hero table change nothing.
void ActionUpgrade(X86Context& c, uint32_t timeline, uint32_t values) {
  // Copies the five numbers out in the order hero, sub-record, pair, place in the pair, value. For
  // 2,0,1,1,5 the byte pairs[1][1] in sub-record 0 of hero 2 becomes 5.
  int32_t n[5];
  for (uint32_t i = 0; i < 5; ++i) n[i] = int32_t(memory::Load32(values + 4 * i));
  // The four indices are checked for negative values first, since the casts to unsigned would
  // otherwise hide them. All four must pass before the record is touched.
  const bool named = n[0] >= 0 && uint32_t(n[0]) < state::kHeroCount && n[1] >= 0 &&
                     uint32_t(n[1]) < state::kHeroSubRecordCount && n[2] >= 0 &&
                     uint32_t(n[2]) < state::kHeroPairCount && (n[3] == 0 || n[3] == 1);
  if (!named) return;
  state::HeroRecord& record = MenuHero(n[0]);
  // The value is cut to its low byte, so 300 is stored as 44. The store comes first because the
  // counts, stats and texts below are worked out from here on.
  record.subRecords[n[1]].pairs[n[2]][n[3]] = uint8_t(n[4]);
  const int32_t player = ActionMenuPlayer();
  const int32_t equipped = script::kCountEquippedPowers(c, player);
  const int32_t inSlot = mainloop::kCountPlayerSlotPowers(c, hero::PlayerSlotAddress(player));
  // Both counts must be above zero; a player with no equipped powers, or none in the slot, keeps
  // its stats as they are.
  if (equipped > 0 && inSlot > 0) hero::kRecomputePlayerStats(c, player);
  mainloop::kHeroSetLevel(c, n[0], record.level);
  ActionStatText(c, timeline, kActionNextStatVariable, mainloop::kHeroStatTextNext(c, n[0], n[1]));
  ActionStatText(c, timeline, kActionAfterNextStatVariable, mainloop::kHeroStatTextAfterNext(c, n[0], n[1]));
}

}  // namespace

// Matches the name, then runs one case. The argument may be 0 for a command sent without text, so
// several cases test it before use; number is the command's plain integer.
void RunGameActionCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number) {
  int command = -1;
  // The loop ends at the first match because command turns positive, so the earlier of two equal
  // names wins. Names lie 24 bytes apart, and index 0 gives command 1. A new command needs both a
  // table entry and a higher limit here.
  for (int i = 0; i < 34 && command < 0; ++i) {
    if (SwfCompare(name, kGameActionCommandNames + 24 * uint32_t(i)) == 0) command = i + 1;
  }
  // An unknown name is noted and then falls through to the default case with -1, so nothing else
  // happens.
  if (command < 0) NoteUnansweredCommand(name, CommandRoute::kGameAction);
  guest::StackFrame frame(c);
  // Room for five 32-bit integers, the most a command parses (12 does); 13 and 14 use the same 20
  // bytes as a text buffer. The four name slots below cover 30, which asks for four names.
  const uint32_t values = frame.Alloc(20);
  const uint32_t names = frame.Alloc(4 * kActionNameSlot);
  switch (command) {
    case 1:
      GameMenuFlagByte = 1;
      break;
    case 2: {
      // The entry's second word is what gets played; a missing argument or entry leaves the
      // command without effect.
      const uint32_t entry =
          argument != 0 ? core::FindExpectedDirectoryEntry(c, "front end", "sample", SoundPackDirectory, argument, 1) : 0;
      if (entry != 0) script::kPlaySound(c, memory::Load32(entry + 4), 0, 1.0f);
      break;
    }
    case 3:
      if (argument != 0 && ActionPlainFileName(argument)) kActionPlayVideo(c, argument);
      break;
    case 4:
      if (argument != 0) mainloop::kGameSetStartRequest(c, argument, number);
      break;
    case 5: {
      // The step is taken before the record name and the counters are read, so the movie is shown
      // the state after it.
      mainloop::kGameStepBackRecord(c);
      const std::string text = memory::ReadGuestCString(ActionText(kActionRecordPrefix), kActionTextBytes) +
                               memory::ReadGuestCString(kGameCurrentRecordName, kActionTextBytes);
      // Holds the prefix and the record name, each read with a limit of 32 bytes, and is then
      // reused for the two counts.
      const uint32_t buffer = frame.Alloc(2 * kActionTextBytes);
      memory::WriteGuestCString(buffer, text, 2 * kActionTextBytes);
      kSetVariable(c, timeline, ActionText(kActionRecordVariable), buffer, 1);
      for (uint32_t i = 0; i < 2; ++i) {
        memory::WriteGuestCString(buffer, ActionCount(int32_t(memory::Load32(kGameCounters + 4 * i))), kActionTextBytes);
        kSetVariable(c, timeline, ActionText(i == 0 ? kActionCountVariable1 : kActionCountVariable2), buffer, 0);
      }
      break;
    }
    case 7: {
      // Word A wins when it is non-zero: with A at 0 and B at 5 the launch gets 5. Both are
      // cleared before the launch, so neither is left for a later one.
      const uint32_t word = FrontEndLaunchWordA != 0 ? FrontEndLaunchWordA.Get() : FrontEndLaunchWordB.Get();
      FrontEndLaunchWordA = 0;
      FrontEndLaunchWordB = 0;
      platform::kLaunchTitle(c, word, number);
      break;
    }
    case 8:
      GameMenuFlagByte = 0;
      break;
    case 9:
      mainloop::kRestoreSessionSettings(c);
      break;
    case 10:
      // -1 means that no pad drives the front end; in mode 0 the update then waits for a pad to
      // join.
      FrontEndActivePort = -1;
      break;
    case 11:
      // 22 and 33 make the same request for screen -1, so this flag is what tells a load apart
      // from them.
      FrontEndLoadGameRequested = 1;
      mainloop::kRequestFrontEndScreen(c, -1);
      break;
    case 15:
      for (int32_t hero = 0; hero < 7; ++hero) {
        const state::HeroRecord& r = MenuHero(hero);
        // A byteC of 255 means no value of its own, and the low four bits of byteB are used
        // instead: byteB 0x23 gives 3. With byteC at 2 the result is 2 whatever byteB holds.
        const int32_t variant = r.byteC == 255 ? (r.byteB & 0x0F) : r.byteC;
        char variable[kActionTextBytes];
        std::snprintf(variable, sizeof variable,
                      memory::ReadGuestCString(ActionText(kActionVariantFormat), kActionTextBytes).c_str(), hero);
        // Each of the seven passes takes two new 32-byte buffers from the frame, 448 bytes in all.
        const uint32_t nameAt = frame.Alloc(kActionTextBytes), valueAt = frame.Alloc(kActionTextBytes);
        memory::WriteGuestCString(nameAt, variable, kActionTextBytes);
        memory::WriteGuestCString(valueAt, ActionCount(variant), kActionTextBytes);
        kSetVariable(c, timeline, nameAt, valueAt, 0);
      }
      break;
    case 16: {
      kParseIntList(c, values, 2, argument);
      const int32_t hero = int32_t(memory::Load32(values));
      if (!ActionVariantBlocked(hero)) kActionSetVariant(c, hero, int32_t(memory::Load32(values + 4)));
      break;
    }
    case 17:
      kParseIntList(c, values, 2, argument);
      hero::kGameSwitchSet(c, int32_t(memory::Load32(values)), int32_t(memory::Load32(values + 4)));
      break;
    case 18:
    case 29:
      // The first name is the text field and the second the key of its label; 18 and 29 differ
      // just in the label table they search.
      kActionParseNameList(c, names, 2, argument);
      kSetFieldWideText(c, timeline, names,
                              MenuLabel(c, ActionText(command == 18 ? kActionLabelTable1 : kActionLabelTable2),
                                          names + kActionNameSlot));
      break;
    case 19:
      if (number != 0) {
        // The display is set up before the flag goes to 1, since the update and draw callbacks run
        // it while the flag is set.
        mainloop::kLoadingDisplayShow(c, kFrontEndLoadingDisplay, kActionLoadingRecord);
        FrontEndLoadingDisplay = 1;
      } else {
        FrontEndLoadingDisplay = 0;
      }
      break;
    case 20: {
      // The flag follows the session's byte in both directions, so calling this again after the
      // work has ended also takes the loading display away. Unlike 19 it does not set the display
      // up.
      const bool busy = mainloop::kGetSessionPresetByte(c) != 0;
      kSetVariable(c, timeline, ActionText(kActionBusyVariable), busy ? kFrontEndSetText : kFrontEndEmptyText, 0);
      FrontEndLoadingDisplay = busy ? 1 : 0;
      break;
    }
    case 21:
      // Kept for 13 and 14, which use it as the chosen stat.
      FrontEndMenuWord = number;
      break;
    case 22:
      kParseIntList(c, values, 2, argument);
      // The movie counts from 0 here: "0,1" gives one player and setup option 2. Both are stored
      // before the hero setup and the screen request.
      state::PlayerCount = int32_t(memory::Load32(values)) + 1;
      GameSetupOption = int32_t(memory::Load32(values + 4)) + 1;
      mainloop::kHeroInit(c, 0);
      mainloop::kRequestFrontEndScreen(c, -1);
      break;
    case 23:
      // The movie counts players from 1, so 1 selects player 0 for both globals.
      GameMenuPlayer = number - 1;
      GameSecondMenuPlayer = number - 1;
      break;
    case 24: {
      kActionParseNameList(c, names, 2, argument);
      const uint32_t field = kFindTextField(c, timeline, names, 0);
      if (field != 0) {
        // The second name is read as a number and cut to a byte; text without digits gives 0.
        memory::Ref<SwfEditText>(field).changed =
            uint8_t(std::atoi(memory::ReadGuestCString(names + kActionNameSlot, kActionNameSlot).c_str()));
      }
      break;
    }
    case 25:
    case 26:
    case 27: {
      // Shared by three commands: 26 scrolls up, 27 scrolls down and 25 just refreshes the arrows.
      // The arrows come last so that they show the field after the scroll.
      const uint32_t field = argument != 0 ? kFindTextField(c, timeline, argument, 0) : 0;
      if (field == 0) break;
      if (command == 26) kActionScrollUp(c, field);
      if (command == 27) kActionScrollDown(c, field);
      ActionArrows(c, timeline, field);
      break;
    }
    case 28:
      FrontEndStorageWord = platform::kSaveDeviceRequest(c, kActionStorageRequest, 0, 0);
      break;
    case 30: {
      kActionParseNameList(c, names, 4, argument);
      const uint32_t text = frame.Alloc(2 * kActionWideUnits);
      // Starts the wide string, so it must run before the two appends. The result is the second
      // name, the separator and the label for the third name, written to the field that the first
      // name gives.
      platform::kNarrowToWide(c, text, names + kActionNameSlot);
      mainloop::kWStrAppendNarrow(c, text, ActionText(kActionSeparator));
      const uint32_t label = MenuLabel(c, ActionText(kActionLabelTable1), names + 2 * kActionNameSlot);
      if (label != 0) mainloop::kWStrAppend(c, text, label);
      kSetFieldWideText(c, timeline, names, text);
      break;
    }
    case 31: {
      const uint32_t text = frame.Alloc(2 * kActionWideUnits);
      const uint32_t first = MenuLabel(c, ActionText(kActionLabelTable1), ActionText(kActionSummaryKey1));
      // Starts with an empty string, because the appends below need a terminator to find even when
      // the first label is missing. The finished text is label, count, label, count.
      memory::Store16(text, 0);
      if (first != 0) mainloop::kWStrCopy(c, text, first);
      const uint32_t count = frame.Alloc(kActionTextBytes);
      memory::WriteGuestCString(count, ActionCount(int32_t(memory::Load32(kGameCounters))), kActionTextBytes);
      mainloop::kWStrAppendNarrow(c, text, count);
      const uint32_t second = MenuLabel(c, ActionText(kActionLabelTable1), ActionText(kActionSummaryKey2));
      if (second != 0) mainloop::kWStrAppend(c, text, second);
      memory::WriteGuestCString(count, ActionCount(int32_t(memory::Load32(kGameCounters + 4))), kActionTextBytes);
      mainloop::kWStrAppendNarrow(c, text, count);
      kSetFieldWideText(c, timeline, ActionText(kActionSummaryField), text);
      break;
    }
    case 32: {
      const uint32_t field = argument != 0 ? kFindTextField(c, timeline, argument, 0) : 0;
      // Puts the field's current colour back to its own text colour.
      if (field != 0) memory::Ref<SwfEditText>(field).currentColor = memory::Ref<SwfEditText>(field).textColor;
      break;
    }
    case 33:
      mainloop::kRequestFrontEndScreen(c, -1);
      break;
    case 34: {
      kParseIntList(c, values, 2, argument);
      // Both numbers count from 1: "2,5" equips power 4 in slot 1. The mask keeps the slot at 0 or
      // 1, so a player number of 0 becomes -1 and then slot 1.
      const int32_t player = int32_t(memory::Load32(values)) - 1;
      hero::kPlayerSlotEquipPower(c, state::kPlayerSlotBase + state::kPlayerSlotSize * uint32_t(player & 1),
                        int32_t(memory::Load32(values + 4)) - 1);
      break;
    }
    case 12:
      kParseIntList(c, values, 5, argument);
      ActionUpgrade(c, timeline, values);
      break;
    case 13:
    case 14: {
      // The upgrade view's stat chosen by the menu word: its count or level, and its text.
      const int32_t hero = ActionMenuHero(c);
      if (command == 13) {
        // The first variable is set even when the slot holds no hero; for 14 the level then reads
        // 0. An int needs at most 11 characters, so its plain digits fit the 20 bytes.
        memory::WriteGuestCString(values, ActionCount(FrontEndMenuWord), 20);
        kSetVariable(c, timeline, ActionText(kActionUpgradeCountVariable), values, 0);
      } else {
        memory::WriteGuestCString(values, ActionCount(hero >= 0 ? MenuHero(hero).level : 0), 20);
        kSetVariable(c, timeline, ActionText(kActionStatValueVariable), values, 0);
      }
      // Without a hero there is no record to build a stat text from, and the text variable keeps
      // its earlier value.
      if (hero < 0) break;
      if (command == 13)
        ActionStatText(c, timeline, kActionNextStatVariable, mainloop::kHeroStatTextNext(c, hero, FrontEndMenuWord));
      else
        ActionStatText(c, timeline, kActionAfterNextStatVariable, mainloop::kHeroStatTextAfterNext(c, hero, FrontEndMenuWord));
      break;
    }
    default:
      // 6 does nothing.
      break;
  }
}
GUEST_ROUTINE(kRunGameActionCommandAt, RunGameActionCommand, guest::Cdecl);

}  // namespace frontend
