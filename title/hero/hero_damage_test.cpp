/*
 * Runs the damage routine against planted guest memory, with each guest routine it calls replaced
 * by a fake. Most fakes append a line to a shared log, so the tests check the order of calls as
 * well as the final state. Offers to the controller go to a list of their own. The fixture plants
 * a hero for player 1 with nonzero starting values, and each test changes a few inputs, calls
 * Damage and compares the log and memory. State carries over between Damage calls within a test.
 */
#include <functional>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class HeroDamageTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    attacker = Alloc(256);
    list = Alloc(16);
    controller = Alloc(16);
    record = Alloc(32);
    // The hero's table needs 42 entries because the highest slot called is 41. Slots left at zero
    // have no fake behind them.
    std::vector<uint32_t> slots(42, 0);
    slots[1] = 0x0F7001;
    slots[41] = 0x0F7041;
    const uint32_t vt = Alloc(4 * 42);
    for (uint32_t k = 0; k < 42; ++k) PlantU32(vt + 4 * k, slots[k]);
    PlantU32(hero, vt);
    PlantU32(attacker, MakeVtable({0, 0x0F7001}));
    PlantU32(list, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0x0F7108}));
    PlantU32(controller, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0x0F7207, 0, 0, 0, 0, 0, 0x0F7213}));
    Hero(hero).player = 1;
    Hero(hero).base.stateMaskLow = 0x3;
    Hero(hero).base.stateMaskHigh = 0x50;
    Hero(hero).accumulatedDamage = 1.0f;
    Hero(hero).hitKindWord = 0x100;
    // A recognisable old direction, so a test can tell that the field was left alone.
    memory::Store16(hero + 514, 0x777);
    // The positions sit at +8 because the position fake returns self + 8. They differ by 3 in x
    // and 4 in y.
    PlantF32(hero + 8, 5.0f), PlantF32(hero + 12, 7.0f);
    PlantF32(attacker + 8, 2.0f), PlantF32(attacker + 12, 3.0f);
    PlayerSlotOf(1).health = 5.0f;
    // Bit 0x10 is set beforehand to show that the routine ORs in bit 1 and keeps the rest: 0x10
    // becomes 0x11.
    PlantU32(0x2C4430 + 4, 0x10);
    PlantU32(record + 4, 0x0E1234);
    PlantF32(record + 8, 2.5f);
    PlantU32(record + 16, 0x21);
    PlantF32(0x1B3D48, 0.0f);

    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7001, [](uint32_t self) { return self + 8; });
    // Any object other than the hero gets a zero list.
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7041, [this](uint32_t self) { return self == hero ? list : 0; });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x0F7108, [this](uint32_t self, uint32_t r) {
      EXPECT_EQ(self, list);
      EXPECT_EQ(r, record);
      log.push_back("told");
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x1630B0, [this](uint32_t a, uint32_t b) {
      EXPECT_EQ(a, 0x2C44D9u);
      EXPECT_EQ(b, 0x1BAA84u);
      return optionDiffers;
    });
    // The fake only logs the mask and does not store it, so the hero's low mask stays 0x3 and a
    // later hit logs the same value again.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t self, uint32_t lo, uint32_t hi) {
      EXPECT_EQ(self, hero);
      log.push_back("mask " + std::to_string(lo) + " " + std::to_string(hi));
    });
    // Handles are recognised by address: the record's attacker field, or the owner field 92 bytes
    // into the owned object.
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [this](uint32_t handle) {
      if (handle == record + 4) return attacker;
      if (handle == owned + 92) return 0x0E9000u;
      return 0u;
    });
    Fake<Cdecl, int32_t(int32_t)>(0x140460, [](int32_t player) {
      EXPECT_EQ(player, 1);  // the hero's own player
      return 1;
    });
    Fake<Cdecl, int32_t(int32_t, int32_t, int32_t, uint32_t)>(0x3A041, [this](int32_t r, int32_t g, int32_t b, uint32_t) {
      log.push_back("flash " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
      return 0;
    });
    // Logging y before x pins the argument order. The fixed result 0x1000 makes the expected
    // direction 0x4000 - 0x1000 = 0x3000.
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float y, float x) {
      log.push_back("atan2 " + std::to_string(int(y)) + " " + std::to_string(int(x)));
      return 0x1000;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t head) {
      EXPECT_EQ(head, hero + 516);
      log.push_back("release");
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, [this](uint32_t a, uint32_t b, uint32_t v) {
      EXPECT_EQ(a, hero + 516);
      EXPECT_EQ(b, attacker + 32);
      EXPECT_EQ(v, attacker);
      log.push_back("link");
      return 0u;
    });
    // With owned still zero this acts as a failed cast.
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t, uint32_t from, uint32_t to, uint32_t) {
          EXPECT_EQ(o, attacker);
          EXPECT_EQ(from, 0x1DCEC4u);
          EXPECT_EQ(to, 0x1DE614u);
          return owned;
        });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7207, [this](uint32_t self) {
      EXPECT_EQ(self, controller);
      return aiTarget;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x0F7213, [this](uint32_t self, uint32_t o) {
      EXPECT_EQ(self, controller);
      offers.push_back(o);
    });
  }
  void Damage() { Call<Thiscall, void(uint32_t, uint32_t)>(kOnDamageAt, hero, record); }
  uint32_t HitWord() { return memory::Load32(0x2C4430 + 4); }

  uint32_t hero = 0, attacker = 0, list = 0, controller = 0, record = 0, owned = 0, aiTarget = 0;
  // Nonzero stands for texts that differ, which lets damage through; zero makes the routine ignore
  // it.
  int32_t optionDiffers = 1;
  std::vector<std::string> log;
  std::vector<uint32_t> offers;
};

TEST_F(HeroDamageTest, RecordsAmountFlagsDirectionAndAttacker) {
  PlantU8(0x2C4519, 1);
  Damage();
  // The mask is 0x3 with 0x400000 added, and the high word 0x50 prints as 80. The release must
  // come before the link.
  EXPECT_EQ(log, (std::vector<std::string>{"told", "mask " + std::to_string(0x400003) + " 80", "flash 64 0 0",
                                           "atan2 4 3", "release", "link"}));
  EXPECT_EQ(Hero(hero).accumulatedDamage, 3.5f);
  // The flags are merged: 0x100 | 0x21 = 0x121.
  EXPECT_EQ(Hero(hero).hitKindWord, 0x121u);
  EXPECT_EQ(memory::Load16(hero + 514), 0x3000);
  EXPECT_EQ(HitWord(), 0x11u);
}

// The first record has a zero amount and the no-direction flag, so neither the mask nor the angle
// is logged, yet the attacker is still linked and the flags merged.
TEST_F(HeroDamageTest, NoDirectionZeroAmountAndCountdown) {
  PlantU32(record + 16, 0x400000);
  PlantF32(record + 8, 0.0f);
  Hero(hero).accumulatedDamage = 0.0f;
  Damage();
  EXPECT_EQ(log, (std::vector<std::string>{"told", "release", "link"}));
  EXPECT_EQ(memory::Load16(hero + 514), 0x777);
  EXPECT_EQ(Hero(hero).hitKindWord, 0x400100u);
  EXPECT_EQ(HitWord(), 0x10u);  // nothing accumulated above zero

  log.clear();
  PlantF32(record + 8, 2.5f);
  PlantU32(record + 16, 0x21);
  // One is the smallest countdown that blocks damage. The amount is positive again, so the mask is
  // logged, but the sum stays at zero and no link is made.
  PlayerSlotOf(1).countdown88 = 1;
  Damage();
  EXPECT_EQ(log, (std::vector<std::string>{"told", "mask " + std::to_string(0x400003) + " 80"}));
  EXPECT_EQ(Hero(hero).accumulatedDamage, 0.0f);
  EXPECT_EQ(memory::Load16(hero + 514), 0x777);
  EXPECT_EQ(HitWord(), 0x11u);
}

TEST_F(HeroDamageTest, IgnoredRecords) {
  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"+980", [&] { Hero(hero).ignoreDamage = 1; }},
      {"+958", [&] { memory::Store16(hero + 958, 0x8000); }},
      {"option", [&] { optionDiffers = 0; }},
      {"word", [&] { PlantU32(0x2C44F4, 1); }},
      {"half word", [&] { PlantU16(0x2C4898, 0x100); }},
  };
  for (const Case& k : cases) {
    k.plant();
    Damage();
    // An empty log shows that not even the list was told.
    EXPECT_TRUE(log.empty()) << k.name;
    EXPECT_EQ(Hero(hero).accumulatedDamage, 1.0f) << k.name;
    EXPECT_EQ(HitWord(), 0x10u) << k.name;
    // Each condition is cleared again so that the next case is ignored for its own reason alone.
    Hero(hero).ignoreDamage = 0, memory::Store16(hero + 958, 0), optionDiffers = 1;
    PlantU32(0x2C44F4, 0), PlantU16(0x2C4898, 0);
  }
}

// Five records are sent but only three lead to an offer. The attacker is offered first without the
// owned bit, then with the bit but a failed cast.
TEST_F(HeroDamageTest, ComputerControllerIsOfferedTheAttackerOrItsOwner) {
  PlayerSlotOf(1).aiController = controller;
  Damage();
  Hero(hero).base.stateMaskLow = 0;
  memory::Ref<core::GameObject>(attacker).stateMaskLow = 0x40000000;
  Damage();  // not an owned object
  // The cast now succeeds, so the third offer is 0x0E9000, resolved through the handle at +92.
  owned = Alloc(128);
  Damage();
  aiTarget = 0x0E5555;
  Damage();  // the controller has a target already
  // A zero handle word leaves no attacker to offer, even though the controller has no target
  // again.
  PlantU32(record + 4, 0);
  aiTarget = 0;
  Damage();  // no attacker
  EXPECT_EQ(offers, (std::vector<uint32_t>{attacker, attacker, 0x0E9000u}));
}

}  // namespace
}  // namespace hero
