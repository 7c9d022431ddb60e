#pragma once
// The title's store of named tables: cells hold numbers and texts, found by the registered
// names of table, column and row through the cell index; text tables hold one row per
// language.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/script/entries.h"
#include "title/script/keyed_hash_table.h"
#include "title/script/text_index.h"

namespace script {

struct TextCell {
  uint32_t type;    // +0  0 empty, 1 number, 2 8-bit text, 3 UTF-16 text, 5 unset
  float number;     // +4
  uint32_t string;  // +8  NameKey of the text (types 2 and 3)
};
static_assert(sizeof(TextCell) == 12);
enum TextCellType : uint32_t { kCellEmpty = 0, kCellNumber = 1, kCellString = 2, kCellWString = 3, kCellUnset = 5 };

struct TextTable {
  uint32_t file;          // +0   NameKey of the file name
  uint32_t name;          // +4   name text while loading, then its NameKey
  int32_t columnCount;    // +8
  int32_t rowCount;       // +12
  GrowArray columnNames;  // +16
  GrowArray rowNames;     // +36
  GrowArray cells;        // +56  column-major: column * rowCount + row
  uint32_t poolLow;       // +76
  uint32_t poolHigh;      // +80
};
static_assert(sizeof(TextTable) == 84);

struct TextDatabase {
  uint32_t vtable;         // +0
  GrowArray tables;        // +4   TextTable pointers in load order
  KeyedHashTable index;    // +24  CellKey -> TextCell pointer
  int32_t languageCode;    // +80  -1 until the first GetLanguageName
  uint32_t languageName;   // +84
  GrowArray loadStats;     // +88
  uint32_t filter;         // +108

  static void Create(X86Context& c);
  static uint32_t Construct(X86Context& c, uint32_t self);
};
static_assert(offsetof(TextDatabase, index) == 24 && offsetof(TextDatabase, loadStats) == 88 &&
              sizeof(TextDatabase) == 112);

struct TextDatabaseVtable {
  uint32_t slots[kTextDatabaseSlotCount];
};
constexpr TextDatabaseVtable MakeTextDatabaseVtable() {
  TextDatabaseVtable v{};
  for (uint32_t s = 0; s < kTextDatabaseSlotCount; ++s) v.slots[s] = TextDatabaseSlotEntry(s);
  return v;
}
enum TextDatabaseSlot : uint32_t {
  kDbLoad = 0, kDbUnloadFile = 1, kDbUnloadTable = 2, kDbSetTableFilter = 3, kDbFindCell = 4,
  kDbTryGetFloat = 5, kDbTryGetInt = 6, kDbTryGetString = 7, kDbTryGetWString = 8, kDbGetFloat = 9,
  kDbGetInt = 10, kDbGetString = 11, kDbGetWString = 12, kDbGetCellText = 13, kDbHasValue = 14,
  kDbHasKey = 15, kDbHasTable = 16, kDbHasColumn = 17, kDbHasRow = 18, kDbColumnCount = 19,
  kDbRowCount = 20, kDbColumnIndex = 21, kDbRowIndex = 22, kDbColumnName = 23, kDbRowName = 24,
  kDbCellAt = 25, kDbGetFloatAt = 26, kDbGetIntAt = 27, kDbGetStringAt = 28, kDbGetWStringAt = 29,
  kDbIsLanguageName = 30, kDbGetLanguageName = 31, kDbAddCell = 32, kDbInternTable = 33,
  kDbReleaseAllNames = 34, kDbReportIndex = 35, kDbDrawLoadReport = 36, kDbDeletingDestructor = 37,
};

inline constexpr uint32_t kTextDatabaseCreateAt = 0x44A6F;
inline constexpr uint32_t kTextDatabaseConstructAt = 0x44A18;
inline constexpr uint32_t kCreateTextSingletonsAt = 0x44A96;
inline constexpr int32_t kTextIndexCapacity = 11500;
inline constexpr int32_t kTableListCapacity = 30;

GUEST_FIXED_VALUE(TextDatabaseVtable, kTextDatabaseVtable, 12, 0x70300, MakeTextDatabaseVtable(),
                  guest::kFixedOwnEntries);
GUEST_FIXED_VALUE(uint32_t, kTextStoreBaseVtable, 12, 0x70400, kTextStoreBaseDeletingDestructorAt,
                  guest::kFixedOwnEntries);
// The language table: {code, name} pairs up to a null name. The names are the title's own
// language name texts.
struct LanguageEntry {
  int32_t code;
  uint32_t name;
};
struct LanguageTableValue {
  LanguageEntry entries[6];
};
GUEST_FIXED_VALUE(LanguageTableValue, kLanguageTable, 12, 0x70410,
                  (LanguageTableValue{{{9, 0x1B85AC}, {10, 0x1B85A4}, {7, 0x1B8594}, {12, 0x1B858C},
                                       {16, 0x1B859C}, {0, 0}}}),
                  "the game's own value: its five languages' codes and the addresses of their names in the image");
// What GetFloat answers without a number cell.
// These stand in for the game's data.
GUEST_STAND_IN_VALUE(float, kTextDefaultFloat, 12, 0x70440, 0.0f);
// Found in the image: the one float constant GetFloat loads (at its address, or through a register
// a compiler chooses between its address and the cell's number by), in slot 9 of the table
// TextDatabase::TextDatabase stores into its object.
GUEST_LOCATE(kTextDefaultFloat, 0,
             guest::InConstructedTable(0x44A18, 9, guest::FloatRead(0, 1).OrLoadedThroughARegister().Of(1))
                 .Within(-1.0e9, 1.0e9));
GUEST_STAND_IN_TEXT(kTextDatabaseTag, 12, 0x70450, "TextDatabase");
// Found in the image: what TextDatabase::Create hands AllocWithTag.
GUEST_LOCATE(kTextDatabaseTag, 0, guest::CallArgument(0x44A6F, 0x558DF, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kTextIndexName, 12, 0x70460, "TextIndex");
// Found in the image: what TextDatabase::TextDatabase hands the cell index's constructor with its
// capacity, 11,500 (the one text of the image among that call's arguments).
GUEST_LOCATE(kTextIndexName, 0,
             guest::CallArgument(0x44A18, guest::kAnyTitleRoutine, 1, guest::kTheDataArgument).Handed(11500).Of(1));
// GetCellText's shared result buffer (64 characters and a zero) and its number formats.
GUEST_UNLOCATED_DATA(CellTextBuffer, 12, 0x70480, 65);
GUEST_STAND_IN_TEXT(kCellIntegerFormat, 12, 0x704D0, "%d");
GUEST_STAND_IN_TEXT(kCellFloatFormat, 12, 0x704D8, "%f");
// The table the last FindTable found.
GUEST_UNLOCATED_GLOBAL(uint32_t, CachedTextTable, 12, 0x70470, 0);

}  // namespace script
