/*
 * Runs the track routines through their guest addresses against a hero laid out by hand in guest
 * memory, and checks the words they leave behind. The fixture plants the hero, a record table and
 * a fake detach call that logs its argument; each test then sets the fields that steer a choice
 * and reads raw offsets back. Those offsets are written as numbers, so a layout change in the code
 * must be repeated here. Memory is often filled with a pattern first, which shows that
 * neighbouring words were not touched.
 */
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
    // Large enough for the highest hero offset used, the float at 2036; the table likewise has to
    // reach past offset 708.
    hero = Alloc(2048);
    table = Alloc(1024);
    // Each table word holds a distinct record address: 0x10000 + its byte offset.
    for (uint32_t off = 0; off < 1024; off += 4) PlantU32(table + off, 0x10000 + off);
    PlantU32(hero + 608, table);
    // The address kTracksFullWeight reads; the reset test expects this 1.0 in track 0.
    PlantF32(0x1B3D70, 1.0f);
    // Stands in for the detach call and logs the count passed, so tests can check both that it ran
    // and with what.
    Fake<Cdecl, void(uint32_t, int32_t)>(0x1472D, [this](uint32_t player, int32_t n) {
      EXPECT_EQ(player, hero + 164);
      detached.push_back(n);
    });
  }
  // Subtracting 0x10000 turns each record back into its table offset, so results compare directly
  // with the sets.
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
  // The carry rows mix both hover values to show that only carryMode matters there; modes 0 and 2
  // share the fallback set.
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
    // The second call shows that repeating a selection gives the same records and still detaches,
    // hence {4, 4} below.
    Call<Thiscall, void(uint32_t)>(k.at, hero);
    EXPECT_EQ(Records(), k.set) << std::hex << k.at << " " << int(k.alternate) << " " << k.carry;
    EXPECT_EQ(detached, (std::vector<int32_t>{4, 4}));
  }
}

TEST_F(HeroTracksTest, ResetOfALivingPlayersTracks) {
  // 160 bytes cover five tracks of 32, so the fifth is patterned too.
  memory::FillGuest(hero + 172, 0x55, 160);
  PlayerSlotOf(1).hero = hero;
  PlayerSlotOf(1).health = 0.0f;
  Call<Cdecl, void(int32_t)>(kResetHeroAnimationTracksAt, 1);
  EXPECT_TRUE(detached.empty());
  // The pattern is intact: zero health returns before any write.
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
  // 308 and 316 are the fifth track's weights, 300 + 8 and 300 + 16. The word at 304 between its
  // record and weights must keep the pattern.
  EXPECT_EQ(memory::LoadF32(hero + 308), 0.0f);
  EXPECT_EQ(memory::LoadF32(hero + 316), 0.0f);
  EXPECT_EQ(memory::Load32(hero + 304), 0x55555555u);
  EXPECT_EQ(memory::Load8(hero + 168), 4);
  EXPECT_EQ(detached, (std::vector<int32_t>{-1}));
  // Any value but 2 falls back to hoverMode, so the plain base set returns.
  memory::Store32(hero + 1420, 1);
  Call<Cdecl, void(int32_t)>(kResetHeroAnimationTracksAt, 1);
  EXPECT_EQ(Records(), (std::vector<uint32_t>{12, 28, 36, 36}));
  // No hero: nothing.
  Call<Cdecl, void(int32_t)>(kResetHeroAnimationTracksAt, 0);
  // One entry from each of the two resets that went through; the slot without a hero added none.
  EXPECT_EQ(detached.size(), 2u);
}

TEST_F(HeroTracksTest, PlayingAndClearingTracks) {
  for (uint32_t t = 0; t < 4; ++t) PlantU32(hero + 172 + 32 * t, 0x900 + t);
  // With three tracks in use, 0x903 in track 3 lies outside the search though it is planted.
  PlantU8(hero + 168, 3);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kIsAnimationPlayingAt, hero, 0x902)), 1u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kIsAnimationPlayingAt, hero, 0x900)), 1u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kIsAnimationPlayingAt, hero, 0x903)), 0u);
  // Read as -1, so even track 0 is not searched.
  PlantU8(hero + 168, 0xFF);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kIsAnimationPlayingAt, hero, 0x900)), 0u);

  auto fill = [&] {
    for (uint32_t t = 0; t < 4; ++t) PlantF32(hero + 172 + 32 * t + 8, 2.0f), PlantF32(hero + 172 + 32 * t + 16, 3.0f);
    PlantU32(hero + 892, 7);
  };
  fill();
  // Count 1 with the first track kept leaves nothing to clear, but the word at 892 must still drop
  // to zero.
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
  // Track 3 is beyond the count of 3 and keeps its weight.
  EXPECT_EQ(memory::LoadF32(hero + 172 + 96 + 8), 2.0f);
}

}  // namespace
}  // namespace hero

namespace hero {
namespace {

TEST_F(HeroTracksTest, UpdateAnimationTurnsRootMotionIntoTheWorld) {
  // Slot 41 is the highest one called, so the table needs 42 entries; those not used stay zero.
  std::vector<uint32_t> slots(42, 0);
  slots[1] = 0x0F9010;
  slots[41] = 0x0F9020;
  const uint32_t vt = Alloc(4 * 42);
  for (uint32_t k = 0; k < 42; ++k) PlantU32(vt + 4 * k, slots[k]);
  PlantU32(hero, vt);
  const uint32_t list = Alloc(16);
  std::vector<uint32_t> listSlots(14, 0);
  listSlots[13] = 0x0F9030;
  const uint32_t lvt = Alloc(4 * 14);
  for (uint32_t k = 0; k < 14; ++k) PlantU32(lvt + 4 * k, listSlots[k]);
  PlantU32(list, lvt);
  const uint32_t position = Alloc(16);
  PlantF32(position, 7), PlantF32(position + 4, 8), PlantF32(position + 8, 9);
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F9010, [&](uint32_t o) {
    EXPECT_EQ(o, hero);
    return position;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F9020, [&](uint32_t o) {
    EXPECT_EQ(o, hero);
    return list;
  });
  Fake<Thiscall, double(uint32_t)>(0x0F9030, [&](uint32_t self) {
    EXPECT_EQ(self, list);
    return 0.5;
  });
  std::vector<float> seen;
  Fake<Cdecl, uint16_t(uint32_t, float, uint32_t, uint32_t, uint32_t)>(0x16073, [&](uint32_t player, float step, uint32_t pos, uint32_t trans, uint32_t yaw) {
    EXPECT_EQ(player, hero + 164);
    EXPECT_EQ(trans, hero + 124);
    EXPECT_EQ(yaw, 0u);
    // -1 marks a call that came without a position.
    seen = {step, pos ? memory::LoadF32(pos) : -1.0f, pos ? memory::LoadF32(pos + 8) : -1.0f};
    // Planted inside the fake because the update rotates these words in place; each call therefore
    // starts again from (3, 4).
    PlantF32(hero + 124, 3.0f), PlantF32(hero + 128, 4.0f);
    return uint16_t(0x30);
  });
  std::vector<int32_t> angles;
  // Heading 0x4000 turns by zero: cos 1, sin 0.
  Fake<Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) {
    // Cosine and sine log to the same list, so one update should add the same angle twice.
    angles.push_back(a);
    return a == 0 ? 1.0 : 0.0;
  });
  Fake<Cdecl, double(int32_t)>(0x37520, [&](int32_t a) {
    angles.push_back(a);
    return a == 0 ? 0.0 : 1.0;
  });
  // The word the game tick is read from; the update must copy it to hero + 928.
  PlantU32(0x2AFD58, 77);
  memory::Store16(hero + 4, 0x4000);
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t, float)>(kUpdateAnimationAt, hero, 2.0f)), 0x30);
  EXPECT_EQ(memory::Load32(hero + 928), 77u);
  // Step is 2.0 * 0.5 = 1.0, and 7 and 9 are the first and third floats of the copied position.
  EXPECT_EQ(seen, (std::vector<float>{1.0f, 7.0f, 9.0f}));
  EXPECT_EQ(angles, (std::vector<int32_t>{0, 0}));
  // (x, y) = (3, 4): x' = y c - x s = 4, y' = -(x c) - y s = -3.
  EXPECT_EQ(memory::LoadF32(hero + 124), 4.0f);
  EXPECT_EQ(memory::LoadF32(hero + 128), -3.0f);
  // Quarter turn further (heading 0x8000: a = 0x4000, c 0, s 1); without a position.
  memory::Store32(hero + 80, 1);
  memory::Store16(hero + 4, 0x8000);
  angles.clear();
  Call<Thiscall, uint16_t(uint32_t, float)>(kUpdateAnimationAt, hero, 2.0f);
  EXPECT_EQ(seen[1], -1.0f);
  EXPECT_EQ(angles, (std::vector<int32_t>{0x4000, 0x4000}));
  // With c 0 and s 1: x' = 4 * 0 - 3 * 1 = -3 and y' = -(3 * 0) - 4 * 1 = -4.
  EXPECT_EQ(memory::LoadF32(hero + 124), -3.0f);
  EXPECT_EQ(memory::LoadF32(hero + 128), -4.0f);
}

}  // namespace
}  // namespace hero

namespace hero {
namespace {

TEST_F(HeroTracksTest, ResetUpperTracks) {
  // The pattern also fills the link words at +4, so tracks 1 and 3 need an explicit zero below or
  // the reset would follow 0x66666666 as an instance address.
  memory::FillGuest(hero + 172, 0x66, 160);
  const uint32_t instance = Alloc(32);
  memory::FillGuest(instance, 0x77, 32);
  PlantU32(hero + 236 + 4, instance);  // track 2 holds an instance
  PlantU32(hero + 268 + 4, 0);
  PlantU32(hero + 204 + 4, 0);
  // 2036 is where stickMagnitude lives; the reset has to bring it to zero.
  PlantF32(hero + 2036, 2.0f);
  PlantU32(hero + 892, 9);
  Call<Thiscall, void(uint32_t)>(kResetUpperTracksAt, hero);
  EXPECT_EQ(memory::LoadF32(hero + 2036), 0.0f);
  EXPECT_EQ(memory::Load32(hero + 892), 0u);
  EXPECT_EQ(memory::Load32(instance + 20), 0u);
  // Only the word at +20 of the instance is cleared; the one before it keeps its pattern.
  EXPECT_EQ(memory::Load32(instance + 16), 0x77777777u);
  for (uint32_t t = 1; t < 4; ++t) {
    const uint32_t track = hero + 172 + 32 * t;
    for (uint32_t at : {4u, 8u, 16u, 24u}) EXPECT_EQ(memory::Load32(track + at), 0u) << t << " " << at;
    // The record address survives the reset, so the track still names its animation.
    EXPECT_EQ(memory::Load32(track), 0x66666666u);
  }
  EXPECT_EQ(memory::Load32(hero + 172 + 8), 0x66666666u);  // track 0 untouched
}

}  // namespace
}  // namespace hero
