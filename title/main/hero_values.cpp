#include <string>

#include "host/runtime/fpu.h"
#include "title/libs/entries.h"
#include "title/main/hero_table.h"
#include "title/script/hero_sub_record_names.h"
#include "title/script/keyed_lookup.h"
#include "title/script/text_database.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x45340, Cdecl, float(uint32_t table, uint32_t column, uint32_t row)> kValuesGetFloatByKeys;

uint32_t ValuesName(uint32_t table, uint32_t index) {
  return memory::Ref<NameTableValue<8>>(table).names[index < 8 ? index : 7];
}
uint32_t PerHeroKeyB(int32_t hero) {
  return memory::Ref<NameTableValue<kHeroCount>>(kPerHeroKeysB.kAddress).names[uint32_t(hero) < kHeroCount ? hero : 0];
}

}  // namespace

// Exists(table, column, row): the text database has a value for the three names.
bool HeroStatExists(X86Context& c, uint32_t table, uint32_t column, uint32_t row) {
  guest::StackFrame frame(c);
  const uint32_t t = frame.Alloc(8), k = frame.Alloc(8), r = frame.Alloc(8);
  script::kKeyedLookupSingletonLookup(c, t, table);
  script::kKeyedLookupSingletonLookup(c, k, column);
  script::kKeyedLookupSingletonLookup(c, r, row);
  const uint32_t db = core::kTextDatabaseInstance(c);
  const uint32_t hasValue = memory::Load32(memory::Load32(db) + 4 * script::kDbHasValue);
  return guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(c, hasValue, db, t, k, r) != 0;
}
// The bonuses of a sub-record's pairs of one kind, from the table's bonus row.
float HeroStatLookup(X86Context& c, int32_t hero, int32_t sub, int32_t kind, uint32_t table) {
  double sum = 0.0;
  const uint32_t record = HeroRecordAt(hero);
  if (record == 0 || uint32_t(sub) >= kHeroSubRecordCount) return 0.0f;
  for (uint32_t p = 0; p < memory::Ref<HeroRecord>(record).subRecords[sub].count && p < kHeroPairCount; ++p) {
    const uint8_t pairKind = memory::Ref<HeroRecord>(record).subRecords[sub].pairs[p][0];
    const uint32_t level = ValuesName(kLevelNames.kAddress, memory::Ref<HeroRecord>(record).subRecords[sub].pairs[p][1]);
    if (int32_t(pairKind) == kind && HeroStatExists(c, table, level, kBonusRow))
      sum = fpu::Round(c, sum + double(kValuesGetFloatByKeys(c, table, level, kBonusRow)));
  }
  return float(sum);
}
GUEST_ROUTINE(kHeroStatLookupAt, HeroStatLookup, guest::Cdecl);

// The bonus sum of kinds 2 to 7, each from the table prefix + kind name + column.
double HeroBonusSum(X86Context& c, int32_t hero, int32_t sub, uint32_t column, uint32_t prefix) {
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(32);
  double sum = 0.0;
  for (uint32_t k = 2; k <= 7; ++k) {
    memory::FillGuest(name, 0, 32);
    const std::string joined = memory::ReadGuestCString(prefix, 32) +
                               memory::ReadGuestCString(ValuesName(kKindNamesA.kAddress, k), 32) +
                               memory::ReadGuestCString(column, 32);
    // The names keep to the buffer's 31 characters.
    memory::WriteGuestCString(name, joined.substr(0, 31), 32);
    sum = fpu::Round(c, sum + double(HeroStatLookup(c, hero, sub, int32_t(k), name)));
  }
  return sum;
}

float HeroPowerStatValue(X86Context& c, int32_t hero, int32_t sub, int32_t level) {
  double v = kValuesGetFloatByKeys(c, script::kGetHeroSubRecordName(c, hero, sub), kPowerStatColumn, UpgradeLevelKey(uint32_t(level)));
  const double b = HeroStatLookup(c, hero, sub, 7, kPowerBonusTable);
  if (b > 0.0) v = fpu::Round(c, fpu::Round(c, b + kUpgradeOne()) * v);
  return float(v);
}
GUEST_ROUTINE(kHeroPowerStatValueAt, HeroPowerStatValue, guest::Cdecl);

float HeroTrackValueKind(X86Context& c, int32_t hero, uint32_t column, int32_t sub, int32_t level) {
  double base = kValuesGetFloatByKeys(c, PerHeroKeyB(hero), column, UpgradeLevelKey(uint32_t(level)));
  const bool special = crt::kStricmp(c, column, kTrackSpecialColumn) == 0;
  const double b = HeroStatLookup(c, hero, sub, special ? 5 : 3, special ? kTrackSpecialBonusTable : kTrackOtherBonusTable);
  if (b > 0.0) base = fpu::Round(c, base + b);
  return float(base);
}
GUEST_ROUTINE(kHeroTrackValueKindAt, HeroTrackValueKind, guest::Cdecl);

// A track value that negative bonuses lower, but never below the lower bound.
float HeroTrackValueFloor(X86Context& c, int32_t hero, uint32_t table, uint32_t column, int32_t sub, int32_t level) {
  double value = kValuesGetFloatByKeys(c, table, column, UpgradeLevelKey(uint32_t(level)));
  if (level > 0) {
    const double b = HeroBonusSum(c, hero, sub, column, kBonusPrefixB);
    if (b < 0.0) value = fpu::Round(c, value + b);
  }
  const double bound = kTrackLowerBound();
  return float(value < bound ? bound : value);
}
GUEST_ROUTINE(kHeroTrackValueFloorAt, HeroTrackValueFloor, guest::Cdecl);

namespace {

// The player slot of a hero: the first slot when it plays that hero, else the second.
uint32_t TrackSlotOf(int32_t hero) {
  return int32_t(memory::Load32(kPlayerSlotBase)) == hero ? kPlayerSlotBase : kPlayerSlotBase + kPlayerSlotSize;
}

// An attribute table value at an upgrade level with the bonus sum of prefix A added when it
// is positive.
double TrackValueWithBonus(X86Context& c, int32_t hero, uint32_t column, uint32_t prefix, int32_t sub,
                           int32_t level) {
  double value = kValuesGetFloatByKeys(c, kAttributeTable, column, UpgradeLevelKey(uint32_t(level)));
  if (level > 0) {
    const double b = HeroBonusSum(c, hero, sub, column, prefix);
    if (b > 0.0) value = fpu::Round(c, value + b);
  }
  return value;
}

// factor(slot level, hero) x (scale x value), the factor from factor table A. Levels come from
// the slot record; the key index stays inside the number-key table.
float ScaledTrackValue(X86Context& c, int32_t hero, int32_t sub, int32_t level, uint32_t scaleOffset) {
  const double value = TrackValueWithBonus(c, hero, kAttributeColumnA, kBonusPrefixA, sub, level);
  const uint32_t slot = TrackSlotOf(hero);
  const int32_t slotLevel = int8_t(memory::Load8(slot + kPlayerSlotLevel));
  const uint32_t levelKey = memory::Ref<NameTableValue<kNumberKeyCount>>(kNumberKeys.kAddress)
                                .names[slotLevel < 0 ? 0 : slotLevel < int32_t(kNumberKeyCount) ? slotLevel : kNumberKeyCount - 1];
  const uint32_t heroKey =
      memory::Ref<NameTableValue<kHeroCount>>(kPerHeroKeysA.kAddress).names[uint32_t(hero) < kHeroCount ? hero : 0];
  const double factor = kValuesGetFloatByKeys(c, kFactorTableA, levelKey, heroKey);
  const double scaled = fpu::Round(c, double(memory::LoadF32(slot + scaleOffset)) * value);
  return float(fpu::Round(c, factor * scaled));
}

}  // namespace

float HeroTrackValueA(X86Context& c, int32_t hero, int32_t sub, int32_t level) {
  return ScaledTrackValue(c, hero, sub, level, kPlayerSlotFirstScale);
}
GUEST_ROUTINE(kHeroTrackValueAAt, HeroTrackValueA, guest::Cdecl);

float HeroTrackValueB(X86Context& c, int32_t hero, int32_t sub, int32_t level) {
  return ScaledTrackValue(c, hero, sub, level, kPlayerSlotSecondScale);
}
GUEST_ROUTINE(kHeroTrackValueBAt, HeroTrackValueB, guest::Cdecl);

// A track value on top of one of the slot's extra values: the first for value column 1, the
// second for any other column; never above the upper bound.
float HeroTrackValueSlot(X86Context& c, int32_t hero, uint32_t ignored, uint32_t column, int32_t sub, int32_t level) {
  (void)ignored;
  const double value = TrackValueWithBonus(c, hero, column, kBonusPrefixB, sub, level);
  const uint32_t slot = TrackSlotOf(hero);
  const bool first = crt::kStricmp(c, column, kValueColumn1) == 0;
  const double extra = memory::LoadF32(slot + (first ? kPlayerSlotFirstExtra : kPlayerSlotSecondExtra));
  const double total = fpu::Round(c, extra + value);
  const double bound = kTrackUpperBound();
  return float(total > bound ? bound : total);
}
GUEST_ROUTINE(kHeroTrackValueSlotAt, HeroTrackValueSlot, guest::Cdecl);

}  // namespace mainloop
