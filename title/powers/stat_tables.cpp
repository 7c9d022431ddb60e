// The powers' stat tables: a reference names a table of the text database, loads its two
// growth factors once, and reads every other stat at a level on each query.

#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power_base.h"
#include "title/state/hero_table.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::ThisCdecl;
using guest::Thiscall;

// The key names go in as string addresses. GrowthStat passes the stat as the column and the
// category as the row.
constexpr Entry<0x45340, Cdecl, float(uint32_t table, uint32_t column, uint32_t row)> kStatsGetFloatByKeys;
// Index into the database object's method table, in 4-byte entries, so slot 14 is read 56 bytes
// past the table's start.
constexpr uint32_t kStatsHasValueSlot = 14;

// The level keys: one name per power level.
constexpr uint32_t kStatsLevelKeys = 0x1E3958;
// The text database's category of power stats and the names of the stats.
constexpr uint32_t kStatsCategory = 0x1BC544;
// These are guest addresses of name strings and are handed on as they are. The two growth names
// are read by Load, while cost and value B are queried on each call.
constexpr uint32_t kStatsEnergyGrowth = 0x1BD474;
constexpr uint32_t kStatsValueGrowth = 0x1BD4DC;
constexpr uint32_t kStatsEnergyCost = 0x1BD46C;
constexpr uint32_t kStatsValueB = 0x1BD4C8;
// Read from the program image when GetValueB needs it, and applied only when the bonus roll
// succeeds.
constexpr guest::ImageConstant<float, 0x1B4788> kStatsBonusFactor;
// Size of the name field without its terminator. A name of exactly 64 characters fills the field,
// and nameEnd then closes the string.
constexpr uint32_t kStatsNameLength = 64;

// The key table holds 4-byte string addresses and the level indexes it directly. Level 4 reads the
// word at 0x1E3958 + 16 = 0x1E3968, and level 0 is the first entry.
uint32_t StatsLevelKey(int32_t level) { return memory::Load32(kStatsLevelKeys + 4 * uint32_t(level)); }

// The common path of the per-level getters. It takes heroIndex and the table name from the object
// on each call, so a change to either shows at the next query. The loaded flag is not consulted.
float NamedStat(X86Context& c, uint32_t self, uint32_t stat, int32_t level) {
  const StatTableRef& r = memory::Ref<StatTableRef>(self);
  // The name is passed as an address inside the object, not as a copy, so the object has to stay
  // in place while the query runs.
  return script::kStatTableGetValue(c, self, 0, r.heroIndex, self + offsetof(StatTableRef, name), stat, StatsLevelKey(level));
}

// A growth factor of the table, or 0 when the database has none.
float GrowthStat(X86Context& c, uint32_t tableName, uint32_t stat) {
  // The three key records live in this guest stack frame and must outlast the has-value call,
  // which receives their addresses.
  guest::StackFrame frame(c);
  const uint32_t category = frame.Alloc(8), statKey = frame.Alloc(8), tableKey = frame.Alloc(8);
  script::kKeyedLookupSingletonLookup(c, category, kStatsCategory);
  script::kKeyedLookupSingletonLookup(c, statKey, stat);
  script::kKeyedLookupSingletonLookup(c, tableKey, tableName);
  const uint32_t db = core::kTextDatabaseInstance(c);
  // The first word of the database object is its method table. The entry is fetched through it on
  // each call, so the object's own implementation answers.
  const uint32_t hasValue = memory::Load32(memory::Load32(db) + 4 * kStatsHasValueSlot);
  // The answer is a byte, so only the low 8 bits are tested. Asking first is what lets a missing
  // stat become 0 without reaching the float getter.
  if ((guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(c, hasValue, db, tableKey, statKey,
                                                                                 category) &
       0xFF) == 0)
    return 0.0f;
  // The float getter takes the plain name addresses, not the key records built above.
  return kStatsGetFloatByKeys(c, tableName, stat, kStatsCategory);
}

}  // namespace

// Writes just the method table, the loaded flag and the first name byte, which is enough to make
// the name an empty string. heroIndex and both growth factors keep whatever the memory held, so
// they need a value before they are read. Returns self, as the constructor's callers expect the
// object back.
uint32_t StatTableRef::Construct(uint32_t self) {
  StatTableRef& r = memory::Ref<StatTableRef>(self);
  r.vtable = kStatTableRefVtable;
  r.loaded = 0;
  r.name[0] = 0;
  return self;
}
// Binds the routine to its guest address, with self passed in the thiscall manner.
GUEST_ROUTINE(kStatTableConstructAt, StatTableRef::Construct, guest::Thiscall);

// Puts this class's own method table back and does nothing more: the name is stored inside the
// object, so there is no separate block to release.
void StatTableRef::Destruct(uint32_t self) { memory::Ref<StatTableRef>(self).vtable = kStatTableRefVtable; }
GUEST_ROUTINE(kStatTableDestructAt, StatTableRef::Destruct, guest::Thiscall);

// Bit 0 of flags decides whether the memory is released: 1 and 3 free the object, 0 and 2 leave
// it. The address is returned in both cases, but after a free it must not be used to reach the
// object.
uint32_t StatTableRef::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  memory::Ref<StatTableRef>(self).vtable = kStatTableRefVtable;
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kStatTableDeletingDestructorAt, StatTableRef::DeletingDestructor, guest::Thiscall);

// Copies the name first and then looks up both factors by that stored copy, so a longer name is
// searched by its first 64 characters. The result is 1 even when a factor is missing. A repeated
// call reads everything again, because loaded is set here but not checked.
uint8_t StatTableRef::Load(X86Context& c, uint32_t self, uint32_t tableName) {
  // strncpy of 64 characters: the rest of the field is filled with zeros.
  const std::string name = memory::ReadGuestCString(tableName, kStatsNameLength);
  // Clearing the whole field before the copy removes the tail of an earlier, longer name. The
  // source was already read into a host string, so clearing cannot damage it.
  memory::FillGuest(self + offsetof(StatTableRef, name), 0, kStatsNameLength);
  memory::CopyToGuest(self + offsetof(StatTableRef, name), name.data(), name.size());
  // The terminator for a name that fills all 64 bytes. It must be in place before the lookups
  // below read the name as a string.
  memory::Ref<StatTableRef>(self).nameEnd = 0;
  const float energy = GrowthStat(c, self + offsetof(StatTableRef, name), kStatsEnergyGrowth);
  memory::Ref<StatTableRef>(self).energyGrowth = energy;
  const float value = GrowthStat(c, self + offsetof(StatTableRef, name), kStatsValueGrowth);
  memory::Ref<StatTableRef>(self).valueGrowth = value;
  // Set last, after both factors have been stored.
  memory::Ref<StatTableRef>(self).loaded = 1;
  return 1;
}
GUEST_ROUTINE(kStatTableLoadAt, StatTableRef::Load, guest::Thiscall);

// Returns the stat as the table query gives it. energyGrowth is not applied here.
float StatTableRef::GetEnergyCost(X86Context& c, uint32_t self, int32_t level) {
  return NamedStat(c, self, kStatsEnergyCost, level);
}
GUEST_ROUTINE(kStatTableGetEnergyCostAt, StatTableRef::GetEnergyCost, guest::Thiscall);

float StatTableRef::GetNamed16(X86Context& c, uint32_t self, int32_t level) {
  return NamedStat(c, self, 0x1BD4C0, level);
}
GUEST_ROUTINE(kStatTableGetNamed16At, StatTableRef::GetNamed16, guest::Thiscall);

// Reads the stat, then rolls for the bonus with the same hero, table, stat and level key. Each
// call rolls again, so two calls at one level can give different results. With a stat of 10 and a
// factor of 1.5, a successful roll gives 15 and a failed one 10.
float StatTableRef::GetValueB(X86Context& c, uint32_t self, int32_t level) {
  const double v = NamedStat(c, self, kStatsValueB, level);
  const StatTableRef& r = memory::Ref<StatTableRef>(self);
  if ((mainloop::kRollStatChance(c, r.heroIndex, self + offsetof(StatTableRef, name), kStatsValueB, StatsLevelKey(level)) &
       0xFF) != 0)
    return float(fpu::Round(c, v * double(kStatsBonusFactor())));
  return float(v);
}
GUEST_ROUTINE(kStatTableGetValueBAt, StatTableRef::GetValueB, guest::Thiscall);

// The rest of the named getters, each the same query of its own stat.
float StatTableGetNamed00(X86Context& c, uint32_t self, int32_t level) { return NamedStat(c, self, 0x1BD48C, level); }
GUEST_ROUTINE(0x69B92, StatTableGetNamed00, guest::Thiscall);
// The numbers in these names do not follow the stat addresses: 01 reads 0x1BD484, which lies below
// the 0x1BD48C of 00. Take the address from the getter itself when adding or checking one.
float StatTableGetNamed01(X86Context& c, uint32_t self, int32_t level) { return NamedStat(c, self, 0x1BD484, level); }
GUEST_ROUTINE(0x932C4, StatTableGetNamed01, guest::Thiscall);
float StatTableGetNamed02(X86Context& c, uint32_t self, int32_t level) { return NamedStat(c, self, 0x1BD494, level); }
GUEST_ROUTINE(0x932EC, StatTableGetNamed02, guest::Thiscall);
float StatTableGetNamed03(X86Context& c, uint32_t self, int32_t level) { return NamedStat(c, self, 0x1BD49C, level); }
GUEST_ROUTINE(0x93314, StatTableGetNamed03, guest::Thiscall);
float StatTableGetNamed04(X86Context& c, uint32_t self, int32_t level) { return NamedStat(c, self, 0x1BD4A4, level); }
GUEST_ROUTINE(0x9333C, StatTableGetNamed04, guest::Thiscall);
float StatTableGetNamed05(X86Context& c, uint32_t self, int32_t level) { return NamedStat(c, self, 0x1BD4B4, level); }
GUEST_ROUTINE(0x93364, StatTableGetNamed05, guest::Thiscall);
float StatTableGetNamed06(X86Context& c, uint32_t self, int32_t level) { return NamedStat(c, self, 0x1BD4D0, level); }
GUEST_ROUTINE(0x9338C, StatTableGetNamed06, guest::Thiscall);
float StatTableGetNamed07(X86Context& c, uint32_t self, int32_t level) { return NamedStat(c, self, 0x1BD4EC, level); }
GUEST_ROUTINE(0x933B4, StatTableGetNamed07, guest::Thiscall);
float StatTableGetNamed08(X86Context& c, uint32_t self, int32_t level) { return NamedStat(c, self, 0x1BD4F8, level); }
GUEST_ROUTINE(0x933DC, StatTableGetNamed08, guest::Thiscall);
float StatTableGetNamed09(X86Context& c, uint32_t self, int32_t level) { return NamedStat(c, self, 0x1BD504, level); }
GUEST_ROUTINE(0x93404, StatTableGetNamed09, guest::Thiscall);
float StatTableGetNamed10(X86Context& c, uint32_t self, int32_t level) { return NamedStat(c, self, 0x1BD510, level); }
GUEST_ROUTINE(0x9342C, StatTableGetNamed10, guest::Thiscall);
float StatTableGetNamed11(X86Context& c, uint32_t self, int32_t level) { return NamedStat(c, self, 0x1BD518, level); }
GUEST_ROUTINE(0x93454, StatTableGetNamed11, guest::Thiscall);
float StatTableGetNamed12(X86Context& c, uint32_t self, int32_t level) { return NamedStat(c, self, 0x1BD538, level); }
GUEST_ROUTINE(0x9347C, StatTableGetNamed12, guest::Thiscall);
float StatTableGetNamed13(X86Context& c, uint32_t self, int32_t level) { return NamedStat(c, self, 0x1BD548, level); }
GUEST_ROUTINE(0x934A4, StatTableGetNamed13, guest::Thiscall);
float StatTableGetNamed14(X86Context& c, uint32_t self, int32_t level) { return NamedStat(c, self, 0x1BD564, level); }
GUEST_ROUTINE(0x934CC, StatTableGetNamed14, guest::Thiscall);
float StatTableGetNamed15(X86Context& c, uint32_t self, int32_t level) { return NamedStat(c, self, 0x1BD570, level); }
GUEST_ROUTINE(0x934F4, StatTableGetNamed15, guest::Thiscall);
// Number 16 is absent from this run because it is the member GetNamed16 above.
float StatTableGetNamed17(X86Context& c, uint32_t self, int32_t level) { return NamedStat(c, self, 0x1BD57C, level); }
GUEST_ROUTINE(0x69C46, StatTableGetNamed17, guest::Thiscall);
// The stat named at 0x1BD528, read like the getters above (its entry sits with the hero table's
// routines).
float LookupNamedValue1bd528(X86Context& c, uint32_t self, int32_t level) {
  return NamedStat(c, self, 0x1BD528, level);
}
GUEST_ROUTINE(0x714D1, LookupNamedValue1bd528, guest::Thiscall);

}  // namespace powers
