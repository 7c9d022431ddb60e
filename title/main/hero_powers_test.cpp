/*
 * Runs the guest's hero power routines against a map of stat texts and checks the numbers they
 * return. The fixture fakes the lookups that lead from a player slot to a hero, its powers and
 * their sub-record indices, so a test mostly writes upgrade pairs into hero 2's sub-records and
 * adds entries to the map. Chance tests set the generator state or the game tick and work out the
 * same draw beside the guest code, then compare the results. The last test also fakes the attach
 * call and records what it receives.
 */
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/main/frame.h"
#include "title/main/hero_table.h"
#include "title/main/session.h"
#include "title/script/hero_sub_record_names.h"
#include "title/script/keyed_lookup.h"
#include "title/main/test_hero_stats.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using guest::ThisCdecl;

using testing_hero::kMissingStat;

// Hero 2 in the first player slot with two powers, "Blast" (sub-record 0) and "Shield" (1);
// the stat tables are a map of (table, column, row) texts.
class HeroPowersTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    tables.Install(*this);
    // The second slot reports no powers, so a match can come from the first slot alone.
    Fake<Cdecl, int32_t(uint32_t)>(kCountPlayerSlotPowersAt, [](uint32_t slot) { return slot == kPlayerSlotBase ? 2 : 0; });
    Fake<Cdecl, int32_t(int32_t)>(0x7F139, [](int32_t player) { return player == 0 ? 2 : 0; });
    names = {AllocString("Blast"), AllocString("Shield"), AllocString("Other")};
    Fake<Cdecl, uint32_t(int32_t, int32_t)>(script::kGetHeroSubRecordNameAt, [this](int32_t hero, int32_t sub) {
      EXPECT_EQ(hero, 2);
      // An index past the two powers reads as "Other", so a search that ran too far would find
      // that name.
      return names[sub < 2 ? sub : 2];
    });
    // Unknown names give index 0 as well, so an index of 0 does not by itself show that a power
    // was found.
    Fake<Cdecl, int32_t(int32_t, uint32_t)>(script::kFindHeroSubRecordIndexAt, [](int32_t, uint32_t name) {
      return memory::ReadGuestCString(name, 16) == "Shield" ? 1 : 0;
    });
    Fake<Cdecl, int32_t(int32_t)>(0x69C6E, [](int32_t level) { return level; });
    memory::Store32(kPlayerSlotBase, 2);
    memory::Store32(kPlayerSlotBase + kPlayerSlotSize, 5);
  }
  // The reference points straight into guest memory: what a test writes through it is what the
  // guest routine reads.
  HeroSubRecord& Sub(int32_t s) { return memory::Ref<HeroRecord>(HeroTableRecords + 120 * 2).subRecords[s]; }
  std::string Level(int32_t l) { return testing_hero::UpgradeKeyText(l); }
  std::string KindA(int k) { return testing_hero::NameIn(kKindNamesA.kAddress, k); }
  std::string Bonus(int l) { return testing_hero::NameIn(kLevelNames.kAddress, l); }
  float GetValue(uint8_t multiply, uint8_t hero, const std::string& t, const std::string& col, const std::string& row) {
    return Call<ThisCdecl, float(uint32_t, uint8_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        kStatTableGetValueAt, 0, multiply, hero, AllocString(t), AllocString(col), AllocString(row));
  }
  // The next draw of the title's generator, as the roll makes it.
  static double Draw(uint32_t& state) {
    // The state wraps at 32 bits and its upper 16 bits become a number from 0 up to, but not
    // including, 1. From state 0 the next state is 1013904223, whose upper half is 15470, so the
    // draw is about 0.236.
    state = state * 1664525u + 1013904223u;
    return float(state >> 16) * (1.0f / 65536.0f);
  }
  // Depends on the tick alone and carries no state from call to call, unlike Draw.
  static double Tick(uint32_t tick) { return float((tick * 0xAF490A95u + 0xD1CCF6E9u) >> 16) * (1.0f / 65536.0f); }

  testing_hero::StatTableFakes tables;
  // Bound to a member of tables, so it has to stay declared after it.
  std::map<std::string, float>& stats = tables.stats;
  std::vector<uint32_t> names;
};

TEST_F(HeroPowersTest, StatsAddTheBonusesOfBoughtUpgrades) {
  stats["Blast|Radius|" + Level(1)] = 10.0f;
  stats["Blast" + KindA(3) + "Radius|" + Bonus(2) + "|" + Level(1)] = 4.0f;
  stats["Blast" + KindA(1) + "Radius|" + Bonus(3) + "|" + Level(1)] = 100.0f;  // kind 1 never counts
  stats["Blast" + KindA(4) + "Radius|" + Bonus(5) + "|" + Level(1)] = 0.5f;
  Sub(0).count = 3;
  // A pair holds the upgrade's kind, then the level that picks the bonus row.
  Sub(0).pairs[0][0] = 1, Sub(0).pairs[0][1] = 3;
  Sub(0).pairs[1][0] = 3, Sub(0).pairs[1][1] = 2;
  Sub(0).pairs[2][0] = 6, Sub(0).pairs[2][1] = 1;  // no bonus entry: skipped
  Sub(0).pairs[3][0] = 4, Sub(0).pairs[3][1] = 5;  // beyond the count
  // 10 + 4 from the kind 3 pair. Counting the kind 1 pair would add 100, and reading past the
  // count would add 0.5.
  EXPECT_EQ(GetValue(0, 2, "Blast", "Radius", Level(1)), 14.0f);
  EXPECT_EQ(GetValue(1, 2, "Blast", "Radius", Level(1)), 40.0f);
  // A missing stat gives the default whatever the upgrades.
  EXPECT_EQ(GetValue(0, 2, "Blast", "Width", Level(1)), kMissingStat);
  // No upgrades: base, or 0 when multiplying.
  Sub(0).count = 0;
  EXPECT_EQ(GetValue(0, 2, "Blast", "Radius", Level(1)), 10.0f);
  EXPECT_EQ(GetValue(1, 2, "Blast", "Radius", Level(1)), 0.0f);
  // A power the hero has not equipped (sub-record 2 is past the two powers) gets its base.
  stats["Other|Radius|" + Level(1)] = 7.0f;
  EXPECT_EQ(GetValue(0, 2, "Other", "Radius", Level(1)), 7.0f);
}

TEST_F(HeroPowersTest, TheSpecialColumnKeepsAFloorUnderNegativeBonuses) {
  const std::string special = memory::ReadGuestCString(kSpecialColumn, 16);
  Sub(1).count = 1;
  Sub(1).pairs[0][0] = 2, Sub(1).pairs[0][1] = 0;
  // Both columns get the same base and bonus, so a different result can come from the column's
  // name alone.
  for (const std::string& column : {special, std::string("Other")}) {
    stats["Shield|" + column + "|" + Level(0)] = 10.0f;
    stats["Shield" + KindA(2) + column + "|" + Bonus(0) + "|" + Level(0)] = -9.0f;
  }
  // 10 - 9 = 1 lies under the floor, so the base times the factor comes back instead; the ordinary
  // column below keeps the 1.
  EXPECT_EQ(GetValue(0, 2, "Shield", special, Level(0)), 10.0f * kSpecialFloorFactor());
  EXPECT_EQ(GetValue(0, 2, "Shield", "Other", Level(0)), 1.0f);
}

TEST_F(HeroPowersTest, StatChancesDrawFromTheGeneratorWithKindFiveBonuses) {
  const std::string chance = memory::ReadGuestCString(kChanceColumn, 16);
  const std::string bonus = "Fire" + memory::ReadGuestCString(kChanceBonusSuffix, 16);
  stats["Blast|" + chance + "|r"] = 0.1f;
  stats[bonus + "|" + Bonus(1) + "|r"] = 0.3f;
  stats[bonus + "|" + Bonus(2) + "|r"] = 0.2f;
  Sub(0).count = 3;
  Sub(0).pairs[0][0] = 5, Sub(0).pairs[0][1] = 1;
  // Kind 3 sits between the two kind 5 pairs and shares level 2 with the last one, so counting it
  // would add 0.2 too much.
  Sub(0).pairs[1][0] = 3, Sub(0).pairs[1][1] = 2;
  Sub(0).pairs[2][0] = 5, Sub(0).pairs[2][1] = 2;
  auto roll = [&](const char* table) {
    return Call<Cdecl, uint8_t(uint8_t, uint32_t, uint32_t, uint32_t)>(kRollStatChanceAt, 2, AllocString(table),
                                                                       AllocString("Fire"), AllocString("r"));
  };
  // chance = 0.1 + 0.3 + 0.2; each roll takes the next draw.
  uint32_t state = 12345;
  SessionRandomState = state;
  for (int i = 0; i < 4; ++i) {
    const double r = Draw(state);
    EXPECT_EQ(roll("Blast"), float(0.1f + 0.3f + 0.2f) > r ? 1 : 0) << i;
    // The guest's state must have moved by exactly one step, or the next pass would compare
    // different draws.
    EXPECT_EQ(uint32_t(SessionRandomState), state);
  }
  // Without the first kind-5 bonus entry no bonus counts.
  stats.erase(bonus + "|" + Bonus(1) + "|r");
  // State 0 draws about 0.236. That is above the base of 0.1 but below the 0.3 that the base and
  // the remaining 0.2 bonus would make, so a failed roll shows that the later bonus was not added.
  SessionRandomState = 0;
  state = 0;
  const double r = Draw(state);
  ASSERT_GT(r, 0.1);
  EXPECT_EQ(roll("Blast"), 0);
  // No chance entry, or a power not equipped: no success and no draw.
  SessionRandomState = 77;
  EXPECT_EQ(roll("Other"), 0);
  EXPECT_EQ(roll("Nothing"), 0);
  EXPECT_EQ(uint32_t(SessionRandomState), 77u);
}

TEST_F(HeroPowersTest, PowerChancesRollOnTheTickAndProcsAttachTheirAmount) {
  const uint32_t d = Alloc(1200);
  memory::WriteGuestCString(d + kDescriptorSecondName, "Shield", 32);
  memory::WriteGuestCString(d + kDescriptorStatTable + kStatTableName, "Shield", 64);
  memory::Store8(d + kDescriptorStatTable + kStatTableHero, 2);
  memory::Store32(kPlayerSlotBase + kPlayerSlotPowers, 11);
  memory::Store32(kPlayerSlotBase + kPlayerSlotPowers + 8, 12);
  // Id 11 has no descriptor, so the match has to come from the second power, past an empty answer.
  Fake<Cdecl, uint32_t(int32_t)>(0x6A089, [d](int32_t id) { return id == 12 ? d : 0u; });
  // This count is why the stat rows below use Level(2).
  Sub(1).count = 2;  // the power's level, read through its name
  const uint32_t hero = Alloc(1024);
  memory::Store32(hero + kHeroCharacterPlayer, 0);
  const std::string chanceColumn = memory::ReadGuestCString(kNamed19Column, 16);
  stats["Shield|" + chanceColumn + "|" + Level(2)] = 0.5f;

  auto roll = [&](const char* name) {
    return Call<Cdecl, uint8_t(uint32_t, uint32_t)>(kRollHeroPowerChanceAt, hero, AllocString(name));
  };
  uint32_t below = 0, above = 0;
  // Searches for one tick on each side of the 0.5 chance; 0 means that side is still to be found.
  for (uint32_t t = 1; (below == 0 || above == 0) && t < 1000; ++t) (Tick(t) < 0.5 ? below : above) = t;
  GameTick = int32_t(below);
  // The lower-case name has to match the descriptor's "Shield", so the comparison ignores case.
  EXPECT_EQ(roll("shield"), 1);
  EXPECT_EQ(roll("shield"), 1);  // the same step, the same answer
  GameTick = int32_t(above);
  EXPECT_EQ(roll("shield"), 0);
  EXPECT_EQ(roll("Blast"), 0);  // not equipped

  std::vector<std::pair<uint32_t, int32_t>> attached;
  Fake<Cdecl, uint8_t(uint32_t, int32_t)>(0x333A4, [&](uint32_t object, int32_t duration) {
    attached.push_back({object, duration});
    return uint8_t(1);
  });
  Fake<Thiscall, float(uint32_t, int32_t)>(kStatTableGetNamed17At, [d](uint32_t ref, int32_t level) {
    EXPECT_EQ(ref, d + kDescriptorStatTable);
    EXPECT_EQ(level, 2);
    return 1.0f;
  });
  PlantF32(0x1B4948, 40.0f);  // the image's steps per second scale the amount
  const std::string amountColumn = memory::ReadGuestCString(kNamed18Column, 16);
  const uint32_t target = Alloc(16);
  // GameTick still holds the tick on which a 0.5 chance fails. An amount of zero or less must
  // attach nothing.
  for (float amount : {2.5f, 0.0f, -1.0f}) {
    stats["Shield|" + amountColumn + "|" + Level(2)] = amount;
    attached.clear();
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kTryHeroPowerProcAt, target, hero, AllocString("Shield"));
    if (amount > 0.0f) {
      ASSERT_EQ(attached.size(), 1u);
      EXPECT_EQ(attached[0].first, target);
      // 2.5 times the planted 40 steps per second gives 100.
      EXPECT_EQ(attached[0].second, 100);
    } else {
      EXPECT_TRUE(attached.empty()) << amount;
    }
  }
}

}  // namespace
}  // namespace mainloop
