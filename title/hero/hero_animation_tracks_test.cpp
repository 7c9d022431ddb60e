#include "title/hero/hero_animation_tracks.h"

#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class HeroTracksTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    table = Alloc(1024);
    // Each table word holds a distinct record address: 0x10000 + its byte offset.
    for (uint32_t off = 0; off < 1024; off += 4) PlantU32(table + off, 0x10000 + off);
    PlantU32(hero + 608, table);
    PlantF32(0x1B3D70, 1.0f);
    Fake<Cdecl, void(uint32_t, int32_t)>(0x1472D, [this](uint32_t player, int32_t n) {
      EXPECT_EQ(player, hero + 164);
      detached.push_back(n);
    });
  }
  std::vector<uint32_t> Records() {
    std::vector<uint32_t> r;
    for (uint32_t t = 0; t < 4; ++t) r.push_back(memory::Load32(hero + 172 + 32 * t) - 0x10000);
    return r;
  }
  uint32_t hero = 0, table = 0;
  std::vector<int32_t> detached;
};

TEST_F(HeroTracksTest, SelectorsPickTheirSets) {
  struct Case {
    uint32_t at;
    uint8_t alternate;
    int32_t carry;
    std::vector<uint32_t> set;
  };
  const Case cases[] = {
      {kSetBaseTracksAt, 0, 0, {12, 28, 36, 36}},     {kSetBaseTracksAt, 1, 0, {532, 556, 556, 556}},
      {kSetTurnTracksAt, 0, 0, {284, 292, 292, 292}}, {kSetTurnTracksAt, 1, 0, {660, 668, 668, 668}},
      {kSetMoveTracksAt, 0, 0, {332, 340, 348, 348}}, {kSetMoveTracksAt, 1, 0, {700, 708, 708, 708}},
      {kSetCarryTracksAt, 1, 1, {660, 668, 668, 668}}, {kSetCarryTracksAt, 0, 4, {700, 708, 708, 708}},
      {kSetCarryTracksAt, 1, 2, {532, 532, 556, 556}}, {kSetCarryTracksAt, 0, 0, {532, 532, 556, 556}},
  };
  for (const Case& k : cases) {
    detached.clear();
    Hero(hero).hoverMode = k.alternate;
    Hero(hero).carryMode = k.carry;
    Call<Thiscall, void(uint32_t)>(k.at, hero);
    Call<Thiscall, void(uint32_t)>(k.at, hero);
    EXPECT_EQ(Records(), k.set) << std::hex << k.at << " " << int(k.alternate) << " " << k.carry;
    EXPECT_EQ(detached, (std::vector<int32_t>{4, 4}));
  }
}

TEST_F(HeroTracksTest, ResetOfALivingPlayersTracks) {
  memory::FillGuest(hero + 172, 0x55, 160);
  PlayerSlotOf(1).hero = hero;
  PlayerSlotOf(1).health = 0.0f;
  Call<Cdecl, void(int32_t)>(kResetHeroAnimationTracksAt, 1);
  EXPECT_TRUE(detached.empty());
  EXPECT_EQ(memory::Load32(hero + 172), 0x55555555u);
  PlayerSlotOf(1).health = 5.0f;
  memory::Store32(hero + 1420, 2);
  Call<Cdecl, void(int32_t)>(kResetHeroAnimationTracksAt, 1);
  EXPECT_EQ(Records(), (std::vector<uint32_t>{532, 556, 556, 556}));
  for (uint32_t t = 0; t < 4; ++t) {
    const float w = t == 0 ? 1.0f : 0.0f;
    EXPECT_EQ(memory::LoadF32(hero + 172 + 32 * t + 8), w);
    EXPECT_EQ(memory::LoadF32(hero + 172 + 32 * t + 16), w);
    EXPECT_EQ(memory::Load16(hero + 172 + 32 * t + 28), 0x1205);
  }
  EXPECT_EQ(memory::LoadF32(hero + 308), 0.0f);
  EXPECT_EQ(memory::LoadF32(hero + 316), 0.0f);
  EXPECT_EQ(memory::Load32(hero + 304), 0x55555555u);
  EXPECT_EQ(memory::Load8(hero + 168), 4);
  EXPECT_EQ(detached, (std::vector<int32_t>{-1}));
  memory::Store32(hero + 1420, 1);
  Call<Cdecl, void(int32_t)>(kResetHeroAnimationTracksAt, 1);
  EXPECT_EQ(Records(), (std::vector<uint32_t>{12, 28, 36, 36}));
  // No hero: nothing.
  Call<Cdecl, void(int32_t)>(kResetHeroAnimationTracksAt, 0);
  EXPECT_EQ(detached.size(), 2u);
}

TEST_F(HeroTracksTest, PlayingAndClearingTracks) {
  for (uint32_t t = 0; t < 4; ++t) PlantU32(hero + 172 + 32 * t, 0x900 + t);
  PlantU8(hero + 168, 3);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kIsAnimationPlayingAt, hero, 0x902)), 1u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kIsAnimationPlayingAt, hero, 0x900)), 1u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kIsAnimationPlayingAt, hero, 0x903)), 0u);
  PlantU8(hero + 168, 0xFF);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kIsAnimationPlayingAt, hero, 0x900)), 0u);

  auto fill = [&] {
    for (uint32_t t = 0; t < 4; ++t) PlantF32(hero + 172 + 32 * t + 8, 2.0f), PlantF32(hero + 172 + 32 * t + 16, 3.0f);
    PlantU32(hero + 892, 7);
  };
  fill();
  PlantU8(hero + 169, 1);
  Call<Thiscall, void(uint32_t, uint8_t)>(kClearTrackWeightsAt, hero, 1);
  EXPECT_EQ(memory::LoadF32(hero + 180), 2.0f);
  EXPECT_EQ(memory::Load32(hero + 892), 0u);
  fill();
  PlantU8(hero + 169, 3);
  Call<Thiscall, void(uint32_t, uint8_t)>(kClearTrackWeightsAt, hero, 0);
  for (uint32_t t = 0; t < 3; ++t) {
    EXPECT_EQ(memory::LoadF32(hero + 172 + 32 * t + 8), 0.0f) << t;
    EXPECT_EQ(memory::LoadF32(hero + 172 + 32 * t + 16), 0.0f) << t;
  }
  EXPECT_EQ(memory::LoadF32(hero + 172 + 96 + 8), 2.0f);
}

}  // namespace
}  // namespace hero
