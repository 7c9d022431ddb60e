/*
 * Runs the stat set-up on player 1's slot with the title routines around it replaced by fakes that
 * return simple numbers. The fakes check their arguments, and several log their calls, so the
 * tests can compare both the finished record and the order of the lookups. One test covers a full
 * set-up and its repetition, the other a slot without a hero.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/player_slots.h"
#include "title/hero/player_stats.h"

namespace hero {
namespace {

using guest::Cdecl;

class PlayerSlotStatsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    slot = PlayerSlotAddress(1);
    heroObject = Alloc(2048);
    // The 0x33 filling makes every field start with a value the set-up would not produce, so a
    // field it skips can be told from one it writes.
    PlantBytes(slot, std::vector<uint8_t>(184, 0x33));
    PlayerSlot& s = PlayerSlotOf(1);
    s.heroIndex = 5;
    s.hero = heroObject;
    for (auto& p : s.powers) p.id = 0;
    // Only ids above zero count as powers, so 7 and 2 give a count of 2 while -1 and the zeros are
    // passed over. The fakes below expect that 2.
    s.powers[1].id = 7, s.powers[4].id = 2, s.powers[3].id = -1;
    // Hero 5 starts at level 4, which leads to the level key at 4 * 4 = 16 and the hero key at 4 *
    // 5 = 20.
    PlantU8(0x1DF638 + 120 * 5 + 3, 4);
    PlantU32(0x1E02C0 + 16, 0x0C4000);
    PlantU32(0x1E020C + 20, 0x0A5000);
    PlantF32(0x1B3D70, 1.0f);
    Fake<Cdecl, double(uint32_t, uint32_t, uint32_t)>(0x45340, [this](uint32_t k1, uint32_t k2, uint32_t k3) {
      EXPECT_EQ(k2, 0x0C4000u);
      EXPECT_EQ(k3, 0x0A5000u);
      calls.push_back("db " + std::to_string(k1));
      // Any key other than health or energy yields -7, which would spoil the expected totals.
      return k1 == 0x1BB700 ? 100.0 : k1 == 0x1BB724 ? 40.0 : -7.0;
    });
    // Health becomes 100 * 1.5 = 150.
    Fake<Cdecl, double(uint32_t, float)>(0x715C7, [this](uint32_t s, float base) {
      EXPECT_EQ(s, slot);
      return base * 1.5;
    });
    // Energy becomes 40 * 2 + 1 = 81; the different formula shows up a mix-up of the two adjusting
    // routines.
    Fake<Cdecl, double(uint32_t, float)>(0x71797, [this](uint32_t s, float base) {
      EXPECT_EQ(s, slot);
      return base * 2.0 + 1.0;
    });
    Fake<Cdecl, uint8_t(int32_t, int32_t)>(0x70B9B, [](int32_t hero, int32_t sub) {
      EXPECT_EQ(hero, 5);
      EXPECT_EQ(sub, 2);
      return uint8_t(6);
    });
    Fake<Cdecl, double(int32_t, int32_t, int32_t)>(0x7125C, [](int32_t hero, int32_t n, int32_t b) {
      return hero == 5 && n == 2 && b == 6 ? 1.25 : 0.0;
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t, uint32_t)>(0x7C681, [this](uint32_t base, int32_t hero, int32_t kind, uint32_t record) {
      EXPECT_EQ(base, 0u);
      EXPECT_EQ(hero, 5);
      EXPECT_EQ(kind, 3);
      EXPECT_EQ(record, slot);
      // Changing a factor here proves that the defaults are set before this call and not restored
      // after it: the test expects 0.75, not 1.
      PlayerSlotOf(1).rankFactorB = 0.75f;
      calls.push_back("asset");
      return 0u;
    });
    Fake<Cdecl, int16_t(uint32_t, int32_t)>(0x71968, [this](uint32_t s, int32_t flag) {
      EXPECT_EQ(s, slot);
      calls.push_back("word " + std::to_string(flag));
      return int16_t(flag ? -3 : 11);
    });
    Fake<Cdecl, double(uint32_t, int32_t)>(0x71A68, [this](uint32_t s, int32_t flag) {
      EXPECT_EQ(s, slot);
      calls.push_back("float " + std::to_string(flag));
      return flag ? 2.5 : 3.5;
    });
  }
  uint32_t slot = 0, heroObject = 0;
  std::vector<std::string> calls;
};

TEST_F(PlayerSlotStatsTest, FillsTheSlotFromTheTablesAndGivesTheSameValuesTwice) {
  // Gives the hero object's attack speed a wrong value first, so the later check proves the store.
  PlantBytes(heroObject + 1296, {0x44, 0x44, 0x44, 0x44});
  Call<Cdecl, void(uint32_t)>(kInitPlayerSlotStatsAt, slot);
  const PlayerSlot& s = PlayerSlotOf(1);
  EXPECT_EQ(s.level, 4);
  EXPECT_EQ(s.levelCounter, 4);
  EXPECT_EQ(s.maxHealth, 150.0f);
  EXPECT_EQ(s.health, 150.0f);
  EXPECT_EQ(s.maxEnergy, 81.0f);
  EXPECT_EQ(s.energy, 81.0f);
  EXPECT_EQ(s.experienceFactor, 1.0f);
  EXPECT_EQ(s.healthFraction, 1.0f);
  EXPECT_EQ(s.energyFraction, 1.0f);
  EXPECT_EQ(s.rankFactorA, 1.0f);
  EXPECT_EQ(s.rankFactorB, 0.75f);
  EXPECT_EQ(s.cleared38, 0.0f);
  EXPECT_EQ(s.cleared3C, 0.0f);
  EXPECT_EQ(s.cleared60, 0.0f);
  EXPECT_EQ(s.lastLoss, 0.0f);
  EXPECT_EQ(s.cleared4C, 0.0f);
  EXPECT_EQ(s.statWordA, -3);
  EXPECT_EQ(s.statValueA, 2.5f);
  EXPECT_EQ(s.statWordB, 11);
  EXPECT_EQ(s.statValueB, 3.5f);
  EXPECT_EQ(s.attackSpeed, 1.25f);
  EXPECT_EQ(memory::LoadF32(heroObject + 1296), 1.25f);
  EXPECT_EQ(s.meter, 0);
  EXPECT_EQ(s.tierMarker, 0);
  EXPECT_EQ(s.tierValue, 0);
  EXPECT_EQ(memory::Load32(slot + 0x14), 0x33333333u);  // not a field of the set-up
  // Health is looked up before energy, and the asset selection comes ahead of the attribute reads,
  // which take flag 1 before flag 0.
  EXPECT_EQ(calls, (std::vector<std::string>{"db " + std::to_string(0x1BB700), "db " + std::to_string(0x1BB724), "asset",
                                             "word 1", "float 1", "word 0", "float 0"}));

  std::vector<uint8_t> first(184);
  memory::CopyFromGuest(first.data(), slot, 184);
  // Health and its fraction are disturbed between the runs. The second run must set the fraction
  // back to one before scaling, or the maximum would come out as 75 instead of 150.
  PlayerSlotOf(1).health = 3.0f;
  PlayerSlotOf(1).healthFraction = 0.5f;
  Call<Cdecl, void(uint32_t)>(kInitPlayerSlotStatsAt, slot);
  std::vector<uint8_t> second(184);
  memory::CopyFromGuest(second.data(), slot, 184);
  EXPECT_EQ(first, second);
}

TEST_F(PlayerSlotStatsTest, ASlotWithoutAHeroIsLeftUnchanged) {
  PlayerSlotOf(1).hero = 0;
  std::vector<uint8_t> before(184), after(184);
  memory::CopyFromGuest(before.data(), slot, 184);
  Call<Cdecl, void(uint32_t)>(kInitPlayerSlotStatsAt, slot);
  memory::CopyFromGuest(after.data(), slot, 184);
  EXPECT_EQ(before, after);
  // The early return comes before the first lookup, so the log stays empty too.
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace hero
