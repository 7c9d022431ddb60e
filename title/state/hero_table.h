#pragma once
// The hero table's records that the whole title reads: the fifteen heroes' progress records
// with their upgrade sub-records, the player slots' fields these families read, the row
// keys of upgrade levels and the entries of the hero table's routines that other families
// call. The hero table's routines are the main loop's (title/main/hero_table.h).

#include <cstddef>
#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"

namespace state {

struct HeroSubRecord {
  uint8_t count;        // +0  pairs in use, at most 5
  uint8_t pairs[5][2];  // +1  {kind 0..7, level 0..7}
};
static_assert(sizeof(HeroSubRecord) == 11);

struct HeroRecord {
  uint8_t locked;             // +0
  uint8_t byteB;              // +1
  uint8_t byteC;              // +2
  uint8_t level;              // +3
  int32_t points;             // +4
  float experience;           // +8
  float span;                 // +12
  float threshold;            // +16
  HeroSubRecord subRecords[9];  // +20
  uint8_t spare;              // +119
};
static_assert(sizeof(HeroRecord) == 120 && offsetof(HeroRecord, subRecords) == 20);

inline constexpr uint32_t kHeroCount = 15;
inline constexpr uint32_t kHeroSubRecordCount = 9;
inline constexpr uint32_t kHeroPairCount = 5;
GUEST_DATA(HeroTableRecords, 0x1DF638, kHeroCount * sizeof(HeroRecord));

// The player slots' fields these families read.
inline constexpr uint32_t kPlayerSlotBase = 0x44A820;
inline constexpr uint32_t kPlayerSlotSize = 184;
inline constexpr uint32_t kPlayerSlotHealth = 0x0C;
inline constexpr uint32_t kPlayerSlotEnergy = 0x44;

// Routines of the hero table and its values (given addresses and unlocated entries).
inline constexpr uint32_t kHeroSetLevelAt = 0x71310;
inline constexpr uint32_t kHeroGetSubRecordByteAt = 0x70B9B;
inline constexpr uint32_t kHeroGetSubRecordByteAtNameAt = 0x70BB1;
inline constexpr uint32_t kHeroGetSubRecordFirstByteAt = 0x70BD5;
inline constexpr uint32_t kHeroNextLevelExperienceAt = 0x70C6B;
inline constexpr uint32_t kHeroGetLevelProgressAt = 0x70C57;
inline constexpr uint32_t kHeroStatLookupAt = 0x711AE;
inline constexpr uint32_t kHeroMenuEntryAt = 0x71DD3;
inline constexpr uint32_t kStatTableGetValueAt = 0x70DF4;
inline constexpr uint32_t kRollHeroPowerChanceAt = 0x71E94;
inline constexpr uint32_t kTryHeroPowerProcAt = 0x71F66;
inline constexpr uint32_t kHeroApplyStagedPairAt = dispatch::TitleEntry(10, 0x700);
inline constexpr uint32_t kHeroRevertStagedPairAt = dispatch::TitleEntry(10, 0x701);
inline constexpr uint32_t kHeroPowerStatValueAt = 0x7125C;  // RecomputeStat in the image
inline constexpr uint32_t kHeroTrackValueKindAt = dispatch::TitleEntry(10, 0x703);
inline constexpr uint32_t kHeroTrackValueAAt = dispatch::TitleEntry(10, 0x704);
inline constexpr uint32_t kHeroTrackValueBAt = dispatch::TitleEntry(10, 0x705);
inline constexpr uint32_t kHeroTrackValueFloorAt = dispatch::TitleEntry(10, 0x706);
inline constexpr uint32_t kHeroTrackValueSlotAt = dispatch::TitleEntry(10, 0x707);

// Row keys of base values by upgrade level (a sub-record's count or a given level): a table of the
// image of the keys' addresses, which stands in here with keys of ours.
inline constexpr uint32_t kUpgradeLevelKeyCount = 8;
GUEST_STAND_IN_TEXTS(kUpgradeLevelKeyTexts, 10, 0x70000, 8, "lvl0", "lvl1", "lvl2", "lvl3", "lvl4", "lvl5", "lvl6",
                     "lvl7");
GUEST_UNREACHED(kUpgradeLevelKeyTexts, guest::kEveryElement, "the upgrade-level key table (kUpgradeLevelKeys)",
                "they are the stand-in table's own keys; a table read from the disc points at the disc's");
struct UpgradeLevelKeyTable {
  uint32_t keys[kUpgradeLevelKeyCount];
};
constexpr UpgradeLevelKeyTable MakeUpgradeLevelKeyTable() {
  UpgradeLevelKeyTable t{};
  for (uint32_t i = 0; i < kUpgradeLevelKeyCount; ++i) t.keys[i] = kUpgradeLevelKeyTexts + 8 * i;
  return t;
}
GUEST_STAND_IN_VALUE(UpgradeLevelKeyTable, kUpgradeLevelKeys, 10, 0x707C0, MakeUpgradeLevelKeyTable());
// Found in the image: the table HeroTable::PowerStatValue reads its row key from by the level.
GUEST_LOCATE(kUpgradeLevelKeys, 0, guest::TableAddress(0x7125C, 1).Of(1));
// The row key of an upgrade level. Levels come from sub-record counts that saves carry, so the
// index is kept inside the table.
inline uint32_t UpgradeLevelKey(uint32_t level) {
  return memory::Load32(kUpgradeLevelKeys.kAddress + 4 * (level < kUpgradeLevelKeyCount ? level : kUpgradeLevelKeyCount - 1));
}

}  // namespace state
