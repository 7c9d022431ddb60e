/*
 * Finds a localized text by key, copies it to the caller's buffer and expands the dollar tags in
 * it. The lookup walks the text, ParseTag splits a tag into the registry's tag record, and the
 * expander compares the name with the known tags and calls a handler that returns the address of a
 * wide string, or 0 for a failed tag. Most handlers print into one narrow buffer and widen that
 * into one result buffer, so a result must be copied before the next tag is expanded. Nested text
 * tags run the whole lookup again through the registry, under a depth limit.
 */
#include "title/script/text_lookup.h"

#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/game_data.h"
#include "title/libs/entries.h"
#include "title/script/keyed_lookup.h"
#include "title/script/script_inspector.h"
#include "title/script/text_database.h"
#include "title/state/hero_table.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using guest::ThisCdecl;

constexpr Entry<kScriptInspectorCtorAt, Thiscall, uint32_t(uint32_t, uint32_t)> kLookupInspectorCtor;
constexpr Entry<0x45340, Cdecl, float(uint32_t key1, uint32_t key2, uint32_t key3)> kLookupGetFloatByKeys;

// How deep nested text tags currently run (the lookup runs on the title's main thread).
int32_t NestedTextDepth = 0;

KeyedLookupSingleton& LookupRegistry(uint32_t self) { return memory::Ref<KeyedLookupSingleton>(self); }
// The object's first word is its class table; slot n is the word 4 * n bytes into it.
uint32_t LookupSlot(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }
// The record lies inside the registry object, so each parse overwrites the one before.
uint32_t TagRecordOf(uint32_t self) { return self + offsetof(KeyedLookupSingleton, tag); }
// Arguments have a fixed width of kTagUnits two-byte units, so argument i starts 2 * kTagUnits * i
// bytes after the first, whatever the text lengths.
uint32_t TagArgument(uint32_t record, uint32_t i) {
  return record + offsetof(TagRecord, arguments) + 2 * kTagUnits * i;
}
uint8_t TagArgumentCount(uint32_t record) { return memory::Ref<TagRecord>(record).argumentCount; }

bool IsTagSpace(uint16_t u) { return u == 9 || u == 10 || u == 13 || u == 32; }

// A UTF-16 text of at most kTagUnits - 1 units as the low bytes of its units, in a frame
// buffer the narrow routines can read.
uint32_t NarrowCopy(guest::StackFrame& frame, uint32_t wide) {
  // The buffer belongs to the caller's frame and ends with it. High bytes are dropped, so unit
  // 0x0141 becomes 0x41, and the loop stops one short to leave room for the terminator.
  const uint32_t out = frame.Alloc(kTagUnits);
  uint32_t n = 0;
  for (; n + 1 < kTagUnits && memory::Load16(wide + 2 * n); ++n) memory::Store8(out + n, uint8_t(memory::Load16(wide + 2 * n)));
  memory::Store8(out + n, 0);
  return out;
}

// Widens the narrow result into the tag result.
uint32_t WidenedResult(X86Context& c) {
  // Returns the shared result buffer and not a fresh string; the next widened result replaces it.
  platform::kNarrowToWide(c, TagResultBuffer, TagNarrowBuffer);
  return TagResultBuffer;
}
// Prints one integer with a format into the narrow result, widened.
uint32_t PrintInteger(X86Context& c, uint32_t format, int32_t value) {
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(c, libs::kSprintfAddress, TagNarrowBuffer, format, value);
  return WidenedResult(c);
}
uint32_t PrintFloat(X86Context& c, uint32_t format, double value) {
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, double)>(c, libs::kSprintfAddress, TagNarrowBuffer, format, value);
  return WidenedResult(c);
}
uint32_t Glyph(X86Context& c, uint8_t code) {
  // Makes a string of one character from the code, so glyphs take the same path as printed
  // numbers.
  memory::Store8(TagNarrowBuffer, code);
  memory::Store8(TagNarrowBuffer + 1, 0);
  return WidenedResult(c);
}

// Tag names lie 16 bytes apart: tag 3 starts 48 bytes into the table.
uint32_t TagName(uint32_t tag) { return kTagNames + 16 * tag; }

// The player index of a player tag's argument, or -1.
int32_t PlayerArgument(X86Context& c, uint32_t record) {
  guest::StackFrame frame(c);
  const uint32_t flag = frame.Alloc(4);
  if (!guest::CallAt<Cdecl, uint8_t(uint32_t, uint32_t)>(c, kParseBoolAt, TagArgument(record, 0), flag)) return -1;
  // Only the first byte is read, because ParseBool stores a single byte; the rest of the word was
  // never set.
  return memory::Load8(flag);
}
uint32_t PlayerFigure(X86Context& c, uint32_t record, uint32_t field) {
  const int32_t player = PlayerArgument(c, record);
  // A bad player argument gives 0, which the lookup turns into its bad-tag marker.
  if (player < 0) return 0;
  const float value = memory::LoadF32(state::kPlayerSlotBase + state::kPlayerSlotSize * uint32_t(player) + field);
  return PrintInteger(c, kTagIntegerFormat, fpu::Truncate(value));
}

// Reads a public variable of the running script by name. An unknown name is printed with the miss
// format, so this handler doesn't return 0 and the tag doesn't end as the bad-tag marker.
uint32_t ScriptValueTag(X86Context& c, uint32_t record) {
  guest::StackFrame frame(c);
  const uint32_t name = NarrowCopy(frame, TagArgument(record, 0));
  const uint32_t slotWord = core::kGetSharedScriptSlot(c);
  // There may be no slot, or an empty one; both lead to the default script object.
  uint32_t script = slotWord ? memory::Load32(slotWord) : 0;
  if (script == 0) script = kDefaultScriptObject;
  // The inspector lives in frame memory and is constructed there before its slot is called.
  const uint32_t inspector = frame.Alloc(sizeof(ScriptInspector));
  kLookupInspectorCtor(c, inspector, script);
  const uint32_t value = frame.Alloc(4);
  if (guest::CallAt<Thiscall, int32_t(uint32_t, uint32_t, uint32_t)>(c, LookupSlot(inspector, kInspectPubVarValue),
                                                                      inspector, name, value))
    return PrintInteger(c, kTagIntegerFormat, int32_t(memory::Load32(value)));
  // The name is at most 127 characters: with the miss format it fits the narrow result.
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kSprintfAddress, TagNarrowBuffer, kTagMissFormat,
                                                               name);
  return WidenedResult(c);
}

// Turns a button name into a glyph or a number. Ten full names are tried first, then a two-letter
// shorthand; a name that fits neither returns 0.
uint32_t ButtonTag(X86Context& c, uint32_t record) {
  if (TagArgumentCount(record) != 1) return 0;
  const uint32_t name = TagArgument(record, 0);
  // Glyph codes in the order of the first five entries of kButtonNames; a change of order there
  // must be made here too.
  static constexpr uint8_t kNamedGlyphs[5] = {137, 131, 133, 132, 134};
  for (uint32_t i = 0; i < 10; ++i) {
    if (kWStrCompareNarrow(c, name, kButtonNames + 16 * i) != 0) continue;
    if (i < 5) return Glyph(c, kNamedGlyphs[i]);
    // Names 5 to 9 aren't glyphs but counters: name 7 prints counter word 2, at byte offset 8.
    return PrintInteger(c, kTagCounterFormat, int32_t(memory::Load32(SessionCounterWords + 4 * (i - 5))));
  }
  // The second unit is read only if the first isn't the terminator, so an empty name isn't read
  // past its end.
  const uint16_t first = memory::Load16(name), second = first ? memory::Load16(name + 2) : 0;
  if (first == 'l') {
    // Just the first two units decide, so anything after "l1" is ignored. An unknown second letter
    // shows a question mark and doesn't fail the tag.
    switch (second) {
      case '1': return Glyph(c, 131);
      case '2': return Glyph(c, 132);
      case '3': return Glyph(c, 136);
      case 'd': return Glyph(c, 130);
      case 'l': return Glyph(c, 127);
      case 'r': return Glyph(c, 128);
      case 'u': return Glyph(c, 129);
      default: return Glyph(c, '?');
    }
  }
  if (first == 'r') {
    switch (second) {
      case '1': return Glyph(c, 133);
      case '2': return Glyph(c, 134);
      case '3': return Glyph(c, 135);
      case 'd': return Glyph(c, 126);
      case 'l': return Glyph(c, 125);
      case 'r': return Glyph(c, 123);
      case 's': return Glyph(c, 133);
      case 'u': return Glyph(c, 124);
      default: return Glyph(c, '?');
    }
  }
  return 0;
}

// Expands to another text of the database, given its key and optionally its table. The inner
// lookup parses tags into the registry's record and prints into the shared buffers, so the key is
// copied to the frame beforehand and the text is collected there too.
uint32_t NestedTextTag(X86Context& c, uint32_t self, uint32_t record) {
  const uint8_t count = TagArgumentCount(record);
  if (count != 1 && count != 2) return 0;
  // Stops texts that refer to themselves or to each other in a circle.
  if (NestedTextDepth >= kNestedTextDepthLimit) return 0;
  guest::StackFrame frame(c);
  const uint32_t key = NarrowCopy(frame, TagArgument(record, 0));
  // With one argument the table is the one that the lookup noted in the record for the surrounding
  // text.
  const uint32_t table = count == 2 ? NarrowCopy(frame, TagArgument(record, 1)) : memory::Ref<TagRecord>(record).tableName;
  // One unit more than the maximum, because the lookup writes its terminator after the counted
  // units.
  const uint32_t text = frame.Alloc(2 * (kNestedTextMaximum + 1), 2);
  const uint32_t registry = KeyedLookupSingleton::Instance(c);
  ++NestedTextDepth;
  const uint32_t found = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
      c, LookupSlot(registry, kSlotLookUpText), registry, key, text, kNestedTextMaximum, table);
  // Lowered before the result is tested, so the failed path leaves the depth balanced as well.
  --NestedTextDepth;
  if (found == 0) return 0;
  // The tag result holds 127 units and the terminator; a longer text is cut.
  uint32_t n = 0;
  // Copied after the inner lookup has finished, since its own tags may have used the same result
  // buffer.
  for (; n + 1 < kTagUnits && memory::Load16(text + 2 * n); ++n) memory::Store16(TagResultBuffer + 2 * n, memory::Load16(text + 2 * n));
  memory::Store16(TagResultBuffer + 2 * n, 0);
  return TagResultBuffer;
}

// A decimal number of one or two characters of a key name, as atoi reads it.
int32_t KeyDigits(const std::string& key, size_t at, size_t count) {
  int32_t value = 0;
  // Stops at the first character that isn't a digit and at the end of the key; a start past the
  // end gives 0.
  for (size_t i = at; i < at + count && i < key.size() && key[i] >= '0' && key[i] <= '9'; ++i) value = value * 10 + (key[i] - '0');
  return value;
}

// Prints one hero statistic. Its four arguments are stat name, level mode, column and display
// mode; hero and power slot come from digits in the key of the text being expanded. The slot's
// place relative to the number of equipped powers selects the source of the value.
uint32_t StatTag(X86Context& c, uint32_t record) {
  if (TagArgumentCount(record) != 4) return 0;
  guest::StackFrame frame(c);
  const uint32_t number = frame.Alloc(4);
  // A mode that can't be parsed stays 0 and doesn't fail the tag.
  int32_t levelMode = 0, displayMode = 0;
  if (guest::CallAt<Cdecl, uint8_t(uint32_t, uint32_t)>(c, kParseIntAt, TagArgument(record, 1), number))
    levelMode = int32_t(memory::Load32(number));
  if (guest::CallAt<Cdecl, uint8_t(uint32_t, uint32_t)>(c, kParseIntAt, TagArgument(record, 3), number))
    displayMode = int32_t(memory::Load32(number));
  // The stat key: the prefix and the stat name.
  const uint32_t statKey = frame.Alloc(kTagUnits + 4);
  const std::string prefix = memory::ReadGuestCString(kStatKeyPrefix, 4);
  std::string stat = prefix;
  for (uint32_t i = 0; i + 1 < kTagUnits && memory::Load16(TagArgument(record, 0) + 2 * i); ++i)
    stat += char(memory::Load16(TagArgument(record, 0) + 2 * i));
  memory::WriteGuestCString(statKey, stat, kTagUnits + 4);
  const uint32_t column = NarrowCopy(frame, TagArgument(record, 2));

  const uint32_t keyName = memory::Ref<TagRecord>(record).keyName;
  const std::string key = keyName ? memory::ReadGuestCString(keyName, 64) : std::string();
  // The hero number starts at character 3 and has two digits if the key is longer than 7
  // characters. Key "abc52de" gives hero 5 and "abc12345" gives hero 12.
  const int32_t hero = KeyDigits(key, 3, key.size() > 7 ? 2 : 1);
  // The slot digit follows the hero's digits and counts from 1: "abc52de" gives slot 1 and
  // "abc12345" gives slot 2.
  const int32_t slot = KeyDigits(key, hero > 9 ? 5 : 4, 1) - 1;
  // A hero other than the one in the first player slot is taken to be the second player's.
  const int32_t player = hero != int32_t(memory::Load32(state::kPlayerSlotBase)) ? 1 : 0;
  const int32_t equipped = kCountEquippedPowers(c, player);
  int32_t level = kHeroGetSubRecordByte(c, hero, slot);
  // Mode 1 shows the value for the next level. Mode 2 keeps the level read above and applies the
  // staged pair, which has to be reverted before this function returns.
  if (levelMode == 1) level += 1;
  if (levelMode == 2) kHeroApplyStagedPair(c);

  // Column names are compared without regard to case.
  auto columnIs = [&](uint32_t name) { return crt::kStricmp(c, column, name) == 0; };
  double value;
  if (slot < equipped) {
    value = kStatTableGetValue(c, 0, 0, uint8_t(hero), statKey, column, state::UpgradeLevelKey(uint32_t(level)));
    // Some columns also scale with the hero's level. The names lie 16 bytes apart, and the loop
    // ends at the first match.
    for (uint32_t i = 0; i < 3; ++i) {
      if (!columnIs(kStatScaledColumns + 16 * i)) continue;
      const uint32_t db = core::kTextDatabaseInstance(c);
      const uint32_t t = frame.Alloc(8), k = frame.Alloc(8), r = frame.Alloc(8);
      KeyedLookupSingleton::Lookup(c, t, kStatLevelScaleTable);
      KeyedLookupSingleton::Lookup(c, k, statKey);
      KeyedLookupSingleton::Lookup(c, r, column);
      // The scale is read only if the database has a value in that cell; otherwise the value stays
      // unscaled.
      if (guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(c, LookupSlot(db, kDbHasValue), db, t,
                                                                                   k, r)) {
        const double scale = kLookupGetFloatByKeys(c, kStatLevelScaleTable, statKey, column);
        const int32_t heroLevel = memory::Ref<state::HeroRecord>(state::HeroTableRecords +
                                                                   sizeof(state::HeroRecord) * uint32_t(hero))
                                      .level;
        // The factor is (level - 1) * scale + base, so a hero of level 1 gets the base alone.
        // Rounding follows each step, and merging the steps could change the last digits.
        const double factor = fpu::Round(c, fpu::Round(c, double(heroLevel - 1) * scale) + kStatLevelBase());
        value = fpu::Round(c, value * factor);
      }
      break;
    }
  } else if (slot == equipped) {
    // Each player has two floats here, 8 bytes in all; the first two figure columns read them
    // directly.
    const uint32_t figures = PlayerStatFigures + 8 * uint32_t(player);
    if (columnIs(kStatFigureColumns))
      value = memory::LoadF32(figures);
    else if (columnIs(kStatFigureColumns + 16))
      value = memory::LoadF32(figures + 4);
    else if (columnIs(kStatFigureColumns + 32))
      value = kHeroPowerStatValue(c, hero, slot, level);
    else
      value = kHeroTrackValueKind(c, hero, column, slot, level);
  } else if (slot == equipped + 1) {
    value = kHeroTrackValueA(c, hero, slot, level);
  } else if (slot == equipped + 2) {
    value = kHeroTrackValueB(c, hero, slot, level);
  } else if (guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kStrnicmpAt, column,
                                                                       kStatFloorColumnPrefix, 10) == 0) {
    // Columns that share the 10-character prefix take this path; it is tested after the slot
    // cases, which therefore win.
    value = kHeroTrackValueFloor(c, hero, statKey, column, slot, level);
  } else {
    value = kHeroTrackValueSlot(c, hero, 0, column, slot, level);
  }

  uint32_t result;
  // Mode 0 adds the rounding term and truncates to an integer, mode 1 prints the value as it is,
  // and other modes scale it first.
  if (displayMode == 0)
    result = PrintInteger(c, kTagIntegerFormat, fpu::Truncate(fpu::Round(c, value + kStatRounding())));
  else if (displayMode == 1)
    result = PrintFloat(c, kTagFloatFormat1, value);
  else
    result = PrintFloat(c, kTagFloatFormat2, fpu::Round(c, value * kStatDisplayScale()));
  // Undoes the staged pair once the value has been computed. An early return added above would
  // leave it applied.
  if (levelMode == 2) kHeroRevertStagedPair(c);
  return result;
}

}  // namespace

uint8_t IsSpaceChar(uint16_t unit) { return IsTagSpace(unit); }
GUEST_ROUTINE(kIsSpaceCharAt, IsSpaceChar, guest::Cdecl);

uint32_t SkipSpaces(uint32_t text) {
  // A null text gives null back. The terminator isn't a space, so the loop halts at the end of the
  // text.
  if (text == 0) return 0;
  while (IsTagSpace(memory::Load16(text))) text += 2;
  return text;
}
GUEST_ROUTINE(kSkipSpacesAt, SkipSpaces, guest::Cdecl);

// Digits after the number end the reading; the digits read give the value.
uint8_t ParseInt(uint32_t text, uint32_t out) {
  // Leading spaces aren't skipped, so " 5" is refused, while spaces after a minus are: "- 5" gives
  // -5. "12ab" gives 12.
  if (text == 0) return 0;
  uint32_t p = text;
  bool negative = false;
  if (memory::Load16(p) == '-') {
    negative = true;
    p = SkipSpaces(p + 2);
  }
  uint32_t value = 0;
  bool digits = false;
  for (uint16_t u; (u = memory::Load16(p)) >= '0' && u <= '9'; p += 2) {
    // Unsigned arithmetic wraps at 2^32: 4294967297 reads as 1.
    value = value * 10 + uint32_t(u - '0');
    digits = true;
  }
  // Without a digit, as in "-" or an empty text, the call fails and the output word isn't touched.
  if (!digits) return 0;
  memory::Store32(out, negative ? 0u - value : value);
  return 1;
}
GUEST_ROUTINE(kParseIntAt, ParseInt, guest::Cdecl);

uint8_t ParseBool(X86Context& c, uint32_t text, uint32_t out) {
  if (text == 0) return 0;
  guest::StackFrame frame(c);
  const uint32_t value = frame.Alloc(4);
  // Parses into a word of its own, so the caller's byte changes only on success.
  if (!ParseInt(text, value)) return 0;
  const uint32_t v = memory::Load32(value);
  // The unsigned test also refuses negatives: -1 is 0xFFFFFFFF here.
  if (v > 1) return 0;
  memory::Store8(out, uint8_t(v));
  return 1;
}
GUEST_ROUTINE(kParseBoolAt, ParseBool, guest::Cdecl);

// Parses the tag at a dollar sign: its name, then up to four arguments in parentheses, quoted
// or not. Names and arguments hold 127 units; a longer one, a fifth argument or a text that
// ends inside the parentheses makes the tag invalid.
uint32_t ParseTag(uint32_t keyName, uint32_t text, uint32_t record) {
  // Returns the address just after the tag, or 0. On failure the record may be partly overwritten,
  // so its contents count only after a nonzero result.
  if (record == 0 || text == 0 || memory::Load16(text) != '$') return 0;
  TagRecord& r = memory::Ref<TagRecord>(record);
  r.keyName = keyName;
  uint32_t p = text + 2;
  const uint32_t nameStart = p;
  // The name ends at an opening parenthesis, at a space or at the end of the text.
  for (uint16_t u; (u = memory::Load16(p)) != 0 && u != '(' && !IsTagSpace(u);) p += 2;
  const uint32_t nameLength = (p - nameStart) / 2;
  if (nameLength >= kTagUnits) return 0;
  if (nameLength > 0 && memory::Load16(nameStart) == '$') {
    // Two dollar signs: the script value tag of the variable named by the rest.
    const std::string tagName = memory::ReadGuestCString(kTagNames + 16 * kTagScriptValue, 16);
    for (uint32_t i = 0; i <= tagName.size(); ++i) r.tagName[i] = i < tagName.size() ? uint8_t(tagName[i]) : 0;
    // The second dollar sign is left out: for "$$speed" the name length is 6, units 1 to 5 become
    // the argument, and the terminator goes to index 5.
    for (uint32_t i = 1; i < nameLength; ++i) r.arguments[0][i - 1] = memory::Load16(nameStart + 2 * i);
    r.arguments[0][nameLength - 1] = 0;
    r.argumentCount = 1;
    // This form has no parentheses; the space or parenthesis that ended the name stays in the text
    // and is copied as usual.
    return p;
  }
  for (uint32_t i = 0; i < nameLength; ++i) r.tagName[i] = memory::Load16(nameStart + 2 * i);
  r.tagName[nameLength] = 0;
  // Spaces may stand between the name and the parenthesis, but the parenthesis itself is required.
  p = SkipSpaces(p);
  if (memory::Load16(p) != '(') return 0;
  p += 2;
  uint32_t count = 0;
  for (;;) {
    p = SkipSpaces(p);
    uint16_t u = memory::Load16(p);
    // Tested before an argument is begun, so empty parentheses give no arguments and a comma right
    // before the end adds none.
    if (u == ')') break;
    if (u == 0 || count == kTagArguments) return 0;
    std::u16string argument;
    if (u == '"') {
      // Within quotes, spaces, commas and parentheses belong to the argument. There is no escape
      // for a quote.
      for (p += 2; (u = memory::Load16(p)) != '"'; p += 2) {
        if (u == 0) return 0;
        argument += char16_t(u);
      }
      // Whatever follows the closing quote is skipped up to the next comma or closing parenthesis.
      for (p += 2; (u = memory::Load16(p)) != ',' && u != ')'; p += 2)
        if (u == 0) return 0;
    } else {
      // Unquoted arguments lose the spaces at both ends but keep the inner ones. Two commas in a
      // row give an empty argument.
      for (; (u = memory::Load16(p)) != ',' && u != ')'; p += 2) {
        if (u == 0) return 0;
        argument += char16_t(u);
      }
      while (!argument.empty() && IsTagSpace(uint16_t(argument.back()))) argument.pop_back();
    }
    if (argument.size() >= kTagUnits) return 0;
    for (size_t i = 0; i < argument.size(); ++i) r.arguments[count][i] = uint16_t(argument[i]);
    r.arguments[count][argument.size()] = 0;
    ++count;
    // Only a comma is consumed. A closing parenthesis stays for the next round, which ends the
    // loop there.
    if (memory::Load16(p) == ',') p += 2;
  }
  r.argumentCount = uint8_t(count);
  return p + 2;
}
GUEST_ROUTINE(kParseTagAt, ParseTag, guest::Cdecl);

uint32_t KeyedLookupExpandTag(X86Context& c, uint32_t self, uint32_t record) {
  const uint32_t tagName = record + offsetof(TagRecord, tagName);
  // Ends as kTagCount if no name matches, which falls to the default case and returns 0.
  uint32_t tag = 0;
  while (tag < kTagCount && kWStrCompareNarrow(c, tagName, TagName(tag)) != 0) ++tag;
  switch (tag) {
    case kTagScriptValue: return ScriptValueTag(c, record);
    case kTagButton: return ButtonTag(c, record);
    case kTagHealth: return PlayerFigure(c, record, state::kPlayerSlotHealth);
    case kTagText: return NestedTextTag(c, self, record);
    case kTagFrontEndD: return PrintInteger(c, kTagIntegerFormat, int32_t(memory::Load32(FrontEndValueWords + 12)));
    case kTagFrontEndBC: {
      // The argument picks between two neighbouring words: the menu choice name gives the one at
      // offset 4, and other arguments the one at offset 8.
      const bool first = kWStrCompareNarrow(c, TagArgument(record, 0), kMenuChoiceName) == 0;
      return PrintInteger(c, kTagIntegerFormat, int32_t(memory::Load32(FrontEndValueWords + (first ? 4 : 8))));
    }
    case kTagStat: return StatTag(c, record);
    // The stored word counts from 0 and the text from 1, so 0 is shown as 1.
    case kTagFrontEndA: return PrintInteger(c, kTagIntegerFormat, int32_t(memory::Load32(FrontEndValueWords)) + 1);
    case kTagEnergy: return PlayerFigure(c, record, state::kPlayerSlotEnergy);
    case kTagParam: {
      guest::StackFrame frame(c);
      const uint32_t index = frame.Alloc(4);
      if (!ParseInt(TagArgument(record, 0), index)) return 0;
      // Returns the parameter's own address from the registry, without passing through the shared
      // result buffer.
      return KeyedLookupSingleton::GetTextParam(self, int32_t(memory::Load32(index)));
    }
    default: return 0;
  }
}
GUEST_ROUTINE(kExpandTagAt, KeyedLookupExpandTag, guest::Thiscall);

uint32_t KeyedLookupExpandTagText(X86Context& c, uint32_t self, uint32_t text) {
  // Expands a single tag outside a lookup, so the default text stands in as the key name. The text
  // must begin with the dollar sign, or the parse fails.
  if (!ParseTag(kDefaultText, text, TagRecordOf(self))) return 0;
  return KeyedLookupExpandTag(c, self, TagRecordOf(self));
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotExpandTagText), KeyedLookupExpandTagText, guest::Thiscall);

uint32_t FindTextByKeys(X86Context& c, uint32_t table, uint32_t column, uint32_t row) {
  guest::StackFrame frame(c);
  // The database takes registered name keys and not text, so the three names are resolved into
  // 8-byte keys on the frame first.
  const uint32_t t = frame.Alloc(8), k = frame.Alloc(8), r = frame.Alloc(8);
  KeyedLookupSingleton::Lookup(c, t, table);
  KeyedLookupSingleton::Lookup(c, k, column);
  KeyedLookupSingleton::Lookup(c, r, row);
  const uint32_t db = core::kTextDatabaseInstance(c);
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(c, LookupSlot(db, kDbGetWString), db,
                                                                                   t, k, r);
}
GUEST_ROUTINE(kFindTextByKeysAt, FindTextByKeys, guest::Cdecl);

// Writes at most maximum units plus a terminator, so out needs room for maximum + 1. A missing key
// still returns out, filled with the not-found message; 0 means that there was no output buffer or
// no name for the current language.
uint32_t KeyedLookupLookUpText(X86Context& c, uint32_t self, uint32_t key, uint32_t out, int32_t maximum,
                               uint32_t table) {
  const uint32_t db = core::kTextDatabaseInstance(c);
  const int32_t language = state::LanguageIndex;
  const uint32_t languageName =
      guest::CallAt<Thiscall, uint32_t(uint32_t, int32_t)>(c, LookupSlot(db, kDbGetLanguageName), db, language);
  const uint32_t notFound = self + offsetof(KeyedLookupSingleton, notFound);
  // Both buffers are emptied before the checks, so the early return leaves an empty text and not
  // an old one.
  memory::Store16(notFound, 0);
  if (out) memory::Store16(out, 0);
  if (languageName == 0 || out == 0) return 0;

  uint32_t text = 0;
  if (table) {
    text = FindTextByKeys(c, table, key, languageName);
    // Noted for nested text tags that name no table of their own.
    LookupRegistry(self).tag.tableName = table;
  } else {
    // Without a table, up to four default tables are tried in order. The first cell of wide string
    // type decides; a cell of another type is passed over.
    for (uint32_t i = 0; i < 4 && text == 0; ++i) {
      const uint32_t name = kDefaultTextTables + 16 * i;
      guest::StackFrame frame(c);
      const uint32_t l = frame.Alloc(8), k = frame.Alloc(8), t = frame.Alloc(8);
      KeyedLookupSingleton::Lookup(c, l, languageName);
      KeyedLookupSingleton::Lookup(c, k, key);
      KeyedLookupSingleton::Lookup(c, t, name);
      const uint32_t cell = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
          c, LookupSlot(db, kDbFindCell), db, t, k, l, 1);
      if (cell && memory::Ref<TextCell>(cell).type == kCellWString) {
        const uint32_t string = memory::Ref<TextCell>(cell).string;
        text = string ? memory::Load32(string) : 0;
        LookupRegistry(self).tag.tableName = name;
        // A string cell without text ends the search at once, so later tables aren't asked and the
        // not-found message follows.
        if (text == 0) break;
      }
    }
  }
  if (text == 0) {
    guest::NoteStandInNotFound(key, table ? "its text table" : "the default text tables");
    if (table) guest::NoteStandInNotFound(table, "the text database's tables");
    guest::StackFrame frame(c);
    const uint32_t prefix = frame.Alloc(32);
    memory::Store8(prefix, 0);
    // The position of the language index in this list picks the prefix: language 7 is entry 2, at
    // byte offset 16. Other languages get an empty prefix.
    static constexpr int32_t kPrefixCodes[5] = {9, 10, 7, 12, 16};
    for (uint32_t i = 0; i < 5; ++i)
      if (language == kPrefixCodes[i]) memory::WriteGuestCString(prefix, memory::ReadGuestCString(kNotFoundPrefixes + 8 * i, 8), 32);
    // The key is cut so that the formatted text keeps to its 512 bytes.
    const uint32_t shortKey = frame.Alloc(448);
    memory::WriteGuestCString(shortKey, key ? memory::ReadGuestCString(key, 440) : std::string(), 448);
    const uint32_t narrow = frame.Alloc(512);
    guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(c, libs::kSprintfAddress, narrow,
                                                                         kNotFoundFormat, prefix, shortKey);
    platform::kNarrowToWide(c, notFound, narrow);
    // The message goes through the same loop as a found text, so its length is limited and its
    // tags are expanded too.
    text = notFound;
  }

  int32_t n = 0;
  // Each call advances n, which is both the write position and the number tested against maximum.
  auto put = [&](uint16_t u) { memory::Store16(out + 2 * uint32_t(n++), u); };
  for (uint32_t p = text; n < maximum;) {
    const uint16_t u = memory::Load16(p);
    if (u == 0) break;
    if (u != '$') {
      put(u);
      p += 2;
      continue;
    }
    // The key goes along because the stat tag reads the hero and slot digits from it.
    const uint32_t next = ParseTag(key, p, TagRecordOf(self));
    if (next == 0) {
      // An invalid tag isn't an error: the dollar sign is copied as plain text, and reading goes
      // on with the unit after it.
      put(u);
      p += 2;
      continue;
    }
    const uint32_t result = KeyedLookupExpandTag(c, self, TagRecordOf(self));
    // A tag that parses but has no result shows the marker. That text is narrow, so it is read
    // byte by byte, while results are read in units.
    const uint32_t from = result ? result : kBadTagMarker;
    // The expansion is copied as it stands; dollar signs inside it aren't parsed again.
    for (uint32_t i = 0; n < maximum; ++i) {
      const uint16_t v = result ? memory::Load16(from + 2 * i) : memory::Load8(from + i);
      if (v == 0) break;
      put(v);
    }
    p = next;
  }
  // The terminator isn't part of the count, so it can land at index maximum.
  memory::Store16(out + 2 * uint32_t(n < 0 ? 0 : n), 0);
  return out;
}
GUEST_ROUTINE(kLookUpTextAt, KeyedLookupLookUpText, guest::Thiscall);

uint32_t KeyedLookupLookUpTextStatic(X86Context& c, uint32_t self, uint32_t key, uint32_t table) {
  // Uses the same lookup slot with one static buffer as the output, so the returned text holds
  // until the next call.
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
      c, LookupSlot(self, kSlotLookUpText), self, key, StaticTextBuffer, kStaticTextMaximum, table);
}
GUEST_ROUTINE(KeyedLookupSlotEntry(kSlotLookUpTextStatic), KeyedLookupLookUpTextStatic, guest::Thiscall);

}  // namespace script
