/*
 * Reads the stats of powers from keyed tables, adds the bonuses of the upgrade pairs in the hero's
 * record, and rolls chances against the result. StatTableGetValue does the joining of base and
 * bonuses, and the named getters go through it with their own column. The routines for a hero
 * character first find the equipped power by name, then take its level, then its stats.
 * RollStatChance gathers its bonuses itself and advances SessionRandomState, while the hero power
 * rolls derive their number from GameTick.
 */
#include <string>

#include "host/runtime/fpu.h"
#include "title/libs/entries.h"
#include "title/main/frame.h"
#include "title/main/hero_table.h"
#include "title/main/session.h"
#include "title/math/constants.h"
#include "title/script/hero_sub_record_names.h"
#include "title/script/keyed_lookup.h"
#include "title/script/text_database.h"
#include "title/script/entries.h"
#include "title/main/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x45340, Cdecl, float(uint32_t table, uint32_t column, uint32_t row)> kPowersGetFloatByKeys;
constexpr Entry<0x333A4, Cdecl, uint8_t(uint32_t object, int32_t duration)> kPowersAttachTypedComponentA;

// Widened to double so that callers add up in double and round where they call fpu::Round.
double StatValue(X86Context& c, uint32_t table, uint32_t column, uint32_t row) {
  return kPowersGetFloatByKeys(c, table, column, row);
}

// The player slot whose hero is the hero: the first when it matches, else the second.
uint32_t SlotOfHero(int32_t hero) {
  // The second slot is not compared: a hero that neither slot plays gets it too.
  return int32_t(memory::Load32(kPlayerSlotBase)) == hero ? kPlayerSlotBase : kPlayerSlotBase + kPlayerSlotSize;
}
// The hero's sub-record of a power table among the slot's first n, or -1.
int32_t PowerSubRecord(X86Context& c, int32_t hero, uint32_t table, int32_t n) {
  // A result of 0 or more therefore implies that the hero has a record, which is why callers use
  // HeroRecordAt without checking it again.
  if (HeroRecordAt(hero) == 0) return -1;
  // Limited by the record as well as by n, since a slot may count more powers than the record has
  // sub-records. The names are compared without regard to case.
  for (int32_t i = 0; i < n && i < int32_t(kHeroSubRecordCount); ++i)
    if (crt::kStricmp(c, script::kGetHeroSubRecordName(c, hero, i), table) == 0) return i;
  return -1;
}
uint32_t NameOf(uint32_t table, uint32_t index) {
  // An index past the table takes the last name: 200 reads names[7].
  return memory::Ref<NameTableValue<8>>(table).names[index < 8 ? index : 7];
}
// Pair levels and kinds come from saves: names of the tables are taken within their size.
uint32_t KindNameA(uint8_t kind) { return NameOf(kKindNamesA.kAddress, kind); }
uint32_t LevelName(uint8_t level) { return NameOf(kLevelNames.kAddress, level); }

// The tick roll: one value per update step.
double TickRoll(const X86Context& c) {
  // The product wraps at 32 bits and the upper 16 are kept, giving 0 to 65535 before scaling; tick
  // 0 gives 0xD1CC, or 53708. Rolls within the same tick are equal, so several powers tried in one
  // step are measured against the same number.
  const uint32_t hashed = uint32_t(GameTick) * 0xAF490A95u + 0xD1CCF6E9u;
  return fpu::Round(c, double(hashed >> 16) * kRandomScale());
}

// The equipped power of the hero character's player whose second name is the name.
struct PowerSearch {
  // Zero means that no equipped power matched; callers test this before using either field.
  uint32_t descriptor = 0;
  uint32_t slot = 0;
};
PowerSearch FindEquippedPower(X86Context& c, uint32_t hero, uint32_t name) {
  const int32_t player = int32_t(memory::Load32(hero + kHeroCharacterPlayer));
  // The lowest bit keeps the address within the two slots, whatever the player number is.
  const uint32_t slot = kPlayerSlotBase + kPlayerSlotSize * uint32_t(player & 1);
  for (int32_t i = 0; i < script::kCountEquippedPowers(c, player); ++i) {
    // Each equipped power takes 8 bytes in the slot, with its id in the first 4. An id without a
    // descriptor is passed over.
    const uint32_t d = kPowerDescriptorById(c, int32_t(memory::Load32(slot + kPlayerSlotPowers + 8 * uint32_t(i))));
    if (d && crt::kStricmp(c, d + kDescriptorSecondName, name) == 0) return PowerSearch{d, slot};
  }
  return PowerSearch{};
}
// Needs a successful search, as it reads the name from the descriptor. The stored level byte is
// turned into the effective level before any stat is looked up.
int32_t PowerLevel(X86Context& c, const PowerSearch& p) {
  return kEffectivePowerLevel(c, kHeroGetSubRecordByteAtName(c, p.slot, p.descriptor + kDescriptorSecondName));
}

}  // namespace

// A stat of a power's table with the upgrades the hero bought for the power.
float StatTableGetValue(X86Context& c, uint32_t ref, uint8_t multiply, uint8_t hero, uint32_t table, uint32_t column,
                        uint32_t row) {
  // A stat without a row gives the small threshold constant, not 0.
  if (!HeroStatExists(c, table, column, row)) return math::kSmallThreshold();
  const double base = StatValue(c, table, column, row);
  double sum = 0.0;
  const uint32_t slot = SlotOfHero(hero);
  const int32_t sub = PowerSubRecord(c, hero, table, kCountPlayerSlotPowers(c, slot));
  // When the hero has no sub-record for this table, the base is returned as it is, even with
  // multiply set.
  if (sub < 0) return float(base);
  const HeroSubRecord& s = memory::Ref<HeroRecord>(HeroRecordAt(hero)).subRecords[sub];
  guest::StackFrame frame(c);
  // The lookups take the table name by guest address, so the joined name needs room on the guest
  // stack.
  const uint32_t bonusTable = frame.Alloc(60);
  // The count is a stored byte and may exceed the pairs there is room for, so both limits apply.
  for (uint32_t p = 0; p < s.count && p < kHeroPairCount; ++p) {
    const uint8_t kind = memory::Ref<HeroRecord>(HeroRecordAt(hero)).subRecords[sub].pairs[p][0];
    const uint8_t level = memory::Ref<HeroRecord>(HeroRecordAt(hero)).subRecords[sub].pairs[p][1];
    // Kinds 0 and 1 carry no bonus for a stat.
    if (kind <= 1) continue;
    // The joined name keeps to its 60 bytes.
    const std::string name = memory::ReadGuestCString(table, 60) + memory::ReadGuestCString(KindNameA(kind), 60) +
                             memory::ReadGuestCString(column, 60);
    // 59 characters and the terminator fill the 60 bytes; three parts of 30 characters would be
    // cut from 90 to 59.
    memory::WriteGuestCString(bonusTable, name.substr(0, 59), 60);
    // In a bonus table the level name is the column, while the row stays that of the base stat. A
    // pair without such a row adds nothing.
    if (HeroStatExists(c, bonusTable, LevelName(level), row))
      sum = fpu::Round(c, sum + StatValue(c, bonusTable, LevelName(level), row));
  }
  // In the special column, negative bonuses cannot take the result below base x factor. With a
  // base of 10, bonuses of -9 and a factor of 0.5, say, the result would be 5 instead of 1. This
  // return comes ahead of multiply, which then has no effect.
  if (crt::kStricmp(c, column, kSpecialColumn) == 0 && sum < 0.0) {
    const double floor = fpu::Round(c, base * kSpecialFloorFactor());
    if (floor > fpu::Round(c, base + sum)) return float(floor);
  }
  // With multiply the result is the bonus share alone: base 10 and bonuses of 0.25 give 2.5, and
  // no bonuses give 0. Without it the bonuses are added to the base.
  return float(multiply ? fpu::Round(c, sum * base) : fpu::Round(c, base + sum));
}
GUEST_ROUTINE(kStatTableGetValueAt, StatTableGetValue, guest::ThisCdecl);

// The hero and the table name both come out of the object at ref; the level becomes the row key.
float StatTableGetNamed18(X86Context& c, uint32_t ref, int32_t level) {
  return StatTableGetValue(c, ref, 0, memory::Load8(ref + kStatTableHero), ref + kStatTableName, kNamed18Column,
                           UpgradeLevelKey(uint32_t(level)));
}
GUEST_ROUTINE(kStatTableGetNamed18At, StatTableGetNamed18, guest::Thiscall);

float StatTableGetNamed19(X86Context& c, uint32_t ref, int32_t level) {
  return StatTableGetValue(c, ref, 0, memory::Load8(ref + kStatTableHero), ref + kStatTableName, kNamed19Column,
                           UpgradeLevelKey(uint32_t(level)));
}
GUEST_ROUTINE(kStatTableGetNamed19At, StatTableGetNamed19, guest::Thiscall);

// A table's chance with the bonuses of kind 5, against one draw of the title's generator.
uint8_t RollStatChance(X86Context& c, uint8_t hero, uint32_t table, uint32_t column, uint32_t row) {
  // The chance itself is read under the fixed chance column. The column argument serves to name
  // the bonus table further down.
  if (!HeroStatExists(c, table, kChanceColumn, row)) return 0;
  double chance = StatValue(c, table, kChanceColumn, row);
  const uint32_t slot = SlotOfHero(hero);
  const int32_t n = kCountPlayerSlotPowers(c, slot);
  // Unlike StatTableGetValue, a hero without the power gets no base value here: the roll fails,
  // and the generator is not advanced.
  if (n < 1) return 0;
  const int32_t sub = PowerSubRecord(c, hero, table, n);
  if (sub < 0) return 0;
  guest::StackFrame frame(c);
  const uint32_t bonusTable = frame.Alloc(60);
  const std::string name = memory::ReadGuestCString(column, 60) + memory::ReadGuestCString(kChanceBonusSuffix, 16);
  memory::WriteGuestCString(bonusTable, name.substr(0, 59), 60);
  bool first = true;
  for (uint32_t p = 0; p < memory::Ref<HeroRecord>(HeroRecordAt(hero)).subRecords[sub].count && p < kHeroPairCount;
       ++p) {
    const uint8_t kind = memory::Ref<HeroRecord>(HeroRecordAt(hero)).subRecords[sub].pairs[p][0];
    const uint8_t level = memory::Ref<HeroRecord>(HeroRecordAt(hero)).subRecords[sub].pairs[p][1];
    if (kind != 5) continue;
    // Just the first pair of kind 5 is checked for a row. If it has none, the loop ends and the
    // chance stays at its base; if it has one, later pairs are read without a check.
    if (first && !HeroStatExists(c, bonusTable, LevelName(level), row)) break;
    first = false;
    chance = fpu::Round(c, chance + StatValue(c, bonusTable, LevelName(level), row));
  }
  // One step modulo 2^32, reached after the early returns, so a call that ends sooner leaves the
  // sequence where it was. From state 0 the next state is 1013904223, whose upper 16 bits are
  // 15470.
  SessionRandomState = SessionRandomState * 1664525u + 1013904223u;
  const double r = fpu::Round(c, double(SessionRandomState >> 16) * kRandomScale());
  // The comparison is strict: a chance equal to the draw fails.
  return chance > r ? 1 : 0;
}
GUEST_ROUTINE(kRollStatChanceAt, RollStatChance, guest::Cdecl);

// The chance is the named 19 stat with the hero's bonuses, taken at the effective level. A power
// that is not equipped fails without a roll.
uint8_t RollHeroPowerChance(X86Context& c, uint32_t hero, uint32_t name) {
  const PowerSearch p = FindEquippedPower(c, hero, name);
  if (p.descriptor == 0) return 0;
  const double chance = StatTableGetNamed19(c, p.descriptor + kDescriptorStatTable, PowerLevel(c, p));
  return chance > TickRoll(c) ? 1 : 0;
}
GUEST_ROUTINE(kRollHeroPowerChanceAt, RollHeroPowerChance, guest::Cdecl);

// One roll decides whether the effect happens, and a second stat gives its size. The hero supplies
// the power and its upgrades, while the component goes to the target.
void TryHeroPowerProc(X86Context& c, uint32_t target, uint32_t hero, uint32_t name) {
  const PowerSearch p = FindEquippedPower(c, hero, name);
  if (p.descriptor == 0) return;
  const double chance = kStatTableGetNamed17(c, p.descriptor + kDescriptorStatTable, PowerLevel(c, p));
  if (!(chance > TickRoll(c))) return;
  const double amount = StatTableGetNamed18(c, p.descriptor + kDescriptorStatTable, PowerLevel(c, p));
  // An amount of 0 or less attaches nothing, even after a successful roll. The scaled amount loses
  // its fraction, as the component takes a whole number.
  if (amount > 0.0) kPowersAttachTypedComponentA(c, target, fpu::Truncate(fpu::Round(c, amount * kAmountScale())));
}
GUEST_ROUTINE(kTryHeroPowerProcAt, TryHeroPowerProc, guest::Cdecl);

}  // namespace mainloop
