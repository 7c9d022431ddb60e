#pragma once
// Table files: the loader that parses a pack's table item into the text database, drops the
// rows of other languages, registers every name and packs the kept names and texts toward the
// start of the item's own buffer; the table record's life (construction, name release) and the
// maintenance that takes tables out again.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/script/entries.h"
#include "title/script/text_database.h"

namespace script {

// One record per loaded file name in the database's load statistics.
struct TableLoadStats {
  char name[32];       // +0   the file name given to Load, at most 31 characters
  float seconds;       // +32
  float secondTime;    // +36  always 0
  uint32_t fileSize;   // +40
  int32_t growth;      // +44  change of the registry's memory figure over the load
};
static_assert(sizeof(TableLoadStats) == 48 && offsetof(TableLoadStats, fileSize) == 40);

// What the registry's memory report fills: blocks in use and their bytes.
struct RegistryUsage {
  uint32_t blocks;
  uint32_t bytes;
};

inline constexpr uint32_t kTextDatabaseLoadAt = 0x44D79;
// The table record's own routines and the loader's helpers.
inline constexpr uint32_t kTextTableConstructAt = dispatch::TitleEntry(12, 0x7C2);
inline constexpr uint32_t kTextTableDestructAt = dispatch::TitleEntry(12, 0x7C3);
inline constexpr uint32_t kTextTableReleaseNameAt = dispatch::TitleEntry(12, 0x7C4);
inline constexpr uint32_t kTextTableForgetNameAt = dispatch::TitleEntry(12, 0x7C5);
inline constexpr uint32_t kTextDatabasePackTableAt = dispatch::TitleEntry(12, 0x7C6);
inline constexpr uint32_t kTextDatabaseIndexCellAt = dispatch::TitleEntry(12, 0x7C7);
inline constexpr uint32_t kTextDatabaseForgetNameAt = dispatch::TitleEntry(12, 0x7C8);
inline constexpr uint32_t kIsMarkedTableNameAt = dispatch::TitleEntry(12, 0x7C9);

// The table record's construction capacities and growth steps.
inline constexpr int32_t kTableInitialColumns = 2;
inline constexpr int32_t kTableInitialRows = 2;
inline constexpr uint16_t kTableNameGrowth = 2;
inline constexpr uint16_t kTableCellGrowth = 5;

// These stand in for the game's data.
GUEST_STAND_IN_TEXT(kTextTableTag, 12, 0x70600, "TextTable");
// Found in the image: what TextDatabase::Load hands AllocWithTag.
GUEST_LOCATE(kTextTableTag, 0, guest::CallArgument(0x44D79, 0x558DF, 1, 1).Of(1));
// The name the load's timer is given.
GUEST_STAND_IN_TEXT(kTableLoadTimerFormat, 12, 0x70610, "TextLoad %s");
// Found in the image: what TextDatabase::Load hands the load timer.
GUEST_LOCATE(kTableLoadTimerFormat, 0, guest::CallArgument(0x44D79, 0x64598, 1, 1).Of(1));

// The load report's heading lines (three before the files, one before the total) and the
// formats of a file's line and of the total line.
// These stand in for the game's data.
GUEST_STAND_IN_TEXTS(kLoadReportHeadings, 12, 0x70F00, 64, "Text database loads",
                     "file                              sec     KB  names KB", "----", "----");
GUEST_STAND_IN_TEXT(kLoadReportLineFormat, 12, 0x71000, "%-31s %4d %6d %6d");
GUEST_STAND_IN_TEXT(kLoadReportTotalFormat, 12, 0x71020, "total %d s (%d + %d) %d KB, names %d KB");

}  // namespace script
