#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class HeroServicesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    Hero(hero).player = 1;
    PlayerSlotOf(1).hero = hero;
  }
  uint32_t hero = 0;
};

TEST_F(HeroServicesTest, CarryModeRequestIsAppliedOnce) {
  Hero(hero).carryMode = 4;
  Hero(hero).previousCarryMode = 9;
  Hero(hero).requestedCarryMode = -1;
  Call<Thiscall, void(uint32_t)>(kApplyRequestedSubStateAt, hero);
  EXPECT_EQ(Hero(hero).carryMode, 4);
  EXPECT_EQ(Hero(hero).previousCarryMode, 9);
  Call<Thiscall, void(uint32_t, int32_t)>(kRequestSubStateAt, hero, 0);
  EXPECT_EQ(Hero(hero).requestedCarryMode, 0);
  Call<Thiscall, void(uint32_t)>(kApplyRequestedSubStateAt, hero);
  EXPECT_EQ(Hero(hero).carryMode, 0);
  EXPECT_EQ(Hero(hero).previousCarryMode, 4);
  EXPECT_EQ(Hero(hero).requestedCarryMode, -1);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(kGetSubStateAt, hero)), 0);
}

TEST_F(HeroServicesTest, HealthThroughTheSecondBase) {
  const uint32_t second = hero + 88;
  Call<Thiscall, void(uint32_t, float)>(kSetMaxHealthAt, second, 80.0f);
  EXPECT_EQ(PlayerSlotOf(1).maxHealth, 80.0f);
  EXPECT_EQ(PlayerSlotOf(0).maxHealth, 0.0f);
  Call<Thiscall, void(uint32_t, float)>(kSetHealthAt, second, 95.0f);
  EXPECT_EQ(PlayerSlotOf(1).health, 80.0f);
  Call<Thiscall, void(uint32_t, float)>(kSetHealthAt, second, 79.5f);
  EXPECT_EQ(PlayerSlotOf(1).health, 79.5f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(kGetHealthAt, second)), 79.5);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(kGetMaxHealthAt, second)), 80.0);
}

TEST_F(HeroServicesTest, PadButtonInAnyOfTheThreeWords) {
  const uint32_t pad = Alloc(56);
  PlantU32(pad + 12, 0x1);
  PlantU32(pad + 16, 0x2);
  PlantU32(pad + 20, 0x4);
  PlantU32(pad + 24, 0x8);
  for (uint32_t mask : {1u, 2u, 4u}) EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kIsPadButtonDownAt, pad, mask)), 1u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kIsPadButtonDownAt, pad, 8u)), 0u);
}

TEST_F(HeroServicesTest, SpeedScaleOfAPlayer) {
  PlantF32(0x1B49DC, 0.5f);
  PlantF32(0x1BCF60, 2.0f);
  PlantF32(0x1BCF5C, 3.0f);
  PlantF32(0x2C2FB0, 1.25f);
  PlayerSlotOf(1).speedScale = 0.75f;
  EXPECT_EQ((Call<Cdecl, double(int32_t)>(kGetPlayerSpeedScaleAt, 1)), 2.0 * 0.75 * 1.25);
  PlantU8(0x316AC2, 1);
  EXPECT_EQ((Call<Cdecl, double(int32_t)>(kGetPlayerSpeedScaleAt, 1)), 0.5 * 0.75 * 1.25);
  PlantU8(0x316AC2, 0);
  PlayerSlotOf(1).speedScale = 4.0f;
  EXPECT_EQ((Call<Cdecl, double(int32_t)>(kGetPlayerSpeedScaleAt, 1)), 3.0);  // capped
  Hero(hero).currentState = 3;
  EXPECT_EQ((Call<Cdecl, double(int32_t)>(kGetPlayerSpeedScaleAt, 1)), 0.0);
  // Without a player the default hero is asked, and the slot's factor is not applied.
  const uint32_t other = Alloc(2048);
  PlantU32(0x44A7D4, other);
  EXPECT_EQ((Call<Cdecl, double(int32_t)>(kGetPlayerSpeedScaleAt, -1)), 2.0 * 1.25);
  Hero(other).currentState = 3;
  EXPECT_EQ((Call<Cdecl, double(int32_t)>(kGetPlayerSpeedScaleAt, -1)), 0.0);
}

}  // namespace
}  // namespace hero

namespace hero {
namespace {

TEST_F(HeroServicesTest, StartEquippedPower) {
  const uint32_t descriptor = Alloc(300);
  PlantU32(descriptor, MakeVtable({0, 0, 0x0F7020, 0, 0x0F7040}));
  PlayerSlotOf(1).powers[3] = {42, 1};
  std::vector<std::string> calls;
  uint32_t known = descriptor;
  uint8_t levelByte = 3;
  uint32_t allow = 0xFFFFFF01;
  Fake<guest::Cdecl, uint32_t(int32_t)>(0x6A089, [&](int32_t id) {
    calls.push_back("descriptor " + std::to_string(id));
    return known;
  });
  Fake<guest::Cdecl, uint8_t(uint32_t, uint32_t)>(0x70BB1, [&](uint32_t slot, uint32_t name) {
    EXPECT_EQ(slot, PlayerSlotAddress(1));
    EXPECT_EQ(name, descriptor + 260);
    return levelByte;
  });
  Fake<guest::Cdecl, int32_t(int32_t)>(0x69C6E, [&](int32_t level) {
    calls.push_back("effective " + std::to_string(level));
    return level + 10;
  });
  Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x0F7020, [&](uint32_t d, uint32_t h, int32_t level) {
    EXPECT_EQ(d, descriptor);
    EXPECT_EQ(h, hero);
    calls.push_back("may " + std::to_string(level));
    return allow;
  });
  const uint32_t position = Alloc(16);
  PlantU32(hero, MakeVtable({0, 0x0F7060, 0, 0x0F7070}));
  Fake<guest::Thiscall, uint32_t(uint32_t)>(0x0F7060, [&](uint32_t) {
    calls.push_back("position");
    return position;
  });
  Fake<guest::Thiscall, uint32_t(uint32_t)>(0x0F7070, [&](uint32_t) {
    calls.push_back("heading");
    return 0xABCD8001u;
  });
  Fake<guest::Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(
      0x0F7040, [&](uint32_t d, int32_t level, uint32_t h, uint32_t p, int32_t heading) {
        EXPECT_EQ(d, descriptor);
        EXPECT_EQ(h, hero);
        EXPECT_EQ(p, position);
        calls.push_back("start " + std::to_string(level) + " " + std::to_string(heading));
        return 0u;
      });
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, int32_t)>(kStartEquippedPowerAt, hero, 3)), descriptor);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(calls, (std::vector<std::string>{"descriptor 42", "effective 3", "may 13", "heading", "position",
                                             "effective 3", "start 13 -32767"}));
  // Refused, no level, no descriptor: 0 and nothing started.
  for (int k = 0; k < 3; ++k) {
    calls.clear();
    allow = k == 0 ? 0xFFFFFF00 : 1;
    levelByte = k == 1 ? 0 : 3;
    known = k == 2 ? 0 : descriptor;
    EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, int32_t)>(kStartEquippedPowerAt, hero, 3)), 0u);
    for (const std::string& s : calls) EXPECT_EQ(s.rfind("start", 0), std::string::npos);
  }
}

}  // namespace
}  // namespace hero
