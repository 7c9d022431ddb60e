/*
 * Answers a menu timeline's questions about the game: RunGameStateCommand finds the name among 26
 * table entries, and the chosen case reads state and writes it out as timeline variables or field
 * texts. Names and formats come from two tables of 32-byte texts, one used by the State helpers
 * and one by the View helpers. Texts are built in guest stack frames and stay valid only while
 * their frame lives. Some questions also change the game: command 2 can raise GameMenuFlagByte,
 * command 24 resets the save marker and command 25 applies a level step.
 */
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/audio/music_requests.h"
#include "title/core/game_object.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/front_end_commands.h"
#include "title/frontend/menu_commands.h"
#include "title/frontend/swf_interpreter.h"
#include "title/frontend/swf_texts.h"
#include "title/hero/hero_variants.h"
#include "title/hero/player_slots.h"
#include "title/main/hero_table.h"
#include "title/platform/entries.h"
#include "title/platform/save_device.h"
#include "title/script/keyed_lookup.h"
#include "title/session/option_settings.h"
#include "title/state/hero_table.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/main/front_end_services.h"
#include "title/session/entries.h"
#include "title/hud/entries.h"
#include "title/hero/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<kCountFlaggedPadRecordsAt, Cdecl, int32_t()> kStateCountFlaggedPadRecords;
constexpr Entry<kFindTextListIndexAt, Cdecl, int32_t(uint32_t name)> kStateFindTextListIndex;
constexpr uint32_t kStateTableCountSlot = 19;
constexpr uint32_t kStateTableEntrySlot = 23;
constexpr uint32_t kStateHeroCodeOffset = 80;
constexpr uint32_t kStateFreezeBit = 0x800000;
constexpr int32_t kStatePageRows = 8;
constexpr int32_t kStateTableRows = 10;
constexpr uint32_t kStateWideUnits = 128;

constexpr uint32_t kStateGameFlags = 0x2ADF14;
constexpr uint32_t kStateTextBytes = 32;
constexpr int32_t kStateEntryCapacity = 32;
constexpr int32_t kStateSlotCount = 31;
// Runs parallel to the table at kGradedPrefixes: element i is the class for the prefix at offset
// 16 * i, so the two must keep the same order.
constexpr std::array<int32_t, 6> kStateGradeClasses{5, 7, 4, 3, 6, 2};

uint32_t StateText(GameStateText t) { return kGameStateTexts + kStateTextBytes * uint32_t(t); }

void StateSetText(X86Context& c, uint32_t timeline, uint32_t variable, const std::string& value, uint8_t update = 0) {
  guest::StackFrame frame(c);
  // The buffer holds 64 bytes, so longer values are cut to 63 characters. It is released on
  // return, which makes the address good only for the duration of the call below.
  const uint32_t at = frame.Alloc(2 * kStateTextBytes);
  memory::WriteGuestCString(at, value.substr(0, 2 * kStateTextBytes - 1), 2 * kStateTextBytes);
  kSetVariable(c, timeline, variable, at, update);
}
// The number format is read from guest memory, and the result is limited to 31 characters.
std::string StateCount(int32_t n) {
  char text[kStateTextBytes];
  std::snprintf(text, sizeof text, memory::ReadGuestCString(kSwfCountFormat, kStateTextBytes).c_str(), n);
  return text;
}
void StateNumber(X86Context& c, uint32_t timeline, GameStateText variable, int32_t n) {
  StateSetText(c, timeline, StateText(variable), StateCount(n));
}
// Yes and no are passed as two fixed guest texts, not as numbers.
void StateAnswer(X86Context& c, uint32_t timeline, GameStateText variable, bool yes) {
  kSetVariable(c, timeline, StateText(variable), yes ? kFrontEndSetText : kFrontEndEmptyText, 0);
}
// The value is the guest address of a text, not a number; the variable's name is built from the
// slot number and the slot format.
void StateSlot(X86Context& c, uint32_t timeline, int32_t slot, uint32_t value) {
  char name[kStateTextBytes];
  std::snprintf(name, sizeof name, memory::ReadGuestCString(StateText(kStateSlotFormat), kStateTextBytes).c_str(), slot);
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(kStateTextBytes);
  memory::WriteGuestCString(at, name, kStateTextBytes);
  kSetVariable(c, timeline, at, value, 0);
}

// The class of a graded item from the middle of its description, 1 when no prefix matches.
int32_t StateGradeClass(const std::string& middle) {
  for (size_t i = 0; i < kStateGradeClasses.size(); ++i) {
    const std::string prefix = memory::ReadGuestCString(kGradedPrefixes + 16 * uint32_t(i), 16);
    // Compares only as many characters as middle has, so middle matches an entry that begins with
    // it, and the first match wins. An empty middle therefore takes the first entry, class 5.
    if (std::strncmp(middle.c_str(), prefix.c_str(), middle.size()) == 0) return kStateGradeClasses[i];
  }
  return 1;
}

// Splits the saved list in two. Graded items fill numbered slot variables, one slot for each copy,
// while the counts of all other items are added up into a single total.
void StateCollected(X86Context& c, uint32_t timeline) {
  guest::StackFrame frame(c);
  const uint32_t entries = frame.Alloc(4 * kStateEntryCapacity);
  int32_t count = hud::kTextEntryListSave(c, entries);
  if (count > kStateEntryCapacity) count = kStateEntryCapacity;  // the list holds no more
  int32_t slot = 1, total = 0;
  for (int32_t i = 0; i < count; ++i) {
    // An entry is four bytes: the item's key in the low half and its count in the high half.
    const uint16_t key = memory::Load16(entries + 4 * uint32_t(i));
    const int32_t n = memory::Load16(entries + 4 * uint32_t(i) + 2);
    const std::string text = memory::ReadGuestCString(mainloop::kTextEntryListDescribe(c, key), 64);
    // A graded description starts with 'b' and has at least seven characters: six in front, a
    // middle part that gives the class, and one last character for the level. Anything else counts
    // towards the total.
    if (text.empty() || text[0] != 'b' || text.size() < 7) {
      total += n;
      continue;
    }
    const std::string middle = text.substr(6, text.size() - 7);
    // Class 5 with a last character of '3' gives 5 * 10 - 10 + 3 = 43. A last character that is
    // not a digit counts as 0.
    const int32_t value = StateGradeClass(middle) * 10 - 10 + std::atoi(text.c_str() + text.size() - 1);
    for (int32_t k = 0; k < n; ++k) {
      // A frame for each copy releases the text buffer every time round, so the guest stack does
      // not grow with the count.
      guest::StackFrame each(c);
      const uint32_t at = each.Alloc(kStateTextBytes);
      memory::WriteGuestCString(at, StateCount(value), kStateTextBytes);
      StateSlot(c, timeline, slot++, at);
    }
  }
  // Continues where the filling stopped: after four graded copies, slots 5 to 31 are blanked.
  // Without this, slots from an earlier and longer list would stay visible.
  for (; slot <= kStateSlotCount; ++slot) StateSlot(c, timeline, slot, kFrontEndEmptyText);
  StateNumber(c, timeline, kStateTotalVariable, total);
}

// The buffer belongs to the caller's frame, so the returned address outlives this function but not
// that frame.
uint32_t StateNamed(guest::StackFrame& frame, uint32_t format, int32_t n) {
  char text[kStateTextBytes];
  std::snprintf(text, sizeof text, memory::ReadGuestCString(format, kStateTextBytes).c_str(), n);
  const uint32_t at = frame.Alloc(kStateTextBytes);
  memory::WriteGuestCString(at, text, kStateTextBytes);
  return at;
}

// Per hero record: whether the hero is available, and how far it is unlocked.
void StateHeroes(X86Context& c, uint32_t timeline) {
  // The number text is compared as a number; a text without leading digits reads as 0 and blocks
  // nothing.
  const bool blocked = std::atoi(memory::ReadGuestCString(kGameNumberText, 16).c_str()) == 11;
  for (int32_t hero = 0; hero < 15; ++hero) {
    guest::StackFrame frame(c);
    bool available = memory::Load8(state::HeroTableRecords + 120 * uint32_t(hero)) == 1;
    // A hero also counts as available when one of the four words at kGameAvailableHeroes names it,
    // even if its record's first byte is not 1.
    for (uint32_t i = 0; i < 4; ++i) available = available || int32_t(memory::Load32(kGameAvailableHeroes + 4 * i)) == hero;
    kSetVariable(c, timeline, StateNamed(frame, kHeroStateFormats, hero),
                      available ? kFrontEndSetText : kFrontEndEmptyText, 0);
    const uint32_t second = StateNamed(frame, kHeroStateFormats + 16, hero);
    // Heroes 7 to 14, and hero 3 while the number is 11, get the fixed set text. The remaining
    // heroes get the number of unlock checks they have passed.
    if (hero >= 7 || (hero == 3 && blocked)) {
      kSetVariable(c, timeline, second, kFrontEndSetText, 0);
    } else {
      StateSetText(c, timeline, second, StateCount(hero::kHeroUnlockChecksPassed(c, hero)));
    }
  }
}

int32_t StateOptionValue(const X86Context& c, float value) {
  // The product and the sum are rounded separately before the fraction is dropped. Folding them
  // into one expression could change the result for values that lie close to a whole number.
  const double scaled = fpu::Round(c, fpu::Round(c, double(value) * double(kOptionDisplayFactor())) +
                                          double(kOptionDisplayOffset()));
  return fpu::Truncate(scaled);
}

uint32_t ViewText(GameStateViewText t) { return kGameStateViewTexts + kStateTextBytes * uint32_t(t); }
std::string ViewString(GameStateViewText t) { return memory::ReadGuestCString(ViewText(t), kStateTextBytes); }

// A name from one of the view formats and up to three numbers, in a frame's buffer.
template <class... N>
uint32_t ViewName(guest::StackFrame& frame, GameStateViewText format, N... n) {
  char text[kStateTextBytes];
  // The format comes from guest memory, so its placeholders must fit the arguments in number and
  // type; the callers here pass ints only. Names are cut to 31 characters.
  std::snprintf(text, sizeof text, ViewString(format).c_str(), n...);
  const uint32_t at = frame.Alloc(kStateTextBytes);
  memory::WriteGuestCString(at, text, kStateTextBytes);
  return at;
}
void ViewSetNumber(X86Context& c, uint32_t timeline, uint32_t variable, int32_t n, uint8_t update = 0) {
  StateSetText(c, timeline, variable, StateCount(n), update);
}
void ViewAnswer(X86Context& c, uint32_t timeline, GameStateViewText variable, bool yes) {
  kSetVariable(c, timeline, ViewText(variable), yes ? kFrontEndSetText : kFrontEndEmptyText, 0);
}

// The text database's tables: the number of entries of the table a key names (its slot 19)
// and the key text of entry i (its slot 23).
int32_t ViewTableCount(X86Context& c, uint32_t key) {
  const uint32_t db = core::kTextDatabaseInstance(c);
  // The object's first word leads to its table of routines, whose entries are four bytes wide:
  // slot 19 is at byte 76 and slot 23 at byte 92.
  return int32_t(guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, memory::Load32(memory::Load32(db) + 4 * kStateTableCountSlot), db, key));
}
uint32_t ViewTableEntry(X86Context& c, uint32_t key, int32_t i) {
  const uint32_t db = core::kTextDatabaseInstance(c);
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(
      c, memory::Load32(memory::Load32(db) + 4 * kStateTableEntrySlot), db, key, i);
}
// The 8-byte record lies in the caller's frame, so that frame must stay open for as long as the
// result serves as a table key.
uint32_t ViewKeyRecord(X86Context& c, guest::StackFrame& frame, GameStateViewText table) {
  const uint32_t record = frame.Alloc(8);
  script::kKeyedLookupSingletonLookup(c, record, ViewText(table));
  return record;
}
// Slots without a hero can hold an index such as -1. This check has to come before MenuHero, which
// turns any index into an address.
bool ViewHeroInTable(int32_t hero) { return hero >= 0 && uint32_t(hero) < state::kHeroCount; }

// An upgrade step's value: class * 10 - 10 + level for a present sub-record whose step has a
// class of at least 2 and a level, else 0.
int32_t ViewStepValue(const state::HeroSubRecord& sub, int32_t step) {
  const int32_t kind = sub.pairs[step][0], level = sub.pairs[step][1];
  // Class 3 at level 2 gives 3 * 10 - 10 + 2 = 22, the same scale as in StateCollected. Class 1
  // gives 0 at any level.
  return sub.count != 0 && kind >= 2 && level != 0 ? kind * 10 - 10 + level : 0;
}

// The players and their heroes: the game's player values, the start list's position of the
// fixed key, each player's hero, hero code, hero word, powers and their upgrade steps, and the
// last player whose hero is in play and driven by its pad.
void ViewPlayers(X86Context& c, uint32_t timeline) {
  StateNumber(c, timeline, kStatePlayersVariable, state::PlayerCount);
  ViewSetNumber(c, timeline, ViewText(kViewSetupVariable), GameSetupOption);
  ViewSetNumber(c, timeline, ViewText(kViewPartyVariable), 23);
  // Not just a query: any party option other than 2 raises the menu flag here.
  if (GamePartyOption != 2) GameMenuFlagByte = 1;
  ViewSetNumber(c, timeline, ViewText(kViewListIndexVariable), kStateFindTextListIndex(c, ViewText(kViewListKey)));
  int32_t last = 1;
  for (int32_t p = 1; p <= 2; ++p) {
    guest::StackFrame frame(c);
    // Players count from 1 in the variable names and from 0 in the lookup. The result is masked to
    // one of two slots before it is used.
    const int32_t port = camera::kGetPlayerPort(c, p - 1);
    const uint32_t slot = hero::PlayerSlotAddress(port & 1);
    const int32_t index = memory::Ref<hero::PlayerSlot>(slot).heroIndex;
    const uint32_t heroName = ViewName(frame, kViewHeroFormat, p);
    ViewSetNumber(c, timeline, heroName, index);
    char code[kStateTextBytes];
    // Hero 6 gives 86. The offset is cast to a signed type so that an index of -1 gives 79.
    std::snprintf(code, sizeof code, ViewString(kViewHeroCodeFormat).c_str(), index + int32_t(kStateHeroCodeOffset));
    StateSetText(c, timeline,
                 [&] {
                   // The code variable is named after the hero variable with a suffix added, so
                   // heroName must still be valid at this point; both buffers share the frame of
                   // this pass.
                   const uint32_t at = frame.Alloc(2 * kStateTextBytes);
                   memory::WriteGuestCString(
                       at, memory::ReadGuestCString(heroName, kStateTextBytes) + ViewString(kViewHeroCodeSuffix),
                       2 * kStateTextBytes);
                   return at;
                 }(),
                 code);
    if (ViewHeroInTable(index)) ViewSetNumber(c, timeline, ViewName(frame, kViewHeroWordFormat, p), MenuHero(index).points);
    const int32_t powers = mainloop::kCountPlayerSlotPowers(c, slot);
    // The variable holds the number of powers plus 4, so three powers are written as 7, and it is
    // set with the update flag.
    ViewSetNumber(c, timeline, ViewName(frame, kViewPowerCountFormat, p), powers + 4, 1);
    // The second limit is needed because k also selects the hero's sub-record.
    for (int32_t k = 0; k < powers && k < int32_t(state::kHeroSubRecordCount); ++k) {
      const uint32_t descriptor = hero::kGetEquippedPowerDescriptor(c, port & 1, k);
      if (descriptor != 0)
        StateSetText(c, timeline, ViewName(frame, kViewPowerTextFormat, p, k),
                     memory::ReadGuestCString(descriptor + 260, 2 * kStateTextBytes));
      // Without a hero from the table the power texts are still written, but there are no steps to
      // read.
      if (!ViewHeroInTable(index)) continue;
      for (int32_t step = 0; step < int32_t(state::kHeroPairCount); ++step)
        ViewSetNumber(c, timeline, ViewName(frame, kViewStepFormat, p, k, step),
                      ViewStepValue(MenuHero(index).subRecords[k], step));
    }
    const uint32_t character = memory::Ref<hero::PlayerSlot>(slot).hero;
    // The result starts at 1, so player 2 is reported only with a character present, the freeze
    // bit clear and a slot that is not AI driven. If neither player qualifies, 1 remains.
    if (character != 0 && (core::kGetStateMask(c, character) & kStateFreezeBit) == 0 &&
        !platform::kIsPlayerSlotAiDriven(c, port & 1))
      last = p;
  }
  ViewSetNumber(c, timeline, ViewText(kViewLastPlayerVariable), last);
}

// A table of the text database: its number of entries, and each entry's key and its text
// between the two framing texts.
void ViewTextList(X86Context& c, uint32_t timeline) {
  guest::StackFrame frame(c);
  const uint32_t table = ViewKeyRecord(c, frame, kViewTextListTable);
  const int32_t count = ViewTableCount(c, table);
  ViewSetNumber(c, timeline, ViewText(kViewListCountVariable), count);
  for (int32_t i = 0; i < count; ++i) {
    guest::StackFrame each(c);
    const uint32_t key = ViewTableEntry(c, table, i);
    // An entry without a key is passed over but keeps its number, so the variables can have a gap
    // and the count written above still includes it.
    if (key == 0) continue;
    kSetVariable(c, timeline, ViewName(each, kViewListKeyFormat, i), key, 0);
    // A key without a text in this row still gets its variable, holding just the two framing
    // texts.
    const uint32_t text = mainloop::kFindByKeys(c, ViewText(kViewTextListTable), key, ViewText(kViewTextListRow));
    StateSetText(c, timeline, ViewName(each, kViewListTextFormat, i),
                 ViewString(kViewFrameOpen) + (text != 0 ? memory::ReadGuestCString(text, 256) : std::string()) +
                     ViewString(kViewFrameClose));
  }
}

// A page of up to eight rows of the start-name list from the given entry: each row's child
// gets the label of its entry's name.
void ViewListPage(X86Context& c, uint32_t timeline, int32_t first) {
  const int32_t count = mainloop::kGameFirstClearMarkerBit(c);
  for (int32_t i = 0; i < kStatePageRows; ++i) {
    const int32_t entry = first + i;
    // Stops at the end of the open entries or of the name table, whichever comes first. With first
    // 4 and a limit of 6, rows 0 and 1 are filled and row 2 ends the loop. A negative start fills
    // nothing, since the first row already stops it.
    if (entry < 0 || entry >= count || entry >= kGameStartNameCount) break;
    guest::StackFrame frame(c);
    const uint32_t child = kFindChild(c, timeline, ViewName(frame, kViewPageRowFormat, i), 0);
    // A row that is not on the timeline is skipped, and the rows after it are still tried.
    if (child == 0) continue;
    const uint32_t label = MenuLabel(c, ViewText(kViewPageTable), kGameStartNames + kGameStartNameBytes * uint32_t(entry));
    if (label != 0) kSetFieldWideText(c, child, ViewText(kViewPageField), label);
  }
}

// Up to ten rows of a text-database table from the given entry, each framed.
void ViewTableRows(X86Context& c, uint32_t timeline, int32_t first) {
  guest::StackFrame frame(c);
  const uint32_t table = ViewKeyRecord(c, frame, kViewRowsTable);
  const int32_t count = ViewTableCount(c, table);
  for (int32_t i = 0; i < kStateTableRows; ++i) {
    const int32_t entry = first + i;
    if (entry < 0 || entry >= count) break;
    guest::StackFrame each(c);
    const uint32_t child = kFindChild(c, timeline, ViewName(each, kViewRowsFormat, i), 0);
    if (child == 0) continue;
    const uint32_t key = ViewTableEntry(c, table, entry);
    // Without a key or a text the row is still written, with only the framing texts, so it does
    // not keep what it showed before.
    const uint32_t text = key != 0 ? mainloop::kFindByKeys(c, ViewText(kViewRowsTable), key, ViewText(kViewRowsRow)) : 0;
    const uint32_t at = each.Alloc(256);
    memory::WriteGuestCString(at,
                              ViewString(kViewRowsOpen) +
                                  (text != 0 ? memory::ReadGuestCString(text, 200) : std::string()) +
                                  ViewString(kViewRowsClose),
                              256);
    kSetFieldText(c, child, ViewText(kViewRowsField), at);
  }
}

// The save-slot view of one of the six records: whether it holds one of the title's saves,
// its name, its two heroes and the free-space text; and the chosen slot.
void ViewSaveFields(X86Context& c, uint32_t timeline, int32_t n) {
  // Numbers outside the save slots leave all fields as they are. ViewLevelUp clears the fields
  // itself in that case.
  if (n < 0 || n >= platform::kSaveSlotCount) return;
  const platform::SaveSlot& slot = platform::SaveSlotAt(n);
  // The stored name may fill its array without a terminating zero, so its length is limited by the
  // array's size.
  const std::string name(slot.name, strnlen(slot.name, sizeof slot.name));
  const bool ours = name == ViewString(kViewSaveNameA) || name == ViewString(kViewSaveNameB);
  guest::StackFrame frame(c);
  const uint32_t table = ViewText(kViewSlotTable);
  const uint32_t state = MenuLabel(c, table, ViewText(ours ? kViewSlotUsedKey : kViewSlotFreeKey));
  if (state != 0) kSetFieldWideText(c, timeline, ViewText(kViewSlotStateField), state);
  const uint32_t narrow = frame.Alloc(sizeof slot.name + 1);
  memory::WriteGuestCString(narrow, name, sizeof slot.name + 1);
  // Room for 128 UTF-16 units of two bytes each; the name field takes wide text, so the narrow
  // name has to be converted first.
  const uint32_t wide = frame.Alloc(2 * kStateWideUnits);
  platform::kNarrowToWide(c, wide, narrow);
  kSetFieldWideText(c, timeline, ViewText(kViewSlotNameField), wide);
  const uint8_t heroes[2] = {slot.playerOneHero, slot.playerTwoHero};
  for (int32_t part = 0; part < 2; ++part) {
    // The saved hero byte becomes part of the label's key, while the two fields are numbered from
    // 1. A hero without a label leaves its field unchanged.
    const uint32_t label = MenuLabel(c, table, ViewName(frame, kViewSlotPartKeyFormat, int32_t(heroes[part])));
    if (label != 0) kSetFieldWideText(c, timeline, ViewName(frame, kViewSlotPartFormat, part + 1), label);
  }
  const uint32_t space = MenuLabel(c, table, ViewText(kViewSlotSpaceKey));
  if (space != 0) kSetFieldWideText(c, timeline, ViewText(kViewSlotSpaceField), space);
  // Writes the chosen slot, not the slot just described: with n = 2 and slot 0 chosen, the
  // variable holds 0.
  ViewSetNumber(c, timeline, ViewText(kViewSlotVariable), FrontEndSaveSlot);
}

// Blanks the same five fields that ViewSaveFields fills, so a field added there has to be added
// here too. The slot number variable is not touched.
void ViewClearSaveFields(X86Context& c, uint32_t timeline) {
  guest::StackFrame frame(c);
  for (const uint32_t field : {ViewText(kViewSlotStateField), ViewText(kViewSlotNameField),
                               ViewName(frame, kViewSlotPartFormat, 1), ViewName(frame, kViewSlotPartFormat, 2),
                               ViewText(kViewSlotSpaceField)})
    kSetFieldText(c, timeline, field, kFrontEndEmptyText);
}

// The chosen slot: its number and text, whether it holds one of the title's saves, whether a
// save is on any device; then the save marker starts over.
void ViewFindSave(X86Context& c, uint32_t timeline) {
  guest::StackFrame frame(c);
  ViewSetNumber(c, timeline, ViewText(kViewSlotVariable), FrontEndSaveSlot);
  StateSetText(c, timeline, ViewText(kViewSlotTextVariable), [&] {
    char text[kStateTextBytes];
    // The text counts slots from 1 while the variable above counts from 0: slot 0 is shown as 1.
    std::snprintf(text, sizeof text, ViewString(kViewSlotTextFormat).c_str(), FrontEndSaveSlot + 1);
    return std::string(text);
  }());
  bool ours = false;
  // The chosen slot can lie outside the range, so it is checked before the record is read; the
  // answer then stays no.
  if (FrontEndSaveSlot >= 0 && FrontEndSaveSlot < platform::kSaveSlotCount) {
    const platform::SaveSlot& slot = platform::SaveSlotAt(FrontEndSaveSlot);
    const std::string name(slot.name, strnlen(slot.name, sizeof slot.name));
    ours = name == ViewString(kViewSaveNameA) || name == ViewString(kViewSaveNameB);
  }
  ViewAnswer(c, timeline, kViewSlotNamedVariable, ours);
  ViewAnswer(c, timeline, kViewSaveFoundVariable, platform::kFindSaveOnDevices(c) != 0);
  mainloop::kGameResetSaveMarker(c);
}

// The level-up view of the menu player's hero: its level and points before and after one
// level step, then the save view of the chosen slot.
void ViewLevelUp(X86Context& c, uint32_t timeline) {
  const int32_t port = camera::kGetPlayerPort(c, GameMenuPlayer & 1);
  const int32_t index = memory::Ref<hero::PlayerSlot>(hero::PlayerSlotAddress(port & 1)).heroIndex;
  if (ViewHeroInTable(index)) {
    // The present values must be written before the step, because the step changes the hero itself
    // and MenuHero reads the record anew each time. Asking for this view again applies another
    // step.
    ViewSetNumber(c, timeline, ViewText(kViewLevelNowVariable), MenuHero(index).level, 1);
    ViewSetNumber(c, timeline, ViewText(kViewPointsNowVariable), MenuHero(index).points, 1);
    mainloop::kHeroApplyLevelStep(c, index);
    ViewSetNumber(c, timeline, ViewText(kViewLevelNextVariable), MenuHero(index).level);
    ViewSetNumber(c, timeline, ViewText(kViewPointsNextVariable), MenuHero(index).points);
  }
  if (FrontEndSaveSlot >= 0 && FrontEndSaveSlot < platform::kSaveSlotCount)
    ViewSaveFields(c, timeline, FrontEndSaveSlot);
  else
    ViewClearSaveFields(c, timeline);
}

}  // namespace

// Refers directly to the record in guest memory, so writing through it changes the game's table.
// The index is not checked here; callers test it first.
state::HeroRecord& MenuHero(int32_t hero) {
  return memory::Ref<state::HeroRecord>(state::HeroTableRecords + sizeof(state::HeroRecord) * uint32_t(hero));
}

// Gives the address of a wide text, or 0 when there is none, which callers must test before
// setting a field. Table and key swap places in the call: the lookup takes the key first.
uint32_t MenuLabel(X86Context& c, uint32_t table, uint32_t key) {
  const uint32_t lookup = script::kKeyedLookupSingletonInstance(c);
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(
      c, core::VirtualSlot(lookup, script::kSlotLookUpTextStatic), lookup, key, table);
}

void RunGameStateCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t, int32_t number) {
  int command = -1;
  // Stops at the first match and numbers commands from 1, so the case labels below are table
  // positions plus one. A name that is not found is noted and ends in the default case.
  for (int i = 0; i < 26 && command < 0; ++i) {
    if (SwfCompare(name, kGameStateCommandNames + 24 * uint32_t(i)) == 0) command = i + 1;
  }
  if (command < 0) NoteUnansweredCommand(name, CommandRoute::kGameState);
  switch (command) {
    case 1:
      StateNumber(c, timeline, kStateNumberVariable, std::atoi(memory::ReadGuestCString(kGameNumberText, 16).c_str()));
      break;
    case 3:
      StateCollected(c, timeline);
      break;
    case 5:
      StateHeroes(c, timeline);
      break;
    case 7:
      // This variable's name follows the two 16-byte hero formats in the same table, hence the
      // offset of 32.
      StateSetText(c, timeline, kHeroStateFormats + 32, StateCount(kStateCountFlaggedPadRecords(c)));
      break;
    case 6:
      StateAnswer(c, timeline, kStateFlag1Variable, mainloop::kHasFlag1(c, kStateGameFlags) != 0);
      StateAnswer(c, timeline, kStateFlag2Variable, mainloop::kHasFlag2(c, kStateGameFlags) != 0);
      StateAnswer(c, timeline, kStateFlag4Variable, mainloop::kHasFlag4(c, kStateGameFlags) != 0);
      StateAnswer(c, timeline, kStateFlag8Variable, mainloop::kHasFlag8(c, kStateGameFlags) != 0);
      break;
    case 9:
      StateNumber(c, timeline, kStateSaveSlotVariable, FrontEndSaveSlot);
      break;
    case 14:
      StateSetText(c, timeline, StateText(kStateRecordVariable),
                   memory::ReadGuestCString(StateText(kStateRecordPrefix), kStateTextBytes) +
                       memory::ReadGuestCString(kGameCurrentRecordName, kStateTextBytes),
                   1);
      break;
    case 15:
      StateNumber(c, timeline, kStateModeVariable, FrontEndMode);
      break;
    case 17: {
      const float music = session::kGetMusicVolumeSetting(c);
      StateNumber(c, timeline, kStateBrightnessVariable, StateOptionValue(c, platform::BrightnessSetting));
      StateNumber(c, timeline, kStateSoundVariable, StateOptionValue(c, audio::MusicVolumeSetting));
      StateNumber(c, timeline, kStateMusicVariable, StateOptionValue(c, music));
      StateNumber(c, timeline, kStateShareVariable, StateOptionValue(c, session::GameplayScaleOption));
      // These two settings are whole numbers already and are shown without the display scaling
      // used for the four above.
      StateNumber(c, timeline, kStateOptionAVariable, int32_t(session::DamageNumbersOptionWord.Get()));
      StateNumber(c, timeline, kStateRumbleVariable, int32_t(platform::VibrationOption.Get()));
      break;
    }
    case 19:
      StateAnswer(c, timeline, kStateDisplayVariable, true);
      kSetVariable(c, timeline, StateText(kStateWideVariable),
                        StateText(FrontEndWideScreen != 0 ? kStateWideText : kStateNarrowText), 0);
      break;
    case 20:
      StateNumber(c, timeline, kStatePlayersVariable, state::PlayerCount);
      // Written only when a slot is flagged; otherwise the variable keeps its old value instead of
      // being set to the empty text.
      if (platform::kAnySlotFlagged(c) != 0) StateAnswer(c, timeline, kStateAnySaveVariable, true);
      break;
    case 26:
      StateNumber(c, timeline, kStateCounterVariable, int32_t(memory::Load32(kGameCounters + 8)));
      break;
    case 2:
      ViewPlayers(c, timeline);
      break;
    case 4:
      ViewTextList(c, timeline);
      break;
    case 8: {
      ViewAnswer(c, timeline, kViewScreenSetVariable, true);
      // The screen number picks the player: screen 1 the second, any other the first.
      const int32_t port = camera::kGetPlayerPort(c, FrontEndRequestedScreen == 1 ? 1 : 0);
      const int32_t index = memory::Ref<hero::PlayerSlot>(hero::PlayerSlotAddress(port & 1)).heroIndex;
      // A slot without a hero from the table is shown as 0 rather than read as a record.
      ViewSetNumber(c, timeline, ViewText(kViewHeroByteVariable), ViewHeroInTable(index) ? MenuHero(index).level : 0);
      break;
    }
    case 10:
      ViewListPage(c, timeline, number);
      break;
    case 11:
      ViewSetNumber(c, timeline, ViewText(kViewStateByteVariable), GameStateByte);
      break;
    case 12: {
      guest::StackFrame frame(c);
      ViewSetNumber(c, timeline, ViewText(kViewHeroCountVariable),
                    ViewTableCount(c, ViewKeyRecord(c, frame, kViewHeroCountTable)));
      // Searches for the one hero whose name equals the fixed key and writes that hero's variant.
      // If no name matches, the variable is left as it was.
      for (int32_t hero = 0; hero < int32_t(state::kHeroCount); ++hero) {
        if (SwfCompare(mainloop::kHeroNames().names[hero], ViewText(kViewVariantKey)) != 0) continue;
        ViewSetNumber(c, timeline, ViewText(kViewVariantVariable), hero::kGetHeroVariant(c, hero));
        break;
      }
      break;
    }
    case 13:
      ViewTableRows(c, timeline, number);
      break;
    case 16:
      // Uses the first counter word, while command 26 shows the third one, at offset 8.
      ViewSetNumber(c, timeline, ViewText(kViewCounterVariable), int32_t(memory::Load32(kGameCounters)));
      kSetVariable(c, timeline, ViewText(kViewConditionVariable),
                        ViewText(GameStateCondition != 0 ? kViewConditionYes : kViewConditionNo), 0);
      break;
    case 21: {
      guest::StackFrame frame(c);
      for (int32_t p = 1; p <= 2; ++p)
        ViewSetNumber(c, timeline, ViewName(frame, kViewPortFormat, p), camera::kGetPlayerPort(c, p - 1));
      kSetFieldText(c, timeline, ViewText(kViewPortsFieldA), ViewText(kViewPortsTextA));
      kSetFieldText(c, timeline, ViewText(kViewPortsFieldB), ViewText(kViewPortsTextB));
      break;
    }
    case 22:
      ViewSaveFields(c, timeline, number);
      break;
    case 23:
      ViewClearSaveFields(c, timeline);
      break;
    case 24:
      ViewFindSave(c, timeline);
      break;
    case 25:
      ViewLevelUp(c, timeline);
      break;
    default:
      // 18 does nothing.
      break;
  }
}
GUEST_ROUTINE(kRunGameStateCommandAt, RunGameStateCommand, guest::Cdecl);

}  // namespace frontend
