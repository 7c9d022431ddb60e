/*
 * Exercises the attribute routines and the hero menu entry through their guest addresses, with
 * stat rows, the power count and component calls answered by fakes. A test writes the stat rows
 * and upgrade pairs it needs, calls a routine and compares the result with the same sum done by
 * hand. The second fixture builds on the first and adds a hero, a component list and a parameter
 * component, whose operation tables point at fakes that log their calls. Stack checks after the
 * calls make sure the guest stack pointer is back at its start.
 */
#include <string>
#include <utility>
#include <vector>

#include "host/runtime/fpu.h"
#include "host/testing/guest_test.h"
#include "title/main/hero_table.h"
#include "title/main/test_hero_stats.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using testing_hero::NameIn;
using testing_hero::UpgradeKeyText;

// Player slot 1 plays hero 6 with two powers: its tracks A, B and the rank and value pair are
// sub-records 3, 4 and 5.
class HeroAttributesTest : public testing_guest::GuestTest {
 protected:
  static constexpr int32_t kHero = 6;
  static constexpr int32_t kPowers = 2;

  void SetUp() override {
    GuestTest::SetUp();
    tables.Install(*this);
    slot = kPlayerSlotBase + kPlayerSlotSize;
    memory::Store32(slot, kHero);
    // The two extras differ so that a value built on the wrong flag's extra is off by 10.
    memory::StoreF32(slot + kPlayerSlotFirstExtra, 10.0f);
    memory::StoreF32(slot + kPlayerSlotSecondExtra, 20.0f);
    // The fake reads powers at the time of the call, so a test can move the tracks to other
    // sub-records by assigning it.
    Fake<Cdecl, int32_t(uint32_t)>(kCountPlayerSlotPowersAt, [this](uint32_t s) {
      counted.push_back(s);
      return powers;
    });
  }
  // The index is not checked here: it has to stay below kHeroSubRecordCount.
  HeroSubRecord& Sub(int32_t s) { return memory::Ref<HeroRecord>(HeroRecordAt(kHero)).subRecords[s]; }
  // Sub-record s gets count pairs of kind 4, each at pair level 2.
  void Upgrade(int32_t s, uint8_t count) {
    // Lowering the count leaves the earlier pairs in place, so Upgrade(3, 0) also shows that the
    // count alone decides what is read.
    Sub(s).count = count;
    for (uint8_t p = 0; p < count; ++p) Sub(s).pairs[p][0] = 4, Sub(s).pairs[p][1] = 2;
  }
  std::string Text(uint32_t at) { return memory::ReadGuestCString(at, 32); }
  // The key is table, column and row joined by bars, the row being the upgrade key of the level. A
  // second call with the same key replaces the value.
  void Base(uint32_t column, int32_t level, float value) {
    stats[Text(kAttributeTable) + "|" + Text(column) + "|" + UpgradeKeyText(level)] = value;
  }
  // The bonus of one kind-4 pair at pair level 2 under a prefix and column.
  void Bonus(uint32_t prefix, uint32_t column, float value) {
    // Here prefix, kind name and column together form the table name, and the level name is the
    // column. Pairs made by Upgrade are all alike and share this one row, so two pairs count its
    // value twice.
    stats[Text(prefix) + NameIn(kKindNamesA.kAddress, 4) + Text(column) + "|" + NameIn(kLevelNames.kAddress, 2) + "|" +
          Text(kBonusRow)] = value;
  }
  float ValueA(float factor) { return Call<Cdecl, float(uint32_t, float)>(kHeroAttributeValueAAt, slot, factor); }
  float ValueB(float factor) { return Call<Cdecl, float(uint32_t, float)>(kHeroAttributeValueBAt, slot, factor); }
  int32_t Rank(int32_t flag) { return Call<Cdecl, int32_t(uint32_t, int32_t)>(kHeroAttributeRankAt, slot, flag); }
  float ValueC(int32_t flag) { return Call<Cdecl, float(uint32_t, int32_t)>(kHeroAttributeValueCAt, slot, flag); }

  testing_hero::StatTableFakes tables;
  // Another name for the map inside tables, so rows written or cleared here are those the fakes
  // hold.
  std::map<std::string, float>& stats = tables.stats;
  uint32_t slot = 0;
  int32_t powers = kPowers;
  std::vector<uint32_t> counted;
};

// Track A has one pair: 4 x (2 + 0.5) = 10. Track B has two: 0.5 x (3 + 0.5 + 0.5) = 2. Different
// levels and factors keep the two tracks from passing for each other.
TEST_F(HeroAttributesTest, TracksAAndBFollowThePowersAndScaleByTheFactor) {
  Base(kAttributeColumnA, 1, 2.0f);
  Base(kAttributeColumnA, 2, 3.0f);
  Base(kAttributeColumnA, 0, 1.5f);
  Bonus(kBonusPrefixA, kAttributeColumnA, 0.5f);
  Bonus(kBonusPrefixB, kAttributeColumnA, 9.0f);  // prefix B is not theirs
  Upgrade(3, 1);
  Upgrade(4, 2);
  EXPECT_EQ(ValueA(4.0f), 4.0f * (2.0f + 0.5f));
  EXPECT_EQ(ValueB(0.5f), 0.5f * (3.0f + 0.5f + 0.5f));
  EXPECT_EQ(c.esp, kStackTop);
  // One power count per call, both for the slot that was passed in.
  EXPECT_EQ(counted, (std::vector<uint32_t>{slot, slot}));
  // A sub-record without upgrades takes the level-0 base and no bonus.
  Upgrade(3, 0);
  EXPECT_EQ(ValueA(4.0f), 4.0f * 1.5f);
  // Bonuses that add up below 0 leave the base.
  Bonus(kBonusPrefixA, kAttributeColumnA, -0.75f);
  // Track B still has two pairs, so the bonuses come to -1.5 and are dropped: 2 x 3 = 6, where
  // adding them would give 3.
  EXPECT_EQ(ValueB(2.0f), 2.0f * 3.0f);
}

// Covers both sides of the range check in TrackOf: sub-record 8 still counts its upgrade, while 9
// falls back to level 0.
TEST_F(HeroAttributesTest, ASubRecordPastTheRecordCountsAsNotUpgraded) {
  Base(kAttributeColumnA, 0, 1.5f);
  Base(kAttributeColumnA, 1, 2.0f);
  Bonus(kBonusPrefixA, kAttributeColumnA, 0.5f);
  powers = int32_t(kHeroSubRecordCount) - 2;  // track A's sub-record is the last: 8
  Upgrade(8, 1);
  EXPECT_EQ(ValueA(4.0f), 4.0f * (2.0f + 0.5f));
  powers = int32_t(kHeroSubRecordCount) - 1;  // one past it: the byte after the record
  // A nonzero byte, so that a count taken from beyond the record would select the level 1 base and
  // give 10 in place of 6.
  memory::Store8(HeroRecordAt(kHero) + 119, 1);
  EXPECT_EQ(ValueA(4.0f), 4.0f * 1.5f);
}

// The expected ranks are computed from the scale and bound that the routine itself reads, so the
// cases hold for whatever those constants are. The third and fourth cases use flag 0 to cover the
// other column.
TEST_F(HeroAttributesTest, TheRankTakesNegativeBonusesDownToTheBoundAndTruncatesItsScaledValue) {
  Upgrade(5, 1);
  struct Case {
    float base, bonus;
    int32_t flag;
    int32_t rank;
  };
  const float scale = kRankScale();
  const float bound = kTrackLowerBound();
  const Case cases[] = {
      {0.79f, 0.0f, 1, fpu::Truncate(double(0.79f) * scale)},                  // truncated, not rounded
      {0.9f, -0.25f, 1, fpu::Truncate((double(0.9f) + -0.25) * scale)},        // a negative bonus counts
      {0.9f, 0.25f, 0, fpu::Truncate(double(0.9f) * scale)},                   // a positive one does not
      {0.3f, -2.0f, 0, fpu::Truncate(double(bound) * scale)},                  // never below the bound
  };
  for (const Case& k : cases) {
    const uint32_t column = k.flag ? kRankColumn1 : kRankColumn0;
    // Rows of the previous case would otherwise stay, since cases with the same flag share their
    // keys.
    stats.clear();
    Base(column, 1, k.base);
    // Far from the bases under test, so reading the wrong column cannot give the expected rank.
    Base(k.flag ? kRankColumn0 : kRankColumn1, 1, 55.0f);  // the other flag's column
    Bonus(kBonusPrefixB, column, k.bonus);
    // Adding this one by mistake would pull the result down to the bound: 0.79 - 5 = -4.21.
    Bonus(kBonusPrefixA, column, -5.0f);  // prefix A is not its
    EXPECT_EQ(Rank(k.flag), k.rank) << k.base << " " << k.bonus;
  }
  EXPECT_EQ(c.esp, kStackTop);
}

// Flag 1 gives 10 + 1.5 + 0.25 = 11.75. Flag 0 gives 20 + 2.5 = 22.5, because its bonus of -0.5 is
// negative and left out.
TEST_F(HeroAttributesTest, TheValueAddsTheFlagsExtraAndPositiveBonusesUpToTheBound) {
  Upgrade(5, 1);
  Base(kValueColumn1, 1, 1.5f);
  Base(kValueColumn0, 1, 2.5f);
  Bonus(kBonusPrefixB, kValueColumn1, 0.25f);
  Bonus(kBonusPrefixB, kValueColumn0, -0.5f);
  EXPECT_EQ(ValueC(1), 10.0f + 1.5f + 0.25f);
  EXPECT_EQ(ValueC(0), 20.0f + 2.5f);
  EXPECT_EQ(c.esp, kStackTop);
  // The extra alone carries the sum past the upper bound, so the result has to be the bound
  // itself.
  memory::StoreF32(slot + kPlayerSlotFirstExtra, 5000.0f);
  EXPECT_EQ(ValueC(1), kTrackUpperBound());
  // Without upgrades the level-0 base and no bonus.
  Upgrade(5, 0);
  Base(kValueColumn0, 0, 4.0f);
  Bonus(kBonusPrefixB, kValueColumn0, 3.0f);
  // The bonus row of 3 exists, but at level 0 it is not asked for: 24, not 27.
  EXPECT_EQ(ValueC(0), 20.0f + 4.0f);
}

// The hero menu entry: the hero's component list (its operation 41) finds the parameter
// component (list operation 2), which receives the rank and value pair.
class HeroMenuEntryTest : public HeroAttributesTest {
 protected:
  static constexpr uint32_t kHeroListAt = 0xFD0F0510;
  static constexpr uint32_t kFindAt = 0xFD0F0514;
  static constexpr uint32_t kParamOpsAt = 0xFD0F0520;  // + 4 x operation

  void SetUp() override {
    // The base fixture goes first: it sets slot and the power count that the lines below rely on.
    HeroAttributesTest::SetUp();
    Upgrade(5, 1);
    Base(kRankColumn1, 1, 0.5f);
    Base(kRankColumn0, 1, 0.25f);
    Base(kValueColumn1, 1, 1.5f);
    Base(kValueColumn0, 1, 2.5f);
    // Of these objects the entry reads just the first word, the address of the operation table.
    hero = Alloc(8);
    list = Alloc(8);
    param = Alloc(8);
    memory::Store32(hero, Table(41, kHeroListAt));
    memory::Store32(list, Table(2, kFindAt));
    const uint32_t ops = Alloc(4 * 40);
    // Each of the 40 entries gets its own address, which covers the highest operation used, 36.
    for (uint32_t op = 0; op < 40; ++op) memory::Store32(ops + 4 * op, kParamOpsAt + 4 * op);
    memory::Store32(param, ops);
    memory::Store32(slot + kPlayerSlotHeroCharacter, hero);
    Fake<Thiscall, uint32_t(uint32_t)>(kHeroListAt, [this](uint32_t self) {
      log.push_back("list " + std::to_string(self == hero));
      return list;
    });
    // Returns found, which is 0 until a test sets it, so by default the lookup fails.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kFindAt, [this](uint32_t self, uint32_t type) {
      log.push_back("find " + std::to_string(self == list) + " " + std::to_string(type));
      return found;
    });
    // Ranks travel as integers and values as floats, hence two groups of fakes with different
    // signatures. Both append to the same list as doubles, which keeps the order of calls across
    // the groups.
    for (uint32_t op : {23u, 24u, 31u, 32u})
      Fake<Thiscall, void(uint32_t, int32_t)>(kParamOpsAt + 4 * op, [this, op](uint32_t self, int32_t v) {
        EXPECT_EQ(self, param);
        handed.push_back({op, double(v)});
      });
    for (uint32_t op : {26u, 33u, 36u})
      Fake<Thiscall, void(uint32_t, float)>(kParamOpsAt + 4 * op, [this, op](uint32_t self, float v) {
        EXPECT_EQ(self, param);
        handed.push_back({op, double(v)});
      });
    // A pattern that marks the pair as unwritten: a word still reading 0x5A5A5A5A was not stored
    // to.
    memory::FillGuest(slot + kPlayerSlotValue1, 0x5A, 8);
    memory::FillGuest(slot + kPlayerSlotRank1, 0x5A, 4);
  }
  // Allocates just enough words to reach the wanted index and sets the last one; index 41 takes 42
  // words. The lower entries are not filled in.
  uint32_t Table(uint32_t slotIndex, uint32_t at) {
    const uint32_t table = Alloc(4 * (slotIndex + 1));
    memory::Store32(table + 4 * slotIndex, at);
    return table;
  }
  void RunEntry() { Call<Cdecl, void(uint32_t)>(kHeroMenuEntryAt, slot); }

  uint32_t hero = 0, list = 0, param = 0, found = 0;
  std::vector<std::string> log;
  std::vector<std::pair<uint32_t, double>> handed;
};

// Comparing the whole list checks the order as well as the values, and that no further operation
// is called. Operation 32 comes before 31, and the zero for 33 comes last.
TEST_F(HeroMenuEntryTest, RefreshesThePairAndHandsItToTheParameterComponentInOrder) {
  found = param;
  RunEntry();
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(log, (std::vector<std::string>{"list 1", "find 1 " + std::to_string(0x1DDC3C)}));
  // Cut to 16 bits like the stored rank, which the entry reads back as signed before handing it
  // on.
  const int16_t rank1 = int16_t(fpu::Truncate(0.5 * kRankScale()));
  const int16_t rank0 = int16_t(fpu::Truncate(0.25 * kRankScale()));
  EXPECT_EQ(int16_t(memory::Load16(slot + kPlayerSlotRank1)), rank1);
  EXPECT_EQ(int16_t(memory::Load16(slot + kPlayerSlotRank0)), rank0);
  EXPECT_EQ(memory::LoadF32(slot + kPlayerSlotValue1), 10.0f + 1.5f);
  EXPECT_EQ(memory::LoadF32(slot + kPlayerSlotValue0), 20.0f + 2.5f);
  const std::vector<std::pair<uint32_t, double>> expected = {
      {23, rank1}, {24, rank1}, {26, 11.5}, {32, rank0}, {31, rank0}, {36, 22.5}, {33, 0.0}};
  EXPECT_EQ(handed, expected);
}

// The entry does both lookups before its first store, so a failed lookup leaves the old pair in
// the slot.
TEST_F(HeroMenuEntryTest, WithoutAParameterComponentOrAHeroNothingChanges) {
  RunEntry();  // the list finds no component
  EXPECT_EQ(log.size(), 2u);
  EXPECT_TRUE(handed.empty());
  EXPECT_EQ(memory::Load32(slot + kPlayerSlotValue1), 0x5A5A5A5Au);
  EXPECT_EQ(memory::Load32(slot + kPlayerSlotValue0), 0x5A5A5A5Au);
  EXPECT_EQ(memory::Load32(slot + kPlayerSlotRank1), 0x5A5A5A5Au);
  log.clear();
  // With the component now available, the missing hero is the one thing left that can stop the
  // entry.
  found = param;
  memory::Store32(slot + kPlayerSlotHeroCharacter, 0);
  RunEntry();
  // An empty log shows that the return comes before the component list is even asked for.
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(handed.empty());
  EXPECT_EQ(memory::Load32(slot + kPlayerSlotRank1), 0x5A5A5A5Au);
}

}  // namespace
}  // namespace mainloop
