#pragma once
// The text lookup of the name registry: a key's UTF-16 text of the current language from the
// text database, with the tags written into it ($name(arguments)) expanded into button
// glyphs, player figures, script values, other texts, stat figures and text parameters.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/script/entries.h"

namespace script {

inline constexpr uint32_t kParseTagAt = dispatch::TitleEntry(12, 0x7CA);
inline constexpr uint32_t kExpandTagAt = dispatch::TitleEntry(12, 0x7CB);
inline constexpr uint32_t kFindTextByKeysAt = dispatch::TitleEntry(12, 0x7CC);
inline constexpr uint32_t kParseIntAt = dispatch::TitleEntry(12, 0x7CD);
inline constexpr uint32_t kParseBoolAt = dispatch::TitleEntry(12, 0x7CE);
inline constexpr uint32_t kIsSpaceCharAt = dispatch::TitleEntry(12, 0x7CF);
inline constexpr uint32_t kSkipSpacesAt = dispatch::TitleEntry(12, 0x7D0);

inline constexpr uint32_t kTagUnits = 128;         // a tag name or argument and its zero
inline constexpr uint32_t kTagArguments = 4;
inline constexpr int32_t kStaticTextMaximum = 511;
inline constexpr int32_t kNestedTextMaximum = 511;
// Nested text tags may name texts that name them again; deeper nesting expands to nothing.
inline constexpr int32_t kNestedTextDepthLimit = 8;

// The tags in the order they are tried.
enum TextTag : uint32_t {
  kTagScriptValue, kTagButton, kTagHealth, kTagText, kTagFrontEndD, kTagFrontEndBC, kTagStat, kTagFrontEndA,
  kTagEnergy, kTagParam, kTagCount,
};

// Texts and constants of the lookup (texts of the title's data; their wording is free except
// the marker's nine characters and the not-found prefix "NF:").
// These stand in for the game's data.
GUEST_STAND_IN_TEXTS(kDefaultTextTables, 12, 0x70620, 16, "Text", "Menus", "Hud", "Powers");
// Found in the image: the names KeyedLookup::LookUpText hands Lookup for the tables it tries in
// their order, the calls of Lookup handed a text of the image (the language's and the key's are
// the caller's), or the entries of a table its one such call reads in a loop.
GUEST_LOCATE(kDefaultTextTables, 0, guest::CallArgument(0x7062E, 0x6FC67, 1, 0).InTheOrderTheyRun().DataArgumentOnly().Of(4).OrWalkedTable());
GUEST_LOCATE(kDefaultTextTables, 1, guest::CallArgument(0x7062E, 0x6FC67, 2, 0).InTheOrderTheyRun().DataArgumentOnly().Of(4).OrWalkedTable());
GUEST_LOCATE(kDefaultTextTables, 2, guest::CallArgument(0x7062E, 0x6FC67, 3, 0).InTheOrderTheyRun().DataArgumentOnly().Of(4).OrWalkedTable());
GUEST_LOCATE(kDefaultTextTables, 3, guest::CallArgument(0x7062E, 0x6FC67, 4, 0).InTheOrderTheyRun().DataArgumentOnly().Of(4).OrWalkedTable());
GUEST_NEEDED(kDefaultTextTables, guest::kEveryElement, "a text looked up without its table is not found and shows as the "
                                                       "not-found text");
// Not-found prefixes of the languages 9, 10, 7, 12 and 16.
GUEST_STAND_IN_TEXTS(kNotFoundPrefixes, 12, 0x70660, 8, "EN:", "ES:", "DE:", "FR:", "IT:");
// Found in the image: the text KeyedLookup::LookUpText copies (strcpy) where every way to the copy found
// the language code equal to the prefix's language, by compares or a case of a jump table, or the entry
// the code selects in the table of texts its one copy is handed one from.
GUEST_LOCATE(kNotFoundPrefixes, 0, guest::CallArgument(0x7062E, 0x161EB0, 1, 1).WhereAWordIs(guest::kEqual, 9).Of(1));
GUEST_LOCATE(kNotFoundPrefixes, 1, guest::CallArgument(0x7062E, 0x161EB0, 1, 1).WhereAWordIs(guest::kEqual, 10).Of(1));
GUEST_LOCATE(kNotFoundPrefixes, 2, guest::CallArgument(0x7062E, 0x161EB0, 1, 1).WhereAWordIs(guest::kEqual, 7).Of(1));
GUEST_LOCATE(kNotFoundPrefixes, 3, guest::CallArgument(0x7062E, 0x161EB0, 1, 1).WhereAWordIs(guest::kEqual, 12).Of(1));
GUEST_LOCATE(kNotFoundPrefixes, 4, guest::CallArgument(0x7062E, 0x161EB0, 1, 1).WhereAWordIs(guest::kEqual, 16).Of(1));
GUEST_STAND_IN_TEXT(kNotFoundFormat, 12, 0x70690, "NF:%s%s");
// Found in the image: what KeyedLookup::LookUpText hands sprintf.
GUEST_LOCATE(kNotFoundFormat, 0, guest::CallArgument(0x7062E, 0x1620E6, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kBadTagMarker, 12, 0x706A0, "<BADTAG!>");
GUEST_STAND_IN_TEXTS(kTagNames, 12, 0x706B0, 16, "var", "button", "health", "text", "menuvalue", "menuchoice",
                     "stat", "menupage", "energy", "param");
GUEST_STAND_IN_TEXT(kTagIntegerFormat, 12, 0x70750, "%d");
GUEST_STAND_IN_TEXT(kTagMissFormat, 12, 0x70754, "?%s?");
GUEST_STAND_IN_TEXT(kTagFloatFormat1, 12, 0x70760, "%.1f");
GUEST_STAND_IN_TEXT(kTagFloatFormat2, 12, 0x70768, "%.0f%%");
GUEST_STAND_IN_TEXT(kTagCounterFormat, 12, 0x70770, "%d");
// Button names: the first five give glyphs, the next five print game-session counters.
GUEST_STAND_IN_TEXTS(kButtonNames, 12, 0x70780, 16, "a", "b", "x", "y", "black", "coins", "gems", "keys",
                     "orbs", "lives");
GUEST_STAND_IN_TEXT(kMenuChoiceName, 12, 0x70820, "first");
GUEST_STAND_IN_TEXT(kStatKeyPrefix, 12, 0x70830, "p_");
// Columns whose stat figure scales with the hero's level when a scale cell exists.
GUEST_STAND_IN_TEXTS(kStatScaledColumns, 12, 0x70840, 16, "damage", "radius", "duration");
GUEST_STAND_IN_TEXT(kStatLevelScaleTable, 12, 0x70870, "levelscale");
// Columns of the slot after the powers: two player stat figures and the power stat value.
GUEST_STAND_IN_TEXTS(kStatFigureColumns, 12, 0x70880, 16, "health", "energy", "power");
// Columns of the tracks that keep a lower bound begin with this ten-character name.
GUEST_STAND_IN_TEXT(kStatFloorColumnPrefix, 12, 0x708B0, "resistance");
GUEST_STAND_IN_VALUE(float, kStatLevelBase, 12, 0x708C0, 1.0f);
GUEST_STAND_IN_VALUE(float, kStatRounding, 12, 0x708C4, 0.5f);
GUEST_STAND_IN_VALUE(float, kStatDisplayScale, 12, 0x708C8, 100.0f);
// The static text of LookUpTextStatic (512 units), the tag result (128 units) and the narrow
// result that follows it.
GUEST_UNLOCATED_DATA(StaticTextBuffer, 12, 0x70900, 1024);
GUEST_UNLOCATED_DATA(TagResultBuffer, 12, 0x70D00, 256);
GUEST_UNLOCATED_DATA(TagNarrowBuffer, 12, 0x70E00, 128);
// Words of other subsystems that the tags print, whose addresses are not known here: the five
// game-session counters, the front end's value words A to D and the two stat figures of
// each player.
GUEST_UNLOCATED_DATA(SessionCounterWords, 16, 0x70000, 20);
GUEST_UNLOCATED_DATA(FrontEndValueWords, 30, 0x70000, 16);
GUEST_UNLOCATED_DATA(PlayerStatFigures, 25, 0x70000, 16);
// The script object read when there is no shared script.
inline constexpr uint32_t kDefaultScriptObject = 0x1DF280;

}  // namespace script
