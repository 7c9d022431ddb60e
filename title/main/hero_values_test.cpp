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

class HeroValuesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    tables.Install(*this);
    Fake<Cdecl, uint32_t(int32_t, int32_t)>(script::kGetHeroSubRecordNameAt, [this](int32_t, int32_t) { return power; });
    power = AllocString("Bolt");
  }
  HeroSubRecord& Sub(int32_t hero, int32_t s) { return memory::Ref<HeroRecord>(HeroTableRecords + 120 * uint32_t(hero)).subRecords[s]; }
  float Lookup(int32_t hero, int32_t sub, int32_t kind, const std::string& table) {
    return Call<Cdecl, float(int32_t, int32_t, int32_t, uint32_t)>(kHeroStatLookupAt, hero, sub, kind, AllocString(table));
  }
  std::string Text(uint32_t at) { return memory::ReadGuestCString(at, 32); }

  testing_hero::StatTableFakes tables;
  std::map<std::string, float>& stats = tables.stats;
  uint32_t power = 0;
};

TEST_F(HeroValuesTest, BonusesSumThePairsOfAKindThatExist) {
  const std::string row = Text(kBonusRow);
  stats["T|" + NameIn(0x1DFD80, 1) + "|" + row] = 1.5f;  // names of the image's level-name table
  stats["T|" + NameIn(0x1DFD80, 3) + "|" + row] = 2.0f;
  HeroSubRecord& s = Sub(4, 6);
  s.count = 4;
  s.pairs[0][0] = 3, s.pairs[0][1] = 1;
  s.pairs[1][0] = 3, s.pairs[1][1] = 2;  // no entry: skipped, the others still count
  s.pairs[2][0] = 2, s.pairs[2][1] = 3;  // another kind
  s.pairs[3][0] = 3, s.pairs[3][1] = 3;
  s.pairs[4][0] = 3, s.pairs[4][1] = 3;  // beyond the count
  EXPECT_EQ(Lookup(4, 6, 3, "T"), 3.5f);
  EXPECT_EQ(Lookup(4, 6, 5, "T"), 0.0f);
  s.count = 0;
  EXPECT_EQ(Lookup(4, 6, 3, "T"), 0.0f);
}

TEST_F(HeroValuesTest, PowerStatsScaleByTheirKindSevenBonus) {
  stats["Bolt|" + Text(kPowerStatColumn) + "|" + UpgradeKeyText(2)] = 10.0f;
  const std::string bonusKey = Text(kPowerBonusTable) + "|" + NameIn(kLevelNames.kAddress, 1) + "|" + Text(kBonusRow);
  HeroSubRecord& s = Sub(1, 0);
  s.count = 1;
  s.pairs[0][0] = 7, s.pairs[0][1] = 1;
  for (const auto& [bonus, expected] : std::map<float, float>{{0.5f, 15.0f}, {0.0f, 10.0f}, {-0.5f, 10.0f}}) {
    stats[bonusKey] = bonus;
    EXPECT_EQ((Call<Cdecl, float(int32_t, int32_t, int32_t)>(kHeroPowerStatValueAt, 1, 0, 2)), expected) << bonus;
  }
}

TEST_F(HeroValuesTest, TrackValuesAddTheirKindOrKeepTheirFloor) {
  const std::string keyB = memory::ReadGuestCString(memory::Ref<NameTableValue<kHeroCount>>(kPerHeroKeysB.kAddress).names[3], 16);
  const std::string special = Text(kTrackSpecialColumn);
  stats[keyB + "|" + special + "|" + UpgradeKeyText(1)] = 4.0f;
  stats[keyB + "|speed|" + UpgradeKeyText(1)] = 6.0f;
  stats[Text(kTrackSpecialBonusTable) + "|" + NameIn(kLevelNames.kAddress, 2) + "|" + Text(kBonusRow)] = 1.0f;
  stats[Text(kTrackOtherBonusTable) + "|" + NameIn(kLevelNames.kAddress, 2) + "|" + Text(kBonusRow)] = 3.0f;
  HeroSubRecord& s = Sub(3, 5);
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
  stats["Armour|res|" + UpgradeKeyText(0)] = 0.5f;
  const std::string bonusTable = Text(kBonusPrefixB) + NameIn(kKindNamesA.kAddress, 5) + "res";
  stats[bonusTable + "|" + NameIn(kLevelNames.kAddress, 2) + "|" + Text(kBonusRow)] = -0.2f;
  auto floor = [&](int32_t level) {
    return Call<Cdecl, float(int32_t, uint32_t, uint32_t, int32_t, int32_t)>(kHeroTrackValueFloorAt, 3, AllocString("Armour"),
                                                                            AllocString("res"), 5, level);
  };
  EXPECT_FLOAT_EQ(floor(1), 0.3f);
  EXPECT_EQ(floor(0), 0.5f);  // level 0: no bonus
  stats[bonusTable + "|" + NameIn(kLevelNames.kAddress, 2) + "|" + Text(kBonusRow)] = -2.0f;
  EXPECT_EQ(floor(1), kTrackLowerBound());
  stats[bonusTable + "|" + NameIn(kLevelNames.kAddress, 2) + "|" + Text(kBonusRow)] = 2.0f;
  EXPECT_EQ(floor(1), 0.5f);  // a positive bonus does not apply
}

}  // namespace
}  // namespace mainloop
