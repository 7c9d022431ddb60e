/*
 * Runs the health-loss, meter, timer and action-sound routines at their guest addresses, with the
 * calls they make replaced by fakes. The voice, lookup and play fakes append text to one log, so a
 * test can check what was asked for and in which order. Other results are read straight from the
 * player slot and the hero's words. Steps inside one test share that state and build on each
 * other, so the log is cleared wherever a step is to be judged alone.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/player_slots.h"
#include "title/core/test_missing_items.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class HeroMeterTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    Hero(hero).player = 1;
    // A value unlike the hero's own memory, so that finding it at offset 964 shows the copy from
    // the image word took place.
    PlantU16(0x1E0014, 0x1234);
    // With a maximum of 100 these three fractions put the low band between 10 and 30 and the
    // effort sound under 50.
    PlantF32(0x1BD070, 0.1f);
    PlantF32(0x1B4A0C, 0.3f);
    PlantF32(0x1B49C0, 0.5f);
    PlayerSlotOf(1).maxHealth = 100.0f;
    PlayerSlotOf(1).health = 60.0f;
    const uint32_t table = Alloc(16);
    // Builds the two-step path the sound routine follows: hero to table, table to pack 0x0E2000.
    PlantU32(hero + 608, table);
    PlantU32(table, 0x0E2000);
    Fake<Cdecl, void(int32_t, int32_t)>(0x7DADC, [this](int32_t p, int32_t code) {
      L("voice " + std::to_string(p) + " " + std::to_string(code));
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1C432, [this](uint32_t r) {
      EXPECT_EQ(r, 0x2ADF14u);
      return immune;
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0x30000 + 7;  // low 16 bits 7: variant 7 mod 3 + 1 = 2
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x1620E6, [](uint32_t out, uint32_t format, int32_t v) {
      memory::WriteGuestCString(out, "fx" + std::to_string(format) + "_" + std::to_string(v), 32);
      return 0;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x161EB0, [](uint32_t out, uint32_t from) {
      memory::WriteGuestCString(out, from == 0x1BD020 ? "action" : "?", 32);
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(pack, 0x0E2000u);
      EXPECT_EQ(load, 1u);
      L("find " + memory::ReadGuestCString(item, 32));
      return found;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t at, float v) {
      // The first number is 1 only if both the item found and the hero itself were passed on, so
      // "play 1" checks two arguments at once.
      L("play " + std::to_string(item == found && at == hero) + " " + std::to_string(v));
      return 0;
    });
  }
  void L(const std::string& s) { log.push_back(s); }
  // The amount is widened with its sign, so -60 still reads as -60 from the low 16 bits the
  // routine takes.
  void Meter(int16_t amount) { Call<Thiscall, void(uint32_t, int32_t)>(kAddMeterAt, hero, int32_t(amount)); }
  void Loss(float v) { Call<Thiscall, void(uint32_t, float)>(kApplyHealthLossAt, hero, v); }

  // The fakes read immune and found when they are called, so a test can change either one between
  // two calls.
  uint32_t hero = 0, immune = 0, found = 0x0E4000;
  std::vector<std::string> log;
};

TEST_F(HeroMeterTest, TheMeterMarksTheTierItCrossesAndFillsAtAHundred) {
  struct Case {
    int8_t meter;
    int16_t amount;
    int8_t after;
    uint8_t marker, value;
    bool full;
  };
  // The value 0x77 in a row means that marker and value must stay unwritten. From 19, adding 20
  // skips the first tier, since 19 is not under 19, and marks the second at 39. 99 + 20 is 119 and
  // is limited to 100, but 99 + 29 is 128, which as a signed byte is -128 and ends at 0.
  const Case cases[] = {
      {15, 10, 25, 18, 18, false}, {19, 20, 39, 18, 37, false}, {40, 19, 59, 18, 56, false},
      {78, 1, 79, 18, 75, false},  {95, 5, 100, 0, 95, true},   {90, 50, 0, 0x77, 0x77, false},
      {50, -60, 0, 0x77, 0x77, false}, {20, 10, 30, 0x77, 0x77, false}, {99, 20, 100, 0, 95, true}, {99, 29, 0, 0x77, 0x77, false},
  };
  for (const Case& k : cases) {
    log.clear();
    PlayerSlot& s = PlayerSlotOf(1);
    s.meter = k.meter, s.tierMarker = 0x77, s.tierValue = 0x77;
    // The routine sets this flag but does not clear it, so a full row would otherwise show through
    // in the rows after it.
    memory::Store8(hero + 966, 0);
    Meter(k.amount);
    EXPECT_EQ(PlayerSlotOf(1).meter, k.after) << int(k.meter) << "+" << k.amount;
    EXPECT_EQ(PlayerSlotOf(1).tierMarker, k.marker) << int(k.meter) << "+" << k.amount;
    EXPECT_EQ(PlayerSlotOf(1).tierValue, k.value) << int(k.meter) << "+" << k.amount;
    EXPECT_EQ(memory::Load8(hero + 966), k.full ? 1 : 0);
    EXPECT_EQ(log, k.full ? std::vector<std::string>{"voice 1 8"} : std::vector<std::string>{});
    // Checked in each row, because the word is copied whatever the amount, even for a negative
    // one.
    EXPECT_EQ(memory::Load16(hero + 964), 0x1234u);
  }
}

TEST_F(HeroMeterTest, HealthLossVoicesTheLowBandOnceAndGruntsBelowHalf) {
  // Planted non-zero so that the 0 read back later must come from the routine.
  memory::Store16(hero + 960, 9);
  Loss(35.0f);  // 25: inside the band 10..30
  EXPECT_EQ(PlayerSlotOf(1).health, 25.0f);
  EXPECT_EQ(PlayerSlotOf(1).healthBeforeLoss, 60.0f);
  EXPECT_EQ(PlayerSlotOf(1).lastLoss, 35.0f);
  EXPECT_EQ(memory::Load16(hero + 976), 30u);
  EXPECT_EQ(memory::Load16(hero + 970), 3600u);
  EXPECT_EQ(memory::Load16(hero + 960), 0u);
  EXPECT_EQ(log, (std::vector<std::string>{"voice 1 4"}));
  log.clear();
  // 25 - 5 is 20, still inside the band, and under the half mark of 50, so the second branch is
  // taken.
  Loss(5.0f);  // the cooldown runs: the effort sound of kind 2 instead
  EXPECT_EQ(log, (std::vector<std::string>{"find " + std::string("fx") + std::to_string(0x1BD010) + "_2", "play 1 1.000000"}));
  log.clear();
  Loss(30.0f);  // below 0 stays below 0
  EXPECT_EQ(PlayerSlotOf(1).health, -10.0f);
  // With the cooldown cleared, the silence that follows can only come from the health of 60.
  memory::Store16(hero + 970, 0);
  PlayerSlotOf(1).health = 80.0f;
  log.clear();
  Loss(20.0f);  // 60: neither the band nor below half
  EXPECT_TRUE(log.empty());
  immune = 1;
  Loss(20.0f);
  EXPECT_EQ(PlayerSlotOf(1).health, 60.0f);
  EXPECT_EQ(PlayerSlotOf(1).lastLoss, 20.0f);
}

TEST_F(HeroMeterTest, TimersCountDownAndThePartnerCountdownSpeaksAtItsEnd) {
  // The four counts cover two steps to go, one step to go, already at rest, and -1.
  PlantU16(hero + 968, 2), PlantU16(hero + 970, 1), PlantU16(hero + 972, 0), PlantU16(hero + 976, 0xFFFF);
  Call<Thiscall, void(uint32_t)>(kTickTimersAt, hero);
  EXPECT_TRUE(log.empty());
  Call<Thiscall, void(uint32_t)>(kTickTimersAt, hero);
  EXPECT_EQ(log, (std::vector<std::string>{"voice 1 3"}));
  // A third step finds the partner count at 0 and must not speak again.
  Call<Thiscall, void(uint32_t)>(kTickTimersAt, hero);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(memory::Load16(hero + 968), 0u);
  EXPECT_EQ(memory::Load16(hero + 970), 0u);
  EXPECT_EQ(memory::Load16(hero + 972), 0u);
  EXPECT_EQ(memory::Load16(hero + 976), 0xFFFFu);  // negative: left alone
}

TEST_F(HeroMeterTest, ActionSoundsByKind) {
  // Kinds 4 and 0 have no name to look up, so the expected log holds lines for 1 and 3 alone.
  for (int32_t kind : {1, 3, 4, 0}) Call<Thiscall, void(uint32_t, int32_t)>(kPlayActionSoundAt, hero, kind);
  EXPECT_EQ(log, (std::vector<std::string>{"find fx" + std::to_string(0x1BD000) + "_2", "play 1 1.000000", "find action",
                                           "play 1 1.000000"}));
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()), std::vector<std::string>{});
  // A sound the hero's pack does not hold is not played, and is named once, with the pack.
  PlantString(0x0E2000, "hero_fx");
  found = 0;
  log.clear();
  Call<Thiscall, void(uint32_t, int32_t)>(kPlayActionSoundAt, hero, 3);
  // The pack is searched again on the second call; it is just the error line that does not repeat.
  Call<Thiscall, void(uint32_t, int32_t)>(kPlayActionSoundAt, hero, 3);
  EXPECT_EQ(log, (std::vector<std::string>{"find action", "find action"}));
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            std::vector<std::string>{"error: hero: the pack hero_fx holds no sample action\n"});
}

}  // namespace
}  // namespace hero
