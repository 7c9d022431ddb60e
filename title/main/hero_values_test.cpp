/*
 * Runs the hero stat routines through their guest addresses against a map that plays the text
 * database. An entry's key is its table, column and row joined with bars, and a name without an
 * entry has no value. The base fixture sets up that map and gives access to the pairs in the guest
 * hero records; the second fixture adds two player slots for the tracks that also read slot
 * values. A test fills the map and a sub-record, calls one routine and compares the float it
 * returns.
 */
#include <map>
#include <string>

#include "host/testing/guest_test.h"
#include "title/main/hero_table.h"
#include "title/main/test_hero_stats.h"
#include "title/script/hero_sub_record_names.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using testing_hero::NameIn;
using testing_hero::UpgradeKeyText;

// Table and column names reach the routines as guest addresses, so text made by a test has to be
// allocated in guest memory first.
class HeroValuesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    tables.Install(*this);
    // The power's name is that of the hero's sub-record being looked up.
    Fake<Cdecl, uint32_t(int32_t, int32_t)>(script::kGetHeroSubRecordNameAt, [this](int32_t hero, int32_t sub) {
      // The name routine checks its arguments against lookingUp, so a test must set that pair
      // before a call that asks for the power's name. The initial -1, -1 matches no hero and makes
      // a forgotten setting fail.
      EXPECT_EQ(hero, lookingUp.first);
      EXPECT_EQ(sub, lookingUp.second);
      return power;
    });
    power = AllocString("Bolt");
  }
  // Returns a reference into guest memory, so writes to it are seen by the next call. Records are
  // 120 bytes apart: hero 4 starts 480 bytes into the table.
  HeroSubRecord& Sub(int32_t hero, int32_t s) { return memory::Ref<HeroRecord>(HeroTableRecords + 120 * uint32_t(hero)).subRecords[s]; }
  float Lookup(int32_t hero, int32_t sub, int32_t kind, const std::string& table) {
    lookingUp = {hero, sub};
    return Call<Cdecl, float(int32_t, int32_t, int32_t, uint32_t)>(kHeroStatLookupAt, hero, sub, kind, AllocString(table));
  }
  std::string Text(uint32_t at) { return memory::ReadGuestCString(at, 32); }

  // Must be declared before stats, which binds to its map while the members are initialised in
  // order.
  testing_hero::StatTableFakes tables;
  std::map<std::string, float>& stats = tables.stats;
  uint32_t power = 0;
  std::pair<int32_t, int32_t> lookingUp{-1, -1};
};

TEST_F(HeroValuesTest, BonusesSumThePairsOfAKindThatExist) {
  const std::string row = Text(kBonusRow);
  stats["T|" + NameIn(0x1DFD80, 1) + "|" + row] = 1.5f;  // names of the image's level-name table
  stats["T|" + NameIn(0x1DFD80, 3) + "|" + row] = 2.0f;
  HeroSubRecord& s = Sub(4, 6);
  // The count cuts the list off before pairs[4]. That pair has the right kind and an existing
  // entry, so reading it would give 5.5 instead of 3.5.
  s.count = 4;
  s.pairs[0][0] = 3, s.pairs[0][1] = 1;
  s.pairs[1][0] = 3, s.pairs[1][1] = 2;  // no entry: skipped, the others still count
  s.pairs[2][0] = 2, s.pairs[2][1] = 3;  // another kind
  s.pairs[3][0] = 3, s.pairs[3][1] = 3;
  s.pairs[4][0] = 3, s.pairs[4][1] = 3;  // beyond the count
  // Pair 0 adds 1.5 for level 1 and pair 3 adds 2.0 for level 3; pairs 1 and 2 add nothing.
  EXPECT_EQ(Lookup(4, 6, 3, "T"), 3.5f);
  EXPECT_EQ(Lookup(4, 6, 5, "T"), 0.0f);
  // The pairs stay in memory, so a result of 0 shows that the count alone ends the sum.
  s.count = 0;
  EXPECT_EQ(Lookup(4, 6, 3, "T"), 0.0f);
}

TEST_F(HeroValuesTest, PowerStatsScaleByTheirKindSevenBonus) {
  // The row is the upgrade key of level 2, the level passed in the call below.
  stats["Bolt|" + Text(kPowerStatColumn) + "|" + UpgradeKeyText(2)] = 10.0f;
  const std::string bonusKey = Text(kPowerBonusTable) + "|" + NameIn(kLevelNames.kAddress, 1) + "|" + Text(kBonusRow);
  HeroSubRecord& s = Sub(1, 0);
  s.count = 1;
  s.pairs[0][0] = 7, s.pairs[0][1] = 1;
  // A bonus of 0.5 gives (0.5 + 1) x 10 = 15. Zero and negative bonuses fail the test for a
  // positive sum and leave the base of 10.
  for (const auto& [bonus, expected] : std::map<float, float>{{0.5f, 15.0f}, {0.0f, 10.0f}, {-0.5f, 10.0f}}) {
    stats[bonusKey] = bonus;
    lookingUp = {1, 0};
    EXPECT_EQ((Call<Cdecl, float(int32_t, int32_t, int32_t)>(kHeroPowerStatValueAt, 1, 0, 2)), expected) << bonus;
  }
}

TEST_F(HeroValuesTest, TrackValuesAddTheirKindOrKeepTheirFloor) {
  // The table name for this track comes from the hero's entry in the per-hero keys, here that of
  // hero 3.
  const std::string keyB = memory::ReadGuestCString(memory::Ref<NameTableValue<kHeroCount>>(kPerHeroKeysB.kAddress).names[3], 16);
  const std::string special = Text(kTrackSpecialColumn);
  stats[keyB + "|" + special + "|" + UpgradeKeyText(1)] = 4.0f;
  stats[keyB + "|speed|" + UpgradeKeyText(1)] = 6.0f;
  stats[Text(kTrackSpecialBonusTable) + "|" + NameIn(kLevelNames.kAddress, 2) + "|" + Text(kBonusRow)] = 1.0f;
  stats[Text(kTrackOtherBonusTable) + "|" + NameIn(kLevelNames.kAddress, 2) + "|" + Text(kBonusRow)] = 3.0f;
  HeroSubRecord& s = Sub(3, 5);
  // Both kinds sit in the same sub-record with different bonuses, so a mixed-up kind or table
  // changes the result: the special column with the other table's bonus would give 7, not 5.
  s.count = 2;
  s.pairs[0][0] = 5, s.pairs[0][1] = 2;
  s.pairs[1][0] = 3, s.pairs[1][1] = 2;
  auto kind = [&](const std::string& column) {
    return Call<Cdecl, float(int32_t, uint32_t, int32_t, int32_t)>(kHeroTrackValueKindAt, 3, AllocString(column), 5, 1);
  };
  EXPECT_EQ(kind(special), 5.0f);   // kind 5 from the special column's table
  EXPECT_EQ(kind("speed"), 9.0f);   // kind 3 from the other table

  // The floor track: bonuses of kinds 2..7 with prefix B, applied only when negative.
  stats["Armour|res|" + UpgradeKeyText(1)] = 0.5f;
  // The same base at level 0 and level 1 leaves the bonus as the one difference between the two
  // calls.
  stats["Armour|res|" + UpgradeKeyText(0)] = 0.5f;
  // The routine joins prefix, kind name and column into a table name. Kind 5 is that of pair 0;
  // the joined name for pair 1's kind has no entry and adds 0.
  const std::string bonusTable = Text(kBonusPrefixB) + NameIn(kKindNamesA.kAddress, 5) + "res";
  stats[bonusTable + "|" + NameIn(kLevelNames.kAddress, 2) + "|" + Text(kBonusRow)] = -0.2f;
  auto floor = [&](int32_t level) {
    return Call<Cdecl, float(int32_t, uint32_t, uint32_t, int32_t, int32_t)>(kHeroTrackValueFloorAt, 3, AllocString("Armour"),
                                                                            AllocString("res"), 5, level);
  };
  // 0.5 - 0.2 has no exact binary form, hence the comparison with a tolerance.
  EXPECT_FLOAT_EQ(floor(1), 0.3f);
  EXPECT_EQ(floor(0), 0.5f);  // level 0: no bonus
  // 0.5 - 2.0 would be -1.5, which lies under the bound, so the bound itself comes back.
  stats[bonusTable + "|" + NameIn(kLevelNames.kAddress, 2) + "|" + Text(kBonusRow)] = -2.0f;
  EXPECT_EQ(floor(1), kTrackLowerBound());
  stats[bonusTable + "|" + NameIn(kLevelNames.kAddress, 2) + "|" + Text(kBonusRow)] = 2.0f;
  EXPECT_EQ(floor(1), 0.5f);  // a positive bonus does not apply
}

// The attribute tracks of a hero: its player slot is the first one when that slot plays it.
class HeroTrackValuesTest : public HeroValuesTest {
 protected:
  void SetUp() override {
    HeroValuesTest::SetUp();
    // The two slots differ in level, scales and extras, so a value taken from the wrong slot shows
    // in the result.
    Slot(0, 3, 6, 0.5f, 2.0f, 10.0f, 20.0f);
    Slot(1, 9, 2, 4.0f, 8.0f, 30.0f, 40.0f);
    stats[Text(kAttributeTable) + "|" + Text(kAttributeColumnA) + "|" + UpgradeKeyText(1)] = 2.0f;
    stats[Text(kAttributeTable) + "|" + Text(kAttributeColumnA) + "|" + UpgradeKeyText(0)] = 1.25f;
    // The column is the slot's level as a number key and the row is the hero's key: level 6 for
    // hero 3, level 2 for hero 9.
    stats[Text(kFactorTableA) + "|6|traitsA3"] = 3.0f;
    stats[Text(kFactorTableA) + "|2|traitsA9"] = 0.25f;
    // Sub-record 5 of both heroes: one pair of kind 4 at level 2.
    for (int32_t hero : {3, 9}) {
      HeroSubRecord& s = Sub(hero, 5);
      s.count = 1;
      s.pairs[0][0] = 4, s.pairs[0][1] = 2;
    }
  }
  // The hero number is the slot's first word, which the routines compare to choose a slot. The
  // level is a single signed byte.
  void Slot(uint32_t i, int32_t hero, int8_t level, float scale1, float scale2, float extra1, float extra2) {
    const uint32_t slot = kPlayerSlotBase + kPlayerSlotSize * i;
    memory::Store32(slot, uint32_t(hero));
    memory::Store8(slot + kPlayerSlotLevel, uint8_t(level));
    memory::StoreF32(slot + kPlayerSlotFirstScale, scale1);
    memory::StoreF32(slot + kPlayerSlotSecondScale, scale2);
    memory::StoreF32(slot + kPlayerSlotFirstExtra, extra1);
    memory::StoreF32(slot + kPlayerSlotSecondExtra, extra2);
  }
  // The bonus table of kind 4 under a prefix and column.
  void Bonus(uint32_t prefix, const std::string& column, float value) {
    stats[Text(prefix) + NameIn(kKindNamesA.kAddress, 4) + column + "|" + NameIn(kLevelNames.kAddress, 2) + "|" +
          Text(kBonusRow)] = value;
  }
  float Track(uint32_t at, int32_t hero, int32_t level) {
    return Call<Cdecl, float(int32_t, int32_t, int32_t)>(at, hero, 5, level);
  }
  float TrackSlot(int32_t hero, const std::string& column, int32_t level) {
    // 0x5EED fills the table argument that the routine ignores; it reads the attribute table
    // whatever is passed.
    return Call<Cdecl, float(int32_t, uint32_t, uint32_t, int32_t, int32_t)>(kHeroTrackValueSlotAt, hero, 0x5EEDu,
                                                                            AllocString(column), 5, level);
  }
};

TEST_F(HeroTrackValuesTest, TracksAAndBScaleTheValueByTheSlotsScaleAndTheLevelFactor) {
  Bonus(kBonusPrefixA, Text(kAttributeColumnA), 0.5f);
  // (2.0 + 0.5) x scale x F(factors, slot level 6, hero key A of hero 3) = 3.0.
  EXPECT_EQ(Track(kHeroTrackValueAAt, 3, 1), 3.0f * (0.5f * 2.5f));
  // 3 x (2 x 2.5) = 15. These factors are exact in binary, so plain equality holds despite the
  // rounding steps.
  EXPECT_EQ(Track(kHeroTrackValueBAt, 3, 1), 3.0f * (2.0f * 2.5f));
  // The routines take temporary space on the guest stack; the pointer must be back at the top
  // after they return.
  EXPECT_EQ(c.esp, kStackTop);
  // Hero 9 takes the second slot: level 2, its own scales.
  EXPECT_EQ(Track(kHeroTrackValueAAt, 9, 1), 0.25f * (4.0f * 2.5f));
  EXPECT_EQ(Track(kHeroTrackValueBAt, 9, 1), 0.25f * (8.0f * 2.5f));
  // Level 0 takes no bonus.
  EXPECT_EQ(Track(kHeroTrackValueAAt, 3, 0), 3.0f * (0.5f * 1.25f));
}

TEST_F(HeroTrackValuesTest, ANegativeBonusSumLeavesTheBase) {
  Bonus(kBonusPrefixA, Text(kAttributeColumnA), -0.75f);
  // The base of 2.0 stays, giving 3.0. Adding the -0.75 would give 1.875.
  EXPECT_EQ(Track(kHeroTrackValueAAt, 3, 1), 3.0f * (0.5f * 2.0f));
  Bonus(kBonusPrefixB, Text(kAttributeColumnA), 5.0f);  // prefix B is not theirs
  EXPECT_EQ(Track(kHeroTrackValueBAt, 3, 1), 3.0f * (2.0f * 2.0f));
}

TEST_F(HeroTrackValuesTest, TheSlotTrackAddsAnExtraValueUpToTheBound) {
  stats[Text(kAttributeTable) + "|" + Text(kValueColumn1) + "|" + UpgradeKeyText(2)] = 1.5f;
  stats[Text(kAttributeTable) + "|power|" + UpgradeKeyText(2)] = 2.5f;
  Bonus(kBonusPrefixB, Text(kValueColumn1), 0.25f);
  Bonus(kBonusPrefixA, "power", 7.0f);  // prefix A is not its
  // The base 1.5 and the prefix B bonus 0.25 make the 1.75 on top of the extra 10.
  EXPECT_EQ(TrackSlot(3, Text(kValueColumn1), 2), 10.0f + 1.75f);  // the first extra for value column 1
  EXPECT_EQ(TrackSlot(3, "power", 2), 20.0f + 2.5f);    // second extra
  EXPECT_EQ(TrackSlot(9, "power", 2), 40.0f + 2.5f);
  EXPECT_EQ(c.esp, kStackTop);
  // 2000 + 2.5 passes the upper bound, so the call returns the bound.
  memory::StoreF32(kPlayerSlotBase + kPlayerSlotSecondExtra, 2000.0f);
  EXPECT_EQ(TrackSlot(3, "power", 2), kTrackUpperBound());
}

}  // namespace
}  // namespace mainloop
