// The per-player stat cache. Every number is read from the text database under three name
// keys (the hero's name, the stat's name, and the hero's level or the rank of its equipment)
// and kept until the next reset. 0 (or a negative float) marks a value not yet computed, so a
// number that really is 0 is read again on every use.

#include "title/hero/player_stats.h"

#include <algorithm>
#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/player_slots.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Floats read from the guest image at the given addresses, so the arithmetic below uses the
// image's own values.
constexpr guest::ImageConstant<float, 0x1B4990> kStatsHalf;
constexpr guest::ImageConstant<float, 0x1B47FC> kStatsUnset;
constexpr guest::ImageConstant<float, 0x1B47F8> kStatsLaunchThreshold;
constexpr guest::ImageConstant<float, 0x1B4954> kStatsDrawScale;
constexpr guest::ImageConstant<float, 0x1B4948> kStatsDurationScale;
constexpr guest::ImageConstant<float, 0x1B58D8> kStatsLaunchScale;
constexpr guest::ImageConstant<float, 0x1B4950> kStatsHoverLaunchScale;
constexpr guest::ImageConstant<float, 0x1B3D70> kStatsOne;

// Name keys of the database.
constexpr uint32_t kStatsHeroKeysA = 0x1E020C;
// Indexed by the signed level byte of a hero record, as StatsLevelKey does.
constexpr uint32_t kStatsLevelKeys = 0x1E02C0;
constexpr uint32_t kStatsHeroKeysB = 0x1E3818;
constexpr uint32_t kStatsRankKeys = 0x1E3958;
constexpr uint32_t kStatsListNames = 0x1E0020;
constexpr uint32_t kStatsLevelNames[4] = {0x1BBE6C, 0x1BBE58, 0x1BBE44, 0x1BBE30};
constexpr uint32_t kStatsRankFactorName = 0x1BBE18;
constexpr uint32_t kStatsBonusNames[3] = {0x1BBE00, 0x1BBDE8, 0x1BBDD0};  // pair keys 2, 4, 6
// Entries 2 and 3 are the same name. Their rank stats are still cached in separate places.
constexpr uint32_t kStatsRankNames[4] = {0x1BBE90, 0x1BBE80, 0x1BBE9C, 0x1BBE9C};
constexpr uint32_t kStatsLaunchNames[3] = {0x1BBED4, 0x1BBEC8, 0x1BBEBC};
constexpr uint32_t kStatsLaunchBonusName = 0x1BBEA8;
constexpr uint32_t kStatsChanceName = 0x1BB7B4;
constexpr uint32_t kStatsChanceBonusName = 0x1BB79C;
constexpr uint32_t kStatsDurationName = 0x1BBEE0;
constexpr uint32_t kStatsDurationBonusName = 0x1BB780;
constexpr uint32_t kStatsListPrefix = 0x1BAD5C;
constexpr uint32_t kStatsListHeroOneSuffix = 0x1BBDC4;
constexpr uint32_t kStatsListColumn = 0x1BBDB8;
constexpr uint32_t kStatsGlobalTable = 0x1BBEF0;
constexpr uint32_t kStatsGlobalColumn = 0x1BBF00;
constexpr uint32_t kStatsGlobalNames[8] = {0x1BBF60, 0x1BBF54, 0x1BBF48, 0x1BBF3C,
                                           0x1BBF30, 0x1BBF24, 0x1BBF14, 0x1BBF08};
constexpr uint32_t kStatsHeroOneComponentType = 0x1DE5C0;
// Base of an array of 120-byte records indexed by hero. StatsLevelKey reads the byte at offset 3
// of a record.
constexpr uint32_t kStatsHeroRecords = 0x1DF638;
constexpr uint32_t kStatsHeroRecordSize = 120;
constexpr uint32_t kStatsPositionSlot = 1;
constexpr uint32_t kStatsComponentListSlot = 41;
constexpr uint32_t kStatsFindComponentSlot = 2;
constexpr uint32_t kStatsDbHasValueSlot = 14;
constexpr uint32_t kStatsHoverByte = 978;
constexpr int32_t kStatsFramesPerSecond = 60;

PlayerStats& Stats(uint32_t self) { return memory::Ref<PlayerStats>(self); }
// Reads the object's first word as its vtable, then the 4-byte entry at the slot: slot 41 is at
// byte 164. The object must not be null.
uint32_t StatsVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }
uint32_t StatsKey(uint32_t table, int32_t index) { return memory::Load32(table + 4 * uint32_t(index)); }

// The conversion toward zero the stats use: a value outside the 32-bit range gives 0x80000000.
int32_t StatsTruncate(double v) {
  // The lower bound is one below INT32_MIN because truncation drops the fraction: -2147483648.5
  // still becomes -2147483648. NaN fails both comparisons, so it takes this branch too instead of
  // reaching an undefined cast.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return int32_t(v);
}

// The keys shared by most lookups, gathered once per computation so that the hero, power count and
// rank all describe the same state of the owner.
struct StatsKeySet {
  int32_t hero;    // the owner's hero index
  int32_t n;       // equipped powers
  uint32_t rank;   // rank key of sub-record n
};
// Requires a nonzero owner. The hero index is the owner's first word, and the rank key belongs to
// the sub-record whose number is the count of equipped powers, so equipping or removing a power
// changes which rank is read.
StatsKeySet StatsOwnerKeys(X86Context& c, uint32_t self) {
  const uint32_t owner = Stats(self).owner;
  StatsKeySet k;
  k.hero = int32_t(memory::Load32(owner));
  k.n = mainloop::kCountPlayerSlotPowers(c, owner);
  k.rank = StatsKey(kStatsRankKeys, mainloop::kHeroGetSubRecordFirstByte(c, owner, k.n));
  return k;
}
uint32_t StatsLevelKey(int32_t hero) {
  const int8_t level = int8_t(memory::Load8(kStatsHeroRecords + kStatsHeroRecordSize * uint32_t(hero) + 3));
  return StatsKey(kStatsLevelKeys, level);
}
// Uses only k.hero from the key set. The sub-record number is passed separately, which lets
// ComputeLevelStat ask about one that is not the owner's current one.
double StatsLookup(X86Context& c, const StatsKeySet& k, int32_t sub, int32_t pairKey, uint32_t name) {
  return mainloop::kHeroStatLookup(c, k.hero, sub, pairKey, name);
}
// The owner's rank factor of a level-scaled kind: +0x28 for kinds 0 and 1, +0x2C for 2 and 3.
float StatsOwnerRankFactor(uint32_t self, int32_t k) {
  const PlayerSlot& slot = memory::Ref<PlayerSlot>(Stats(self).owner);
  return k < 2 ? slot.rankFactorA : slot.rankFactorB;
}
// Returns the hero object's guest address, not the hero index held in the slot's first word.
uint32_t StatsOwnerHero(uint32_t self) { return memory::Ref<PlayerSlot>(Stats(self).owner).hero; }

// Fills the cache on first use and then answers from it. Without a bonus the value is base * 60,
// so a base of 4 stores 240. The field is 16 bits wide, which holds that product for bases up to
// 546.
int16_t StatsDuration(X86Context& c, uint32_t self) {
  if (Stats(self).duration == 0) {
    const StatsKeySet k = StatsOwnerKeys(c, self);
    const int32_t base = mainloop::kTextDatabaseGetIntByKeys(c, StatsKey(kStatsHeroKeysB, k.hero), kStatsDurationName, k.rank);
    const double h = StatsLookup(c, k, k.n, 3, kStatsDurationBonusName);
    // The bonus is added to the base before scaling. Each step passes through fpu::Round in turn,
    // and merging steps could change the last bits and so the truncated result.
    const int32_t v = h > 0.0 ? StatsTruncate(fpu::Round(c, fpu::Round(c, h + double(base)) * double(kStatsDurationScale())))
                              : base * kStatsFramesPerSecond;
    Stats(self).duration = int16_t(v);
  }
  return Stats(self).duration;
}

void ClearStatsInts(uint32_t self) { std::fill(std::begin(Stats(self).levelInts), std::end(Stats(self).levelInts), 0); }

}  // namespace

// Clearing the owner first matters: Recompute then returns before its duration lookup, which would
// read through the owner. The record stays empty until AttachPlayerStats ties it to a slot.
uint32_t PlayerStats::Construct(X86Context& c, uint32_t self) {
  Stats(self).owner = 0;
  Recompute(c, self);
  ResetValueLists(self);
  return self;
}
GUEST_ROUTINE(kPlayerStatsConstructAt, PlayerStats::Construct, guest::Thiscall);

// The owner must be stored before Recompute, because that call looks up the duration straight away
// from the slot's hero and powers. The slot should therefore be filled in by then.
void AttachPlayerStats(X86Context& c, int32_t i) {
  const uint32_t self = PlayerStatsAddress(i);
  Stats(self).owner = PlayerSlotAddress(i);
  PlayerStats::Recompute(c, self);
  PlayerStats::ResetValueLists(self);
}
GUEST_ROUTINE(kAttachPlayerStatsAt, AttachPlayerStats, guest::Cdecl);

// Leaves the value lists cached. Only AttachPlayerStats and ResetValueLists clear those after
// construction.
int32_t RecomputePlayerStats(X86Context& c, int32_t i) { return PlayerStats::Recompute(c, PlayerStatsAddress(i)); }
GUEST_ROUTINE(kRecomputePlayerStatsAt, RecomputePlayerStats, guest::Cdecl);

// Marks every number as not computed, then fills in the duration alone and returns it. The others
// are computed by their getters on first use. With no owner it returns 0 after the clearing.
int32_t PlayerStats::Recompute(X86Context& c, uint32_t self) {
  PlayerStats& s = Stats(self);
  ClearStatsInts(self);
  for (float& r : s.rankStats) r = -1.0f;
  for (int8_t& n : s.launchCounts) n = 0;
  s.duration = 0;
  // GetBonusFraction and RollChance recompute when their field is below 0, and ComputeLaunchVector
  // when launchBonus is below its own threshold.
  s.chance = s.bonusFraction = s.launchBonus = kStatsUnset();
  if (s.owner == 0) return 0;
  return StatsDuration(c, self);
}
GUEST_ROUTINE(kPlayerStatsRecomputeAt, PlayerStats::Recompute, guest::Thiscall);

void PlayerStats::ResetValueLists(uint32_t self) {
  PlayerStats& s = Stats(self);
  for (uint32_t e = 0; e < kPlayerStatsListCount; ++e) {
    // The -1 marks an empty list for code that reads the entries, while the zero count is what
    // makes GetValueList read it again.
    s.lists[e][0] = -1;
    s.listCounts[e] = 0;
  }
}
GUEST_ROUTINE(kPlayerStatsResetValueListsAt, PlayerStats::ResetValueLists, guest::Thiscall);

// Copies the list for stat s to out as 16-bit values and returns how many there are. Nothing is
// appended after the last value, and out is untouched when the count is 0, so callers must go by
// the count. An empty list is looked up again on every call.
uint32_t PlayerStats::GetValueList(X86Context& c, uint32_t self, uint32_t out, int32_t s) {
  const uint32_t e = uint32_t(s - kPlayerStatsFirstListStat);
  // The lists start at the beginning of the record and take 16 bytes each, so the second list stat
  // is at self + 16. s must lie in the range of the list stats, since e is not checked.
  const uint32_t entry = self + 16 * e;
  const uint32_t countAt = self + offsetof(PlayerStats, listCounts) + e;
  if (memory::Load8(countAt) == 0) {
    guest::StackFrame frame(c);
    const uint32_t text = frame.Alloc(32);
    const int32_t hero = int32_t(memory::Load32(Stats(self).owner));
    uint32_t suffix = 0;
    // Hero 1 has two possible tables. The special suffix is used only while its component list
    // holds the wanted component type; otherwise suffix stays 0 and the asset name is used as for
    // the other heroes.
    if (hero == 1) {
      const uint32_t heroObject = StatsOwnerHero(self);
      const uint32_t list =
          guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StatsVirtual(heroObject, kStatsComponentListSlot), heroObject);
      if (guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, StatsVirtual(list, kStatsFindComponentSlot), list,
                                                                 kStatsHeroOneComponentType) != 0) {
        suffix = kStatsListHeroOneSuffix;
      }
    }
    if (suffix == 0) suffix = components::kGetHeroAssetName(c, hero);
    // The name keeps to the buffer's 31 characters.
    const std::string name = memory::ReadGuestCString(kStatsListPrefix, 32) + memory::ReadGuestCString(suffix, 32);
    memory::WriteGuestCString(text, name.substr(0, 31), 32);

    // Indexed by the stat number s itself, not by the cache index e.
    const uint32_t statName = StatsKey(kStatsListNames, s);
    const uint32_t t = frame.Alloc(8), k = frame.Alloc(8), r = frame.Alloc(8);
    script::kKeyedLookupSingletonLookup(c, t, text);
    script::kKeyedLookupSingletonLookup(c, k, statName);
    script::kKeyedLookupSingletonLookup(c, r, kStatsListColumn);
    const uint32_t db = core::kTextDatabaseInstance(c);
    // Asks whether the cell exists before reading it. The keys go in the order table, stat name,
    // column, the same order kFindByKeys receives them below.
    const uint8_t present = guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        c, StatsVirtual(db, kStatsDbHasValueSlot), db, t, k, r);
    if (present != 0) {
      const uint32_t found = mainloop::kFindByKeys(c, text, statName, kStatsListColumn);
      memory::Store8(countAt, kParseFrameList(c, entry, found));
    } else {
      // Leaves the same empty state as ResetValueLists: a leading -1 and a count of 0.
      memory::Store16(entry, uint16_t(-1));
      memory::Store8(countAt, 0);
    }
  }
  const uint8_t count = memory::Load8(countAt);
  for (uint32_t v = 0; v < count; ++v) memory::Store16(out + 2 * v, memory::Load16(entry + 2 * v));
  return count;
}
GUEST_ROUTINE(kPlayerStatsGetValueListAt, PlayerStats::GetValueList, guest::Thiscall);

// slot chooses the cache cell, while k chooses the stat name and the rank factor. A cell keeps
// whatever k first filled it, so a caller must use the same k with a given slot until the next
// reset.
int32_t PlayerStats::GetLevelIntStat(X86Context& c, uint32_t self, int32_t k, int32_t slot) {
  const uint32_t cacheAt = self + offsetof(PlayerStats, levelInts) + 2 * uint32_t(slot);
  if (int16_t(memory::Load16(cacheAt)) == 0) {
    const StatsKeySet keys = StatsOwnerKeys(c, self);
    const uint32_t heroKey = StatsKey(kStatsHeroKeysA, keys.hero);
    const int16_t base = int16_t(mainloop::kTextDatabaseGetIntByKeys(c, kStatsLevelNames[k & 3], StatsLevelKey(keys.hero), heroKey));
    // The database's factor for this rank and the factor stored in the owner's slot are added
    // together, and the sum multiplies the base.
    const double factor = fpu::Round(
        c, session::kTextDatabaseGetFloatByKeys(c, kStatsRankFactorName, keys.rank, heroKey) + double(StatsOwnerRankFactor(self, k)));
    const double v = fpu::Round(c, fpu::Round(c, double(base) * factor) + double(kStatsHalf()));
    memory::Store16(cacheAt, uint16_t(StatsTruncate(v)));
  }
  const int16_t value = int16_t(memory::Load16(cacheAt));
  // The cell holds the value without the bonus, which is applied afresh to each result. Storing
  // the raised value would apply the bonus again on the next call.
  const double b = GetBonusFraction(c, self);
  if (b > 0.0) {
    const double extra = fpu::Round(c, fpu::Round(c, b * double(value)) + double(kStatsHalf()));
    return int16_t(value + StatsTruncate(extra));
  }
  return value;
}
GUEST_ROUTINE(kPlayerStatsGetLevelIntStatAt, PlayerStats::GetLevelIntStat, guest::Thiscall);

void PlayerStats::GetLevelStats(X86Context& c, uint32_t self, uint32_t out, uint32_t inOut, int32_t k, int32_t slot) {
  memory::Store16(out, uint16_t(GetLevelIntStat(c, self, k, slot)));
  // The incoming float doubles as a request: only a value above kStatsUnset is replaced by the
  // rank stat. Otherwise it is left as it was and no rank lookup happens.
  if (memory::LoadF32(inOut) > kStatsUnset()) memory::StoreF32(inOut, float(GetRankStat(c, self, k)));
}
GUEST_ROUTINE(kPlayerStatsGetLevelStatsAt, PlayerStats::GetLevelStats, guest::Thiscall);

double PlayerStats::GetRankStat(X86Context& c, uint32_t self, int32_t k) {
  // k & 3 below limits only the choice of name. The cache address uses k as given, so k must be a
  // valid index into rankStats.
  const uint32_t at = self + offsetof(PlayerStats, rankStats) + 4 * uint32_t(k);
  if (memory::LoadF32(at) < 0.0f) {
    const StatsKeySet keys = StatsOwnerKeys(c, self);
    memory::StoreF32(at, float(session::kTextDatabaseGetFloatByKeys(c, StatsKey(kStatsHeroKeysB, keys.hero), kStatsRankNames[k & 3], keys.rank)));
  }
  return memory::LoadF32(at);
}
GUEST_ROUTINE(kPlayerStatsGetRankStatAt, PlayerStats::GetRankStat, guest::Thiscall);

// Adds three lookups for the owner's current sub-record, under pair keys 2, 4 and 6, and caches
// the sum. A negative sum is computed again on the next call, because it looks the same as an
// unset field.
double PlayerStats::GetBonusFraction(X86Context& c, uint32_t self) {
  if (Stats(self).bonusFraction < 0.0f) {
    const StatsKeySet k = StatsOwnerKeys(c, self);
    double sum = StatsLookup(c, k, k.n, 2, kStatsBonusNames[0]);
    sum = fpu::Round(c, sum + StatsLookup(c, k, k.n, 4, kStatsBonusNames[1]));
    sum = fpu::Round(c, sum + StatsLookup(c, k, k.n, 6, kStatsBonusNames[2]));
    Stats(self).bonusFraction = float(sum);
  }
  return Stats(self).bonusFraction;
}
GUEST_ROUTINE(kPlayerStatsGetBonusFractionAt, PlayerStats::GetBonusFraction, guest::Thiscall);

uint32_t PlayerStats::RollChance(X86Context& c, uint32_t self) {
  if (Stats(self).chance < 0.0f) {
    const StatsKeySet k = StatsOwnerKeys(c, self);
    const double base = session::kTextDatabaseGetFloatByKeys(c, StatsKey(kStatsHeroKeysB, k.hero), kStatsChanceName, k.rank);
    Stats(self).chance = float(fpu::Round(c, base + StatsLookup(c, k, k.n, 5, kStatsChanceBonusName)));
  }
  // The generator steps on every call, cached chance or not.
  const uint32_t state = memory::Load32(0x2AFA28) * 1664525u + 1013904223u;
  memory::Store32(0x2AFA28, state);
  // Only the upper 16 bits are used, giving a whole number from 0 to 65535 before scaling. The
  // comparison below is strict, so a draw equal to the chance fails.
  const double draw = fpu::Round(c, double(state >> 16) * double(kStatsDrawScale()));
  return double(Stats(self).chance) > draw ? 1 : 0;
}
GUEST_ROUTINE(kPlayerStatsRollChanceAt, PlayerStats::RollChance, guest::Thiscall);

// Writes the direction from the hero to the target, lengthened by the launch power for k. A target
// of 0 writes the zero vector and neither object is touched.
void PlayerStats::ComputeLaunchVector(X86Context& c, uint32_t self, uint32_t out, uint32_t target, int32_t k) {
  math::Vec3f result{0.0f, 0.0f, 0.0f};
  if (target != 0) {
    const uint32_t hero = StatsOwnerHero(self);
    // Copied by value, so the call for the hero's position cannot change the target's coordinates.
    const math::Vec3f t = memory::Ref<math::Vec3f>(
        guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StatsVirtual(target, kStatsPositionSlot), target));
    const math::Vec3f h = memory::Ref<math::Vec3f>(
        guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StatsVirtual(hero, kStatsPositionSlot), hero));
    guest::StackFrame frame(c);
    const uint32_t d = frame.Alloc(12);
    // The vector goes into guest stack memory because kVec3Normalize works in place on a guest
    // address.
    memory::Ref<math::Vec3f>(d) = math::Vec3f{float(fpu::Round(c, double(t.x) - h.x)), float(fpu::Round(c, double(t.y) - h.y)),
                                              float(fpu::Round(c, double(t.z) - h.z))};
    math::kVec3Normalize(c, d);
    const math::Vec3f dir = memory::Ref<math::Vec3f>(d);

    // One byte per k, read back as signed, so counts must stay within -128 to 127. The names
    // repeat after three, but this address uses k directly.
    const uint32_t countAt = self + offsetof(PlayerStats, launchCounts) + uint32_t(k);
    if (int8_t(memory::Load8(countAt)) == 0) {
      const StatsKeySet keys = StatsOwnerKeys(c, self);
      const int32_t base = mainloop::kTextDatabaseGetIntByKeys(c, StatsKey(kStatsHeroKeysB, keys.hero), kStatsLaunchNames[k % 3], keys.rank);
      if (kStatsLaunchThreshold() > Stats(self).launchBonus) {
        Stats(self).launchBonus = float(StatsLookup(c, keys, keys.n, 2, kStatsLaunchBonusName));
      }
      // The bonus part is truncated before it is added: base 10 with a bonus of 0.25 gives an
      // extra 2, not 2.5, and a count of 12.
      const int32_t extra = StatsTruncate(fpu::Round(c, double(base) * double(Stats(self).launchBonus)));
      memory::Store8(countAt, uint8_t(base + extra));
    }
    const double p = fpu::Round(c, double(int8_t(memory::Load8(countAt))) * double(kStatsLaunchScale()));
    // Amounts to dir * (1 + p): with dir.x = 0.8 and p = 0.5 the result is 1.2. The product is
    // rounded before the sum, so the order of the two steps is kept.
    result.x = float(fpu::Round(c, double(dir.x) + fpu::Round(c, double(dir.x) * p)));
    result.y = float(fpu::Round(c, double(dir.y) + fpu::Round(c, double(dir.y) * p)));
    result.z = float(fpu::Round(c, double(dir.z) + fpu::Round(c, double(dir.z) * p)));
    // For kinds 0 and 1 the z component ignores the direction and is set from the power alone,
    // with a separate scale when the hero's byte at 978 is nonzero.
    if (k < 2) {
      result.z = memory::Load8(hero + kStatsHoverByte) != 0 ? float(fpu::Round(c, p * double(kStatsHoverLaunchScale())))
                                                            : float(p);
    }
  }
  memory::Ref<math::Vec3f>(out) = result;
}
GUEST_ROUTINE(kPlayerStatsComputeLaunchVectorAt, PlayerStats::ComputeLaunchVector, guest::Thiscall);

// Computes the stat for a given sub-record and rank instead of the owner's current ones. It
// neither reads nor writes the cached numbers, so it can be asked about other choices without a
// reset, at the cost of fresh lookups on each call. The result stays a double and is not rounded
// to an integer.
double PlayerStats::ComputeLevelStat(X86Context& c, uint32_t self, int32_t k, uint32_t, int32_t sub, int32_t rank) {
  const uint32_t owner = Stats(self).owner;
  // Only hero is filled in, which is enough because StatsLookup reads no other field.
  StatsKeySet keys;
  keys.hero = int32_t(memory::Load32(owner));
  const uint32_t heroKey = StatsKey(kStatsHeroKeysA, keys.hero);
  const double base = session::kTextDatabaseGetFloatByKeys(c, kStatsLevelNames[k & 3], StatsLevelKey(keys.hero), heroKey);
  const double factor = fpu::Round(c, session::kTextDatabaseGetFloatByKeys(c, kStatsRankFactorName, StatsKey(kStatsRankKeys, rank), heroKey) +
                                          double(StatsOwnerRankFactor(self, k)));
  const double v = fpu::Round(c, base * factor);
  double s = StatsLookup(c, keys, sub, 2, kStatsBonusNames[0]);
  s = fpu::Round(c, s + StatsLookup(c, keys, sub, 4, kStatsBonusNames[1]));
  s = fpu::Round(c, s + StatsLookup(c, keys, sub, 6, kStatsBonusNames[2]));
  // A bonus sum of zero or less leaves the value unchanged, so bonuses can raise this stat but a
  // negative sum does not lower it.
  if (s > 0.0) return fpu::Round(c, v * fpu::Round(c, s + double(kStatsOne())));
  return v;
}
GUEST_ROUTINE(kPlayerStatsComputeLevelStatAt, PlayerStats::ComputeLevelStat, guest::Thiscall);

// Forgets only the level integers. The cached bonus fraction stays and is still applied when
// GetLevelIntStat refills them.
void ClearPlayerIntStats(int32_t i) { ClearStatsInts(PlayerStatsAddress(i)); }
GUEST_ROUTINE(kClearPlayerIntStatsAt, ClearPlayerIntStats, guest::Cdecl);

// Unlike Recompute, this does not check the owner, so the record must be attached unless a nonzero
// duration is already cached.
int32_t GetPlayerDurationStat(X86Context& c, int32_t i) { return StatsDuration(c, PlayerStatsAddress(i)); }
GUEST_ROUTINE(kGetPlayerDurationStatAt, GetPlayerDurationStat, guest::Cdecl);

// One cache of 16-bit values shared by both players, and none of the resets above clear it. The
// mask keeps the name index within eight, but the cache address uses b unmasked, so b should be 0
// to 7.
int32_t GetGlobalIntStat(X86Context& c, int32_t b) {
  const uint32_t at = kGlobalIntStats + 2 * uint32_t(b);
  if (int16_t(memory::Load16(at)) == 0) {
    memory::Store16(at, uint16_t(mainloop::kTextDatabaseGetIntByKeys(c, kStatsGlobalTable, kStatsGlobalColumn, kStatsGlobalNames[b & 7])));
  }
  return int16_t(memory::Load16(at));
}
GUEST_ROUTINE(kGetGlobalIntStatAt, GetGlobalIntStat, guest::Cdecl);

}  // namespace hero
