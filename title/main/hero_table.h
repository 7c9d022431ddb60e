#pragma once
// The campaign progress of the fifteen heroes: lock, level, experience and points, and nine
// upgrade sub-records of (kind, level) pairs per hero, saved byte for byte with the save data;
// the upgrade values and power stats computed from them with the text database's stat tables.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/state/hero_table.h"

namespace mainloop {

// The hero table's records, declared with the title's shared state.
using state::HeroSubRecord;
using state::HeroRecord;
using state::kHeroCount;
using state::kHeroSubRecordCount;
using state::kHeroPairCount;
using state::HeroTableRecords;
using state::kPlayerSlotBase;
using state::kPlayerSlotSize;
using state::kPlayerSlotHealth;
using state::kPlayerSlotEnergy;
using state::kHeroSetLevelAt;
using state::kHeroGetSubRecordByteAt;
using state::kHeroGetSubRecordByteAtNameAt;
using state::kHeroGetSubRecordFirstByteAt;
using state::kHeroNextLevelExperienceAt;
using state::kHeroGetLevelProgressAt;
using state::kHeroStatLookupAt;
using state::kHeroMenuEntryAt;
using state::kStatTableGetValueAt;
using state::kRollHeroPowerChanceAt;
using state::kTryHeroPowerProcAt;
using state::kHeroApplyStagedPairAt;
using state::kHeroRevertStagedPairAt;
using state::kHeroPowerStatValueAt;
using state::kHeroTrackValueKindAt;
using state::kHeroTrackValueAAt;
using state::kHeroTrackValueBAt;
using state::kHeroTrackValueFloorAt;
using state::kHeroTrackValueSlotAt;
using state::kUpgradeLevelKeyCount;
using state::kUpgradeLevelKeys;
using state::UpgradeLevelKey;

// The hero table's own routines without a known address.
inline constexpr uint32_t kHeroInitAt = 0x7139D;               // InitHero in the image
inline constexpr uint32_t kHeroUnlockHeroAt = 0x71521;        // ApplyStats in the image
inline constexpr uint32_t kHeroUnlockRange7To14At = 0x72079;  // UnlockHeroRange in the image
inline constexpr uint32_t kHeroSetLevelsFromTextAt = dispatch::TitleEntry(10, 0x70B);
inline constexpr uint32_t kHeroGetPointsAt = dispatch::TitleEntry(10, 0x70C);
inline constexpr uint32_t kHeroSetAllSubRecordCountsAt = 0x70C94;  // SetPowerBytes in the image
inline constexpr uint32_t kHeroPairCodeAt = dispatch::TitleEntry(10, 0x70E);
inline constexpr uint32_t kHeroSetPairAt = dispatch::TitleEntry(10, 0x70F);
inline constexpr uint32_t kHeroStagePairAt = dispatch::TitleEntry(10, 0x710);
inline constexpr uint32_t kHeroSaveAt = dispatch::TitleEntry(10, 0x711);
inline constexpr uint32_t kHeroLoadAt = dispatch::TitleEntry(10, 0x712);
inline constexpr uint32_t kSetEquippedPowerLevelByNameAt = dispatch::TitleEntry(10, 0x713);
inline constexpr uint32_t kFormatHeroNumberAt = dispatch::TitleEntry(10, 0x715);
// Services of other subsystems without a known address: the sorted text-entry list of the
// game-session services and the count of a player slot's equipped powers.
inline constexpr uint32_t kTextEntryListInsertSortedAt = dispatch::TitleEntry(16, 0x700);
inline constexpr uint32_t kCountPlayerSlotPowersAt = 0x7F11D;

// The staged pair change.
struct StagedPair {
  uint8_t oldKind, oldLevel, newKind, newLevel;  // +0
  int32_t pair;                                  // +4
  int32_t hero;                                  // +8
  int32_t subRecord;                             // +12
};
static_assert(sizeof(StagedPair) == 16);

inline constexpr uint32_t kHeroTableBytes = kHeroCount * sizeof(HeroRecord);  // 1800
inline constexpr uint32_t kHeroExtrasBytes = 23;
inline constexpr int32_t kHeroMaxLevel = 20;
GUEST_UNLOCATED_DATA(HeroExtrasBlock, 10, 0x70040, kHeroExtrasBytes);
GUEST_UNLOCATED_DATA(StagedPairRecord, 10, 0x70060, sizeof(StagedPair));
// SetLevelsFromText's work buffer: lists longer than this are cut.
inline constexpr uint32_t kHeroLevelsWorkBytes = 512;
GUEST_UNLOCATED_DATA(HeroLevelsWorkBuffer, 10, 0x70080, kHeroLevelsWorkBytes);

// Tables of names of the title's data: texts in fixed slots and the tables of their addresses.
template <uint32_t N>
struct NameTableValue {
  uint32_t names[N];
};
template <uint32_t N>
constexpr NameTableValue<N> MakeNameTable(uint32_t texts, uint32_t stride) {
  NameTableValue<N> v{};
  for (uint32_t i = 0; i < N; ++i) v.names[i] = texts + stride * i;
  return v;
}
// These stand in for the game's data.
GUEST_STAND_IN_TEXTS(kHeroNameTexts, 10, 0x70280, 16, "Hero0", "Hero1", "Hero2", "Hero3", "Hero4", "Hero5",
                     "Hero6", "Hero7", "Hero8", "Hero9", "Hero10", "Hero11", "Hero12", "Hero13", "Hero14");
GUEST_STAND_IN_VALUE(NameTableValue<kHeroCount>, kHeroNames, 10, 0x70370, (MakeNameTable<kHeroCount>(kHeroNameTexts, 16)));
inline constexpr uint32_t kNumberKeyCount = 21;
GUEST_STAND_IN_TEXTS(kNumberKeyTexts, 10, 0x703B0, 4, "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11",
                     "12", "13", "14", "15", "16", "17", "18", "19", "20");
GUEST_STAND_IN_VALUE(NameTableValue<kNumberKeyCount>, kNumberKeys, 10, 0x70410,
                     (MakeNameTable<kNumberKeyCount>(kNumberKeyTexts, 4)));
// Found in the image: the one table HeroTable::NextLevelExperience reads and hands the entry of to a call.
GUEST_LOCATE(kNumberKeys, 0, guest::TableAddress(0x70C6B, 1).For(guest::kHanded).Of(1));
GUEST_STAND_IN_TEXTS(kKindNameTextsB, 10, 0x70470, 8, "k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7");
GUEST_STAND_IN_VALUE(NameTableValue<8>, kKindNamesB, 10, 0x704B0, (MakeNameTable<8>(kKindNameTextsB, 8)));
GUEST_STAND_IN_TEXT(kPairEntryPrefix, 10, 0x704D0, "up_");
GUEST_STAND_IN_TEXT(kHeroDecimalFormat, 10, 0x704D8, "%d");
GUEST_STAND_IN_TEXT(kExperienceTable, 10, 0x704E0, "experience");
// Found in the image: what HeroTable::NextLevelExperience hands GetFloatByKeys.
GUEST_LOCATE(kExperienceTable, 0, guest::CallArgument(0x70C6B, 0x45340, 1, 0).Of(1));
GUEST_STAND_IN_TEXT(kThresholdRow, 10, 0x704F0, "threshold");
// Found in the image: what HeroTable::NextLevelExperience hands GetFloatByKeys.
GUEST_LOCATE(kThresholdRow, 0, guest::CallArgument(0x70C6B, 0x45340, 1, 2).Of(1));
GUEST_STAND_IN_TEXT(kPointsRow, 10, 0x70500, "points");
// Found in the image: what HeroTable::SetLevel hands GetIntByKeys.
GUEST_LOCATE(kPointsRow, 0, guest::CallArgument(0x71310, 0x45381, 1, 2).Of(1));

// Power stats and chance rolls.
inline constexpr uint32_t kRollStatChanceAt = 0x70FEC;
inline constexpr uint32_t kStatTableGetNamed17At = 0x69C46;
inline constexpr uint32_t kStatTableGetNamed18At = dispatch::TitleEntry(10, 0x718);
inline constexpr uint32_t kStatTableGetNamed19At = dispatch::TitleEntry(10, 0x719);
// A power descriptor's second name and its stat table reference (table name at +4, hero
// index byte at +70).
inline constexpr uint32_t kDescriptorSecondName = 260;
inline constexpr uint32_t kDescriptorStatTable = 780;
inline constexpr uint32_t kStatTableName = 4;
inline constexpr uint32_t kStatTableHero = 70;
// A player slot's equipped powers ({id, level}, 8 bytes each) and a hero character's player.
inline constexpr uint32_t kPlayerSlotPowers = 0x8C;
inline constexpr uint32_t kHeroCharacterPlayer = 872;

// These stand in for the game's data.
GUEST_STAND_IN_TEXTS(kKindNameTextsA, 10, 0x70510, 8, "_k0", "_k1", "_k2", "_k3", "_k4", "_k5", "_k6", "_k7");
GUEST_STAND_IN_VALUE(NameTableValue<8>, kKindNamesA, 10, 0x70550, (MakeNameTable<8>(kKindNameTextsA, 8)));
GUEST_IMAGE_VALUE(NameTableValue<8>, kLevelNames, 0x1DFD80);
GUEST_STAND_IN_TEXT(kSpecialColumn, 10, 0x705D0, "damage");
// Found in the image: the one address StatTableRef::GetValue pushes (for stricmp).
GUEST_LOCATE(kSpecialColumn, 0, guest::PushedAddress(0x70DF4, 1).Of(1));
GUEST_STAND_IN_VALUE(float, kSpecialFloorFactor, 10, 0x705D8, 0.25f);
GUEST_STAND_IN_TEXT(kChanceColumn, 10, 0x705E0, "chance");
// Found in the image: what RollStatChance hands GetFloatByKeys first.
GUEST_LOCATE(kChanceColumn, 0, guest::CallArgument(0x70FEC, 0x45340, 1, 1).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kChanceBonusSuffix, 10, 0x705E8, "_chance");
// Found in the image: the address RollStatChance pushes besides the chance column (which it hands to
// Exists and to the value's read): the suffix it appends to the column.
GUEST_LOCATE(kChanceBonusSuffix, 0,
             guest::PushedAddress(0x70FEC, 1).OtherThan(guest::AddressOf(kChanceColumn)).OfDistinct(1));
// Found in the image: the columns StatTableRef::GetNamed18 and GetNamed19 hand GetValue (after
// the multiply flag, the hero and the table), in the routine TryHeroPowerProc or RollHeroPowerChance calls that calls
// GetValue once (none of the power-name search's routines calls it; of TryHeroPowerProc's
// calls, GetNamed17 also does, and is left out).
GUEST_STAND_IN_TEXT(kNamed18Column, 10, 0x705F0, "procamount");
GUEST_LOCATE(kNamed18Column, 0,
             guest::CallArgument(kTryHeroPowerProcAt, kStatTableGetValueAt, 1, 3)
                 .Of(1)
                 .ThroughCallThatCalls(kStatTableGetValueAt, 1, 0, kStatTableGetNamed17At));
GUEST_STAND_IN_TEXT(kNamed19Column, 10, 0x70600, "procchance");
GUEST_LOCATE(kNamed19Column, 0,
             guest::CallArgument(kRollHeroPowerChanceAt, kStatTableGetValueAt, 1, 3).Of(1).ThroughCallThatCalls(kStatTableGetValueAt, 1));
// The scale of a 16-bit random value, and the update steps per unit of an effect's duration.
GUEST_STAND_IN_VALUE(float, kRandomScale, 10, 0x70610, 1.0f / 65536.0f);
// Found in the image: RollStatChance's only float constant, the scale of its draw.
GUEST_LOCATE(kRandomScale, 0, guest::FloatRead(0x70FEC, 1).Of(1).Within(1.0e-9, 1.0));
// The amount scale is the image's update steps per second (0x1B4948), declared with the game
// objects' constants.
inline constexpr guest::ImageConstant<float, 0x1B4948> kAmountScale;

// Hero upgrade values: the bonus row, the power stat's column and bonus table, the per-hero
// tables of the kind track, the special column with its two bonus tables, the bonus prefixes
// and the bounds.
// These stand in for the game's data.
GUEST_STAND_IN_TEXT(kBonusRow, 10, 0x70620, "bonus");
// Found in the image: what HeroStatLookup hands GetFloatByKeys.
GUEST_LOCATE(kBonusRow, 0, guest::CallArgument(0x711AE, 0x45340, 1, 2).Of(1));
GUEST_STAND_IN_TEXT(kPowerStatColumn, 10, 0x70628, "power");
// Found in the image: what HeroTable::PowerStatValue hands GetFloatByKeys.
GUEST_LOCATE(kPowerStatColumn, 0, guest::CallArgument(0x7125C, 0x45340, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kPowerBonusTable, 10, 0x70630, "powerbonus");
// Found in the image: what HeroTable::PowerStatValue hands HeroStatLookup.
GUEST_LOCATE(kPowerBonusTable, 0, guest::CallArgument(0x7125C, 0x711AE, 1, 3).Of(1));
GUEST_STAND_IN_TEXTS(kPerHeroKeyTextsB, 10, 0x70640, 16, "traitsB0", "traitsB1", "traitsB2", "traitsB3", "traitsB4",
                     "traitsB5", "traitsB6", "traitsB7", "traitsB8", "traitsB9", "traitsB10", "traitsB11", "traitsB12",
                     "traitsB13", "traitsB14");
GUEST_STAND_IN_VALUE(NameTableValue<kHeroCount>, kPerHeroKeysB, 10, 0x70730,
                     (MakeNameTable<kHeroCount>(kPerHeroKeyTextsB, 16)));
GUEST_STAND_IN_TEXT(kTrackSpecialColumn, 10, 0x70770, "armour");
GUEST_STAND_IN_TEXT(kTrackSpecialBonusTable, 10, 0x70780, "armourbonus");
GUEST_STAND_IN_TEXT(kTrackOtherBonusTable, 10, 0x70790, "traitbonus");
GUEST_STAND_IN_TEXT(kBonusPrefixA, 10, 0x707A0, "a");
// Found in the image: what HeroTable::AttributeValueA hands strcpy for its bonus tables.
GUEST_LOCATE(kBonusPrefixA, 0, guest::CallArgument(0x715C7, 0x161EB0, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kBonusPrefixB, 10, 0x707A4, "b");
// Found in the image: what HeroTable::AttributeRank hands strcpy for its bonus tables.
GUEST_LOCATE(kBonusPrefixB, 0, guest::CallArgument(0x71968, 0x161EB0, 1, 1).Of(1));
GUEST_STAND_IN_VALUE(float, kUpgradeOne, 10, 0x707A8, 1.0f);
GUEST_STAND_IN_VALUE(float, kTrackLowerBound, 10, 0x707AC, 0.0f);
// Found in the image: the one float HeroTable::AttributeRank compares the rank's value with.
GUEST_LOCATE(kTrackLowerBound, 0, guest::FloatRead(0x71968, 1).For(guest::kCompared).Within(-1.0e6, 1.0e6));

// The attribute tracks: the attribute table and its column A, factor table A, the per-hero
// key table A, value column 1 and the upper bound, standing in for the image's names and value.
GUEST_STAND_IN_TEXT(kAttributeTable, 10, 0xD6000, "attributes");
// Found in the image: what HeroTable::AttributeValueA hands GetFloatByKeys.
GUEST_LOCATE(kAttributeTable, 0, guest::CallArgument(0x715C7, 0x45340, 1, 0).Of(1));
GUEST_STAND_IN_TEXT(kAttributeColumnA, 10, 0xD6010, "attribute");
// Found in the image: what HeroTable::AttributeValueA hands GetFloatByKeys.
GUEST_LOCATE(kAttributeColumnA, 0, guest::CallArgument(0x715C7, 0x45340, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kFactorTableA, 10, 0xD6020, "factors");
GUEST_STAND_IN_TEXT(kValueColumn1, 10, 0xD6030, "value1");
// Found in the image: the column HeroTable::AttributeValueC hands on with its flag (argument word 1)
// set and not with it clear.
GUEST_LOCATE(kValueColumn1, 0, guest::PushedAddress(0x71A68, 1).WhenArgument(1, 1).NotWhen(0).Of(1));
GUEST_STAND_IN_VALUE(float, kTrackUpperBound, 10, 0xD6040, 1000.0f);
// Found in the image: the one float HeroTable::AttributeValueC compares the value with.
GUEST_LOCATE(kTrackUpperBound, 0, guest::FloatRead(0x71A68, 1).For(guest::kCompared).Within(-1.0e6, 1.0e9));
GUEST_STAND_IN_TEXTS(kPerHeroKeyTextsA, 10, 0xD6100, 16, "traitsA0", "traitsA1", "traitsA2", "traitsA3", "traitsA4",
                     "traitsA5", "traitsA6", "traitsA7", "traitsA8", "traitsA9", "traitsA10", "traitsA11", "traitsA12",
                     "traitsA13", "traitsA14");
GUEST_STAND_IN_VALUE(NameTableValue<kHeroCount>, kPerHeroKeysA, 10, 0xD6200,
                     (MakeNameTable<kHeroCount>(kPerHeroKeyTextsA, 16)));
// The player slot's fields the track values read: its level byte, the first and second scale
// and the first and second extra value.
inline constexpr uint32_t kPlayerSlotLevel = 0x04;
inline constexpr uint32_t kPlayerSlotFirstScale = 0x20;
inline constexpr uint32_t kPlayerSlotSecondScale = 0x24;
inline constexpr uint32_t kPlayerSlotFirstExtra = 0x38;
inline constexpr uint32_t kPlayerSlotSecondExtra = 0x3C;
// The rank and value pair of the slot's last track: rank fields (16-bit) and value fields for
// flags 1 and 0, and the slot's hero character.
inline constexpr uint32_t kPlayerSlotValue1 = 0x30;
inline constexpr uint32_t kPlayerSlotValue0 = 0x34;
inline constexpr uint32_t kPlayerSlotRank1 = 0x40;
inline constexpr uint32_t kPlayerSlotRank0 = 0x42;
inline constexpr uint32_t kPlayerSlotHeroCharacter = 0x6C;
// The attribute tracks' entries: tracks A and B of a slot, the rank and value of its last track,
// and the hero menu entry that shows them.
inline constexpr uint32_t kHeroAttributeValueAAt = 0x715C7;
inline constexpr uint32_t kHeroAttributeValueBAt = 0x71797;
inline constexpr uint32_t kHeroAttributeRankAt = 0x71968;
inline constexpr uint32_t kHeroAttributeValueCAt = 0x71A68;
// Columns of the last track chosen by a flag (0 or 1), and the scale of its rank, standing in
// for the image's names and value.
// Found in the image: each pair is one choice by the routine's flag (argument word 1), handed to
// the table lookup and the bonuses' names; each column is the one its routine hands on with the flag
// at its value and not at the other, however a compiler writes the choice (a branch, a conditional
// move, a select computed from the two addresses).
GUEST_STAND_IN_TEXT(kRankColumn0, 10, 0xD6300, "rank0");
GUEST_LOCATE(kRankColumn0, 0, guest::PushedAddress(0x71968, 1).WhenArgument(1, 0).NotWhen(1).Of(1));
GUEST_STAND_IN_TEXT(kRankColumn1, 10, 0xD6310, "rank1");
GUEST_LOCATE(kRankColumn1, 0, guest::PushedAddress(0x71968, 1).WhenArgument(1, 1).NotWhen(0).Of(1));
GUEST_STAND_IN_TEXT(kValueColumn0, 10, 0xD6320, "value0");
GUEST_LOCATE(kValueColumn0, 0, guest::PushedAddress(0x71A68, 1).WhenArgument(1, 0).NotWhen(1).Of(1));
GUEST_STAND_IN_VALUE(float, kRankScale, 10, 0xD6330, 10.0f);
// Found in the image: the one float HeroTable::AttributeRank multiplies the rank's value by.
GUEST_LOCATE(kRankScale, 0, guest::FloatRead(0x71968, 1).For(guest::kMultiplied).Within(1.0e-6, 1.0e6));

// Whether the text database has a value for three names (each looked up as a key).
bool HeroStatExists(X86Context& c, uint32_t table, uint32_t column, uint32_t row);
// The bonus sum of kinds 2 to 7 of a sub-record, each from the table prefix + kind name + column.
double HeroBonusSum(X86Context& c, int32_t hero, int32_t sub, uint32_t column, uint32_t prefix);

// The record of a hero, or 0 for an index outside the table: hero indices reach the table
// from saves and scripts.
inline uint32_t HeroRecordAt(int32_t hero) {
  return uint32_t(hero) < kHeroCount ? HeroTableRecords + sizeof(HeroRecord) * uint32_t(hero) : 0;
}

}  // namespace mainloop

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace mainloop {

inline constexpr guest::Entry<kTextEntryListInsertSortedAt, guest::Cdecl,
                              void(uint32_t)>
    kTextEntryListInsertSorted;

}  // namespace mainloop
