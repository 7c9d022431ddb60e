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
