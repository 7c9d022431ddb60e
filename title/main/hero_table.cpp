/*
 * Keeps the table of hero records in guest memory: level, experience, points, lock and the
 * sub-records with their kind and level pairs. Changes of level take their thresholds and points
 * from the experience table, so that span, threshold and points stay in step with the level. A
 * pair can be set at once or staged first, after which either its new or its old value is written
 * back. The records and the extras block are saved and loaded as one run of bytes. Most routines
 * check the hero's record address and the indexes first and turn bad ones into a zero result or no
 * change.
 */
#include "title/main/hero_table.h"

#include <string>

#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/libs/entries.h"
#include "title/script/hero_sub_record_names.h"
#include "title/main/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Entry;

constexpr Entry<0x45340, Cdecl, float(uint32_t table, uint32_t column, uint32_t row)> kHeroGetFloatByKeys;

HeroRecord& Hero(uint32_t record) { return memory::Ref<HeroRecord>(record); }
// The experience table is keyed by text, so a level is turned into the name of its number first.
uint32_t NumberKey(int32_t n) { return memory::Ref<NameTableValue<kNumberKeyCount>>(kNumberKeys.kAddress).names[n]; }

// threshold(l) and points(l) of the experience table.
double Threshold(X86Context& c, int32_t level) {
  return kHeroGetFloatByKeys(c, kExperienceTable, NumberKey(level), kThresholdRow);
}
int32_t LevelPoints(X86Context& c, int32_t level) {
  return kTextDatabaseGetIntByKeys(c, kExperienceTable, NumberKey(level), kPointsRow);
}
// Sums levels 1 up to and including the given one; level 3 gives the points of 1, 2 and 3
// together, level 0 gives none.
int32_t PointsUpTo(X86Context& c, int32_t level) {
  int32_t sum = 0;
  for (int32_t l = 1; l <= level; ++l) sum += LevelPoints(c, l);
  return sum;
}
// A sub-record is a count byte followed by two-byte pairs, kind first and level second. Pair 2
// therefore starts 1 + 2 x 2 = 5 bytes into its sub-record.
uint32_t PairAt(uint32_t record, int32_t sub, int32_t pair) {
  return record + offsetof(HeroRecord, subRecords) + sizeof(HeroSubRecord) * uint32_t(sub) + 1 + 2 * uint32_t(pair);
}
// The unsigned cast turns a negative index into a very large one, so a single comparison covers
// both ends of the range.
bool ValidSubRecord(int32_t sub) { return uint32_t(sub) < kHeroSubRecordCount; }
bool ValidPair(int32_t pair) { return uint32_t(pair) < kHeroPairCount; }

}  // namespace

// The level a hero reaches the next level at; levels stop at 20.
float HeroNextLevelExperience(X86Context& c, int32_t level) {
  // Level 5 looks up the threshold of level 6; at the cap the cap's own threshold is used, so no
  // level beyond it is looked up.
  return float(Threshold(c, level < kHeroMaxLevel ? level + 1 : kHeroMaxLevel));
}
GUEST_ROUTINE(kHeroNextLevelExperienceAt, HeroNextLevelExperience, guest::Cdecl);

// Puts all heroes back to level 1. With keep set, the extras block, the lock and byteB survive,
// while the level, experience and pairs are reset all the same.
void HeroInit(X86Context& c, uint8_t keep) {
  if (keep == 0) memory::FillGuest(HeroExtrasBlock, 0, kHeroExtrasBytes);
  // One value serves every hero because they all start at level 1 with a threshold of 0, which
  // makes the span equal to the next level's threshold.
  const float e = HeroNextLevelExperience(c, 1);
  for (int32_t h = 0; h < int32_t(kHeroCount); ++h) {
    HeroRecord& r = Hero(HeroRecordAt(h));
    if (keep == 0) {
      r.byteB = 16;
      // Heroes 0 to 6 start unlocked, the rest locked.
      r.locked = h >= 7 ? 1 : 0;
    }
    r.byteC = 255;
    r.level = 1;
    r.points = 0;
    r.experience = 0.0f;
    r.span = e;
    r.threshold = 0.0f;
    for (uint32_t s = 0; s < kHeroSubRecordCount; ++s) {
      // The first three sub-records start with a count of 1, the others with 0, for which
      // HeroPairCode returns 0.
      r.subRecords[s].count = s < 3 ? 1 : 0;
      for (auto& pair : r.subRecords[s].pairs) pair[0] = pair[1] = 0;
    }
  }
}
GUEST_ROUTINE(kHeroInitAt, HeroInit, guest::Cdecl);

// Levels never go down.
void HeroSetLevel(X86Context& c, int32_t hero, int32_t level) {
  const uint32_t record = HeroRecordAt(hero);
  // An equal level is turned away too, so repeating a call does not wipe the experience collected
  // since.
  if (record == 0 || int32_t(Hero(record).level) >= level) return;
  Hero(record).level = uint8_t(level);
  Hero(record).experience = 0.0f;
  const double threshold = Threshold(c, level);
  Hero(record).threshold = float(threshold);
  // The span is the distance from this level's threshold to the next one, and HeroGetLevelProgress
  // divides by it.
  Hero(record).span = float(fpu::Round(c, double(HeroNextLevelExperience(c, level)) - threshold));
  Hero(record).points = PointsUpTo(c, level);
}
GUEST_ROUTINE(kHeroSetLevelAt, HeroSetLevel, guest::Stdcall);

void HeroUnlockHero(X86Context& c, int32_t hero, int32_t level) {
  const uint32_t record = HeroRecordAt(hero);
  // A hero that is already unlocked keeps its level and experience, so calling this again changes
  // nothing.
  if (record == 0 || Hero(record).locked == 0) return;
  Hero(record).locked = 0;
  // Set without comparing it with the old level, unlike in HeroSetLevel.
  Hero(record).level = uint8_t(level);
  Hero(record).experience = 0.0f;
  const double threshold = Threshold(c, level);
  Hero(record).threshold = float(threshold);
  const double span = fpu::Round(c, double(HeroNextLevelExperience(c, level)) - threshold);
  // A next threshold below this one would give a negative span, which is stored as 0.
  Hero(record).span = span < 0.0 ? 0.0f : float(span);
  Hero(record).points = PointsUpTo(c, level);
}
GUEST_ROUTINE(kHeroUnlockHeroAt, HeroUnlockHero, guest::Cdecl);

void HeroUnlockRange7To14(X86Context& c) {
  for (int32_t h = 7; h <= 14; ++h) HeroUnlockHero(c, h, 5);
}
GUEST_ROUTINE(kHeroUnlockRange7To14At, HeroUnlockRange7To14, guest::Cdecl);

// "name:level, name:level": each name that matches a hero's name exactly sets its level.
void HeroSetLevelsFromText(X86Context& c, uint32_t text) {
  if (text == 0) return;
  // The list is copied into the work buffer, cut to its size.
  const std::string list = memory::ReadGuestCString(text, kHeroLevelsWorkBytes);
  if (list.size() >= kHeroLevelsWorkBytes - 1)
    log::Print(log::kError, "hero levels: list longer than %u characters is cut", kHeroLevelsWorkBytes - 1);
  memory::WriteGuestCString(HeroLevelsWorkBuffer, list, kHeroLevelsWorkBytes);
  // The last byte of the buffer; the searches below stop there even if no zero byte comes first.
  const uint32_t end = HeroLevelsWorkBuffer + kHeroLevelsWorkBytes - 1;
  // Returns the address of the character, or 0 when the text ends first.
  auto find = [=](uint32_t from, uint8_t ch) -> uint32_t {
    for (uint32_t p = from; p < end && memory::Load8(p); ++p)
      if (memory::Load8(p) == ch) return p;
    return 0;
  };
  auto skipSpaces = [=](uint32_t p) {
    while (p < end && memory::Load8(p) == ' ') ++p;
    return p;
  };
  // For "a:3, b:5" the first pass cuts the text into "a" and "3", then moves on past the comma and
  // the space to "b:5". An item without a comma behind it is the last.
  for (uint32_t item = HeroLevelsWorkBuffer; item;) {
    const uint32_t comma = find(item, ',');
    // The comma is cut before the colon is looked for, so an item without a colon cannot borrow
    // the one of the next item.
    if (comma) memory::Store8(comma, 0);
    // An item without its colon names no hero.
    if (const uint32_t colon = find(item, ':')) {
      memory::Store8(colon, 0);
      // Spaces after the colon are skipped, but spaces before it stay part of the name and keep it
      // from matching.
      const uint32_t value = skipSpaces(colon + 1);
      const std::string name = memory::ReadGuestCString(item, kHeroLevelsWorkBytes);
      for (int32_t h = 0; h < int32_t(kHeroCount); ++h) {
        const uint32_t heroName = memory::Ref<NameTableValue<kHeroCount>>(kHeroNames.kAddress).names[h];
        if (memory::ReadGuestCString(heroName, 64) != name) continue;
        const int32_t level =
            guest::CallAt<Cdecl, int32_t(uint32_t)>(c, libs::kAtoiAt, value);
        // HeroSetLevel turns down a level that is not higher, so a list can raise heroes but not
        // lower them.
        HeroSetLevel(c, h, level);
        break;
      }
    }
    item = comma ? skipSpaces(comma + 1) : 0;
  }
}
GUEST_ROUTINE(kHeroSetLevelsFromTextAt, HeroSetLevelsFromText, guest::Cdecl);

int32_t HeroGetPoints(int32_t hero) {
  const uint32_t record = HeroRecordAt(hero);
  return record ? Hero(record).points : 0;
}
GUEST_ROUTINE(kHeroGetPointsAt, HeroGetPoints, guest::Cdecl);

float HeroGetLevelProgress(X86Context& c, int32_t hero) {
  const uint32_t record = HeroRecordAt(hero);
  if (record == 0) return 0.0f;
  return float(fpu::Round(c, double(Hero(record).experience) / double(Hero(record).span)));
}
GUEST_ROUTINE(kHeroGetLevelProgressAt, HeroGetLevelProgress, guest::Cdecl);

// A bad hero or sub-record index gives 0, the same answer as an empty sub-record.
uint8_t HeroGetSubRecordByte(int32_t hero, int32_t sub) {
  const uint32_t record = HeroRecordAt(hero);
  return record && ValidSubRecord(sub) ? Hero(record).subRecords[sub].count : 0;
}
GUEST_ROUTINE(kHeroGetSubRecordByteAt, HeroGetSubRecordByte, guest::Cdecl);

uint8_t HeroGetSubRecordFirstByte(uint32_t heroAddress, int32_t sub) {
  return HeroGetSubRecordByte(int32_t(memory::Load32(heroAddress)), sub);
}
GUEST_ROUTINE(kHeroGetSubRecordFirstByteAt, HeroGetSubRecordFirstByte, guest::Cdecl);

uint8_t HeroGetSubRecordByteAtName(X86Context& c, uint32_t heroAddress, uint32_t name) {
  const int32_t hero = int32_t(memory::Load32(heroAddress));
  if (HeroRecordAt(hero) == 0) return 0;
  // A negative index from the lookup ends as 0, since HeroGetSubRecordByte checks the range.
  return HeroGetSubRecordByte(hero, script::kFindHeroSubRecordIndex(c, hero, name));
}
GUEST_ROUTINE(kHeroGetSubRecordByteAtNameAt, HeroGetSubRecordByteAtName, guest::Cdecl);

void HeroSetAllSubRecordCounts(int32_t hero, int32_t count) {
  const uint32_t record = HeroRecordAt(hero);
  if (record == 0) return;
  for (auto& sub : Hero(record).subRecords) sub.count = uint8_t(count);
}
GUEST_ROUTINE(kHeroSetAllSubRecordCountsAt, HeroSetAllSubRecordCounts, guest::Cdecl);

// Packs kind and level into one number: kind 2 at level 3 gives 3 + 20 - 10 = 13. Kinds 0 and 1,
// level 0 and a sub-record with a count of 0 all give 0.
int32_t HeroPairCode(int32_t hero, int32_t sub, int32_t pair) {
  const uint32_t record = HeroRecordAt(hero);
  if (record == 0 || !ValidSubRecord(sub) || !ValidPair(pair) || Hero(record).subRecords[sub].count == 0) return 0;
  const uint8_t kind = memory::Load8(PairAt(record, sub, pair)), level = memory::Load8(PairAt(record, sub, pair) + 1);
  if (kind < 2 || level == 0) return 0;
  return level + 10 * kind - 10;
}
GUEST_ROUTINE(kHeroPairCodeAt, HeroPairCode, guest::Cdecl);

// Stores the pair and enters its name (prefix, kind name, level) in the sorted entry list.
void HeroSetPair(X86Context& c, int32_t hero, int32_t sub, int32_t pair, uint32_t bytes) {
  const uint32_t record = HeroRecordAt(hero);
  if (record == 0 || !ValidSubRecord(sub) || !ValidPair(pair)) return;
  const uint8_t kind = memory::Load8(bytes), level = memory::Load8(bytes + 1);
  memory::Store8(PairAt(record, sub, pair), kind);
  memory::Store8(PairAt(record, sub, pair) + 1, level);
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(20), number = frame.Alloc(16);
  // The mask keeps the index within the eight names, while the record above has stored the kind
  // with all its bits.
  const uint32_t kindName = memory::Ref<NameTableValue<8>>(kKindNamesB.kAddress).names[kind & 7];
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(c, libs::kSprintfAddress, number, kHeroDecimalFormat, level);
  // The entry name keeps to its 20 bytes.
  const std::string entry = memory::ReadGuestCString(kPairEntryPrefix, 8) + memory::ReadGuestCString(kindName, 8) +
                            memory::ReadGuestCString(number, 16);
  // 19 characters leave room for the terminating zero.
  memory::WriteGuestCString(name, entry.substr(0, 19), 20);
  kTextEntryListInsertSorted(c, name);
}
GUEST_ROUTINE(kHeroSetPairAt, HeroSetPair, guest::Cdecl);

// Notes the old and new values without touching the pair itself. There is one staging record, so
// staging a second pair replaces the first.
void HeroStagePair(int32_t hero, int32_t sub, int32_t pair, uint32_t bytes) {
  const uint32_t record = HeroRecordAt(hero);
  if (record == 0 || !ValidSubRecord(sub) || !ValidPair(pair)) return;
  StagedPair& staged = memory::Ref<StagedPair>(StagedPairRecord);
  staged.oldKind = memory::Load8(PairAt(record, sub, pair));
  staged.oldLevel = memory::Load8(PairAt(record, sub, pair) + 1);
  staged.newKind = memory::Load8(bytes);
  staged.newLevel = memory::Load8(bytes + 1);
  staged.pair = pair;
  staged.hero = hero;
  staged.subRecord = sub;
}
GUEST_ROUTINE(kHeroStagePairAt, HeroStagePair, guest::Cdecl);

namespace {
// Writes either side of the staged pair back to the record. The staging record is not cleared, so
// apply and revert can follow each other in any order.
void WriteStaged(bool applyNew) {
  const StagedPair staged = memory::Ref<StagedPair>(StagedPairRecord);
  const uint32_t record = HeroRecordAt(staged.hero);
  // Hero and indexes are checked again because they are read back from guest memory.
  if (record == 0 || !ValidSubRecord(staged.subRecord) || !ValidPair(staged.pair)) return;
  memory::Store8(PairAt(record, staged.subRecord, staged.pair), applyNew ? staged.newKind : staged.oldKind);
  memory::Store8(PairAt(record, staged.subRecord, staged.pair) + 1, applyNew ? staged.newLevel : staged.oldLevel);
}
}  // namespace

void HeroApplyStagedPair() { WriteStaged(true); }
GUEST_ROUTINE(kHeroApplyStagedPairAt, HeroApplyStagedPair, guest::Cdecl);
void HeroRevertStagedPair() { WriteStaged(false); }
GUEST_ROUTINE(kHeroRevertStagedPairAt, HeroRevertStagedPair, guest::Cdecl);

// Writes the records first and the extras block right behind them, and returns the total size. The
// buffer must have room for both.
uint32_t HeroSave(uint32_t buffer) {
  memory::MoveInGuest(buffer, HeroTableRecords, kHeroTableBytes);
  memory::MoveInGuest(buffer + kHeroTableBytes, HeroExtrasBlock, kHeroExtrasBytes);
  return kHeroTableBytes + kHeroExtrasBytes;
}
GUEST_ROUTINE(kHeroSaveAt, HeroSave, guest::Cdecl);

// Overwrites the whole table and the extras block, reading them in the order HeroSave wrote them.
uint32_t HeroLoad(uint32_t buffer) {
  memory::MoveInGuest(HeroTableRecords, buffer, kHeroTableBytes);
  memory::MoveInGuest(HeroExtrasBlock, buffer + kHeroTableBytes, kHeroExtrasBytes);
  return kHeroTableBytes + kHeroExtrasBytes;
}
GUEST_ROUTINE(kHeroLoadAt, HeroLoad, guest::Cdecl);

// Sets the level of the first power whose second name matches, ignoring case, and stops there.
// Entries without a descriptor are skipped, and without a match nothing changes.
void SetEquippedPowerLevelByName(X86Context& c, uint32_t slot, uint32_t name, int32_t level) {
  for (int32_t i = 0; i < kCountPlayerSlotPowers(c, slot); ++i) {
    const uint32_t entry = slot + kPlayerSlotPowers + 8 * uint32_t(i);
    const uint32_t d = kPowerDescriptorById(c, int32_t(memory::Load32(entry)));
    if (d && crt::kStricmp(c, d + kDescriptorSecondName, name) == 0) {
      // The level is cut to a byte and stored as a full 32-bit word.
      memory::Store32(entry + 4, uint8_t(level));
      return;
    }
  }
}
GUEST_ROUTINE(kSetEquippedPowerLevelByNameAt, SetEquippedPowerLevelByName, guest::Cdecl);

// One decimal number: value plus the hero row's number below limit - 4, else value + 401 - limit.
void FormatHeroNumber(X86Context& c, uint32_t buffer, int32_t hero, int32_t value, int32_t limit) {
  // A hero without a record counts as row number 0.
  const int32_t rowNumber =
      HeroRecordAt(hero) ? memory::Ref<script::HeroSubRecordNameRow>(script::kHeroSubRecordNameTable.kAddress +
                                                                     sizeof(script::HeroSubRecordNameRow) * uint32_t(hero))
                               .number
                         : 0;
  // The last four values below the limit map to fixed numbers whatever the limit is: with a limit
  // of 100, 96 gives 96 + 401 - 100 = 397 and 99 gives 400, while 95 still gets the row number
  // added.
  const int32_t number = value < limit - 4 ? value + rowNumber : value + 401 - limit;
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(c, libs::kSprintfAddress, buffer, kHeroDecimalFormat, number);
}
GUEST_ROUTINE(kFormatHeroNumberAt, FormatHeroNumber, guest::Cdecl);

}  // namespace mainloop
