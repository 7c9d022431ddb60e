/*
 * These tests run the power-input routine on a planted hero, pad and power descriptor and check
 * its answer together with the order of the calls it makes. The fakes write each call to a shared
 * text log, so a check that should be skipped shows up as a missing entry. Members such as rank,
 * cost and usable set what the fakes answer, and each test changes them to make one check fail at
 * a time.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Player 1 is used, not 0, so a table read without the player index would miss the planted
// buttons.
class HeroPowerInputTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    pad = Alloc(56);
    descriptor = Alloc(400);
    // Slot 2 answers whether the power is usable and slot 3 what it costs.
    PlantU32(descriptor, MakeVtable({0, 0, 0x0F7102, 0x0F7103}));
    Hero(hero).player = 1;
    Hero(hero).stateTable[17] = hero + 1732;
    PlantF32(0x1B4A24, 10.0f);
    PlantU32(0x2C43B8 + 4, 0x100);                // modifier of player 1
    // The binding tables lie 8 bytes apart in descending order, with one word per player in each.
    PlantU32(0x2C43F8 + 4, 0x1), PlantU32(0x2C43F0 + 4, 0x2), PlantU32(0x2C43E8 + 4, 0x4);  // entries 0..2
    PlayerSlot& s = PlayerSlotOf(1);
    s.energy = 50.0f;
    s.powers[0].id = 21, s.powers[1].id = 22, s.powers[2].id = 23;
    // The modifier is planted as held; the pressed buttons go into a separate word at +16.
    PlantU32(pad + 12, 0x100);
    Fake<Thiscall, void(uint32_t)>(0x883D6, [this](uint32_t st) { L(st == hero + 1732 ? "refused" : "?"); });
    Fake<Cdecl, uint32_t(int32_t)>(0x6A089, [this](int32_t id) { return L("descriptor " + std::to_string(id)), known ? descriptor : 0u; });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x70BB1, [this](uint32_t slot, uint32_t name) {
      EXPECT_EQ(slot, PlayerSlotAddress(1));
      EXPECT_EQ(name, descriptor + 260);
      return rank;
    });
    // Adding 10 makes the level differ from the rank, so the log shows which was passed: rank 2
    // gives "usable 12" but "cost 2".
    Fake<Cdecl, int32_t(int32_t)>(0x69C6E, [](int32_t r) { return r + 10; });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, int32_t)>(0x0F7102, [this](uint32_t, uint32_t h, int32_t level) {
      EXPECT_EQ(h, hero);
      L("usable " + std::to_string(level));
      return usable;
    });
    Fake<Thiscall, double(uint32_t, int32_t, int32_t)>(0x0F7103, [this](uint32_t, int32_t r, int32_t slot) {
      L("cost " + std::to_string(r) + " " + std::to_string(slot));
      return cost;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1C418, [this](uint32_t r) {
      EXPECT_EQ(r, 0x2ADF14u);  // the hero record of the options
      return freePowers;
    });
    Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x0E3000u; });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x7CD58, [this](uint32_t m, int32_t key) {
      L("hint " + std::to_string(m == 0x0E3000) + " " + std::to_string(key));
    });
  }
  void L(const std::string& s) { log.push_back(s); }
  // Plants the pressed buttons and runs the routine once. The result is a byte, so the rest of the
  // register is masked off.
  uint32_t Input(uint32_t pressed) {
    PlantU32(pad + 16, pressed);
    return Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kHandlePowerInputAt, hero, pad) & 0xFF;
  }

  uint32_t hero = 0, pad = 0, descriptor = 0, freePowers = 0;
  bool known = true;
  uint8_t rank = 2, usable = 1;
  double cost = 40.0;
  std::vector<std::string> log;
};

TEST_F(HeroPowerInputTest, APressedPowerThatPassesItsChecksMayStart) {
  PlantU8(0x44A804, 0x85);  // other hints already shown: the power hint's bit joins them
  EXPECT_EQ(Input(0x6), 1u);  // entries 1 and 2 pressed: the first decides
  EXPECT_EQ(log, (std::vector<std::string>{"descriptor 22", "usable 12", "cost 2 1", "hint 1 0"}));
  // 0x85 joined with 0x2 gives 0x87, so the other bits survive.
  EXPECT_EQ(memory::Load8(0x44A804), 0x87);
  log.clear();
  EXPECT_EQ(Input(0x1), 1u);
  // No hint entry this time, because the bit was set by the first call.
  EXPECT_EQ(log, (std::vector<std::string>{"descriptor 21", "usable 12", "cost 2 1"}));
}

TEST_F(HeroPowerInputTest, LowEnergyRefusesEveryPressedPower) {
  // Just below the planted floor of 10.
  PlayerSlotOf(1).energy = 9.5f;
  // 0x5 presses entries 0 and 2, hence two refusals.
  EXPECT_EQ(Input(0x5), 0u);
  EXPECT_EQ(log, (std::vector<std::string>{"refused", "refused"}));
  log.clear();
  PlantU32(pad + 12, 0);  // without the modifier nothing is signalled
  EXPECT_EQ(Input(0x5), 0u);
  PlayerSlotOf(1).energy = 50.0f;
  EXPECT_EQ(Input(0x5), 0u);
  EXPECT_TRUE(log.empty());
}

TEST_F(HeroPowerInputTest, StatesAndChecksThatSayNo) {
  // State 12 is the defeated one; in all four nothing is looked up, as the empty log shows.
  for (int32_t s : {3, 4, 5, 12}) {
    Hero(hero).currentState = s;
    EXPECT_EQ(Input(0x1), 0u) << s;
  }
  EXPECT_TRUE(log.empty());
  Hero(hero).currentState = 1;
  EXPECT_EQ(Input(0x8), 0u);  // no equipped entry on that button
  // The descriptor lookup now returns 0.
  known = false;
  EXPECT_EQ(Input(0x1), 0u);
  known = true;
  usable = 0;
  EXPECT_EQ(Input(0x1), 0u);
  usable = 1, rank = 0;
  EXPECT_EQ(Input(0x1), 0u);
  rank = 3;
  cost = 50.5;  // dearer than the energy: refused, the later pressed entry gets no chance
  log.clear();
  // Entries 0 and 1 are pressed, and only the first is looked up.
  EXPECT_EQ(Input(0x3), 0u);
  EXPECT_EQ(log, (std::vector<std::string>{"descriptor 21", "usable 13", "cost 3 1", "refused"}));
  cost = 50.0;  // exactly the energy: affordable
  log.clear();
  EXPECT_EQ(Input(0x1), 1u);
  cost = 50.5;
  freePowers = 1;  // the cost is not compared
  log.clear();
  EXPECT_EQ(Input(0x1), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"descriptor 21", "usable 13"}));  // the hint went once already
}

}  // namespace
}  // namespace hero
