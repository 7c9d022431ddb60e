/*
 * Calls the collision, carrying and action routines by guest address on a hand-built hero. The
 * fake motion object keeps one velocity that the routine reads and writes, and logs each write, so
 * tests can check both the end value and the steps leading to it. Collide clears that log before
 * each collision, but the velocity itself stays as the last call left it, which is why tests set
 * it again.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Thiscall;

// Holds the velocity in the fixture, so the fake getter returns what the fake setter last stored,
// as OnCollision needs when several bits are handled in turn.
class HeroEventsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    Hero(hero).player = 1;
    // Thirty-five entries reach slot 34, the highest one called in the collision tests.
    std::vector<uint32_t> slots(35, 0);
    slots[34] = 0x0FA000;
    const uint32_t vt = Alloc(4 * 35);
    for (uint32_t k = 0; k < 35; ++k) PlantU32(vt + 4 * k, slots[k]);
    PlantU32(hero, vt);
    motion = Alloc(32);
    PlantU32(motion, MakeVtable({0, 0, 0, 0, 0x0FA010, 0x0FA020}));
    Fake<Thiscall, uint32_t(uint32_t)>(0x0FA000, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return motion;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x0FA010, [this](uint32_t m, uint32_t h, uint32_t v) {
      EXPECT_EQ(m, motion);
      EXPECT_EQ(h, hero);
      velocity = {memory::LoadF32(v), memory::LoadF32(v + 4), memory::LoadF32(v + 8)};
      // Each write is logged, since the floor case can make up to three in one collision.
      sets.push_back(velocity);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x0FA020, [this](uint32_t, uint32_t out) {
      memory::StoreF32(out, velocity[0]), memory::StoreF32(out + 4, velocity[1]), memory::StoreF32(out + 8, velocity[2]);
      return out;
    });
    // Factor 0.5 and squared limit 1 keep the expected values exact in binary, so they can be
    // compared with ==.
    PlantF32(0x1BD0CC, 0.5f);
    PlantF32(0x1B4A68, 1.0f);
  }
  void Collide(uint32_t flags, uint32_t other = 0) {
    sets.clear();
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kOnCollisionAt, hero, flags, other);
  }
  uint32_t hero = 0, motion = 0;
  std::vector<float> velocity;
  std::vector<std::vector<float>> sets;
};

TEST_F(HeroEventsTest, CollisionsCutTheVelocity) {
  velocity = {3, 4, 5};
  Collide(1);
  EXPECT_EQ(velocity, (std::vector<float>{0, 0, 5}));
  // An object the hero may pass: nothing; without one: stopped.
  const uint32_t other = Alloc(128);
  velocity = {3, 4, 5};
  Collide(2, other);
  EXPECT_TRUE(sets.empty());
  // Offset 80 is the low word of the other object's state mask; 0x1000 there makes it block the
  // hero.
  memory::Store32(other + 80, 0x1000);
  Collide(2, other);
  EXPECT_EQ(velocity, (std::vector<float>{0, 0, 5}));
  velocity = {3, 4, 5};
  Collide(2, 0);
  EXPECT_EQ(velocity, (std::vector<float>{0, 0, 5}));
  // The floor outside the knockback state only clears the vertical part.
  velocity = {3, 4, 5};
  Collide(4);
  EXPECT_EQ(sets, (std::vector<std::vector<float>>{{3, 4, 0}}));
  // In the knockback state the bounce halves it, and a slow one rests.
  Hero(hero).currentState = 4;
  // Horizontal speed after halving is 1.5² + 2² = 6.25, above the limit, so the bounce stays and
  // only the vertical part is cleared.
  velocity = {3, 4, 5};
  Collide(4);
  EXPECT_EQ(sets, (std::vector<std::vector<float>>{{1.5f, 2, 2.5f}, {1.5f, 2, 0}}));
  // After halving, 0.25 + 0.25 = 0.5 is below the limit. The three writes are the bounce, the rest
  // and the final clearing of the vertical part.
  velocity = {1, 1, 5};
  Collide(4);
  EXPECT_EQ(sets, (std::vector<std::vector<float>>{{0.5f, 0.5f, 2.5f}, {0, 0, 0}, {0, 0, 0}}));
  // No horizontal speed means no bounce, even in the knockback state, hence the single write.
  velocity = {0, 0, 5};
  Collide(4);
  EXPECT_EQ(sets, (std::vector<std::vector<float>>{{0, 0, 0}}));
}

TEST_F(HeroEventsTest, ControllerHearsFirstAndCarrying) {
  const uint32_t controller = Alloc(16);
  PlantU32(controller, MakeVtable({0, 0, 0, 0x0FA030}));
  std::vector<uint32_t> heard;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x0FA030, [&](uint32_t self, uint32_t f, uint32_t o) {
    // No velocity may have been written yet when the controller is called.
    EXPECT_TRUE(sets.empty());
    heard = {self, f, o};
  });
  PlayerSlotOf(1).aiController = controller;
  velocity = {3, 4, 5};
  // The other object's address is made up; the wall case does not read from it, so only its
  // passing to the controller matters.
  Collide(1, 0x4444);
  EXPECT_EQ(heard, (std::vector<uint32_t>{controller, 1, 0x4444}));
  for (int32_t mode : {0, 1, 2, 3, 4, 5}) {
    Hero(hero).carryMode = mode;
    // Sets the upper 24 bits of eax beforehand, so the result cannot depend on a register that
    // happened to be zero.
    c.eax = 0xFFFFFF00;
    EXPECT_EQ((Call<Thiscall, bool(uint32_t)>(kIsCarryingAt, hero)), mode == 1 || mode == 4) << mode;
  }
}

}  // namespace
}  // namespace hero

namespace hero {
namespace {

TEST_F(HeroEventsTest, PlayerActions) {
  auto allowed = [&](int32_t i, int32_t a) {
    c.eax = 0xFFFFFF00;
    return Call<guest::Cdecl, bool(int32_t, int32_t)>(kIsPlayerActionAllowedAt, i, a);
  };
  // The slot has no hero at this point, so this covers the plain rule alone.
  for (int32_t a : {0, 1, 3, 7, 8, 9}) EXPECT_EQ(allowed(1, a), a == 0 || a == 8) << a;
  PlayerSlotOf(1).hero = hero;
  Hero(hero).carryMode = 1;
  const uint32_t holder = Alloc(16), carried = Alloc(128), handle = Alloc(8);
  // SetUp's table ends at slot 34, but the holder is fetched through slot 36, so a longer table
  // replaces it.
  std::vector<uint32_t> slots(37, 0);
  slots[34] = 0x0FA000;
  slots[36] = 0x0FA040;
  const uint32_t vt = Alloc(4 * 37);
  for (uint32_t k = 0; k < 37; ++k) PlantU32(vt + 4 * k, slots[k]);
  PlantU32(hero, vt);
  PlantU32(holder, MakeVtable({0, 0, 0x0FA050}));
  Fake<guest::Thiscall, uint32_t(uint32_t)>(0x0FA040, [&](uint32_t h) {
    EXPECT_EQ(h, hero);
    return holder;
  });
  Fake<guest::Thiscall, uint32_t(uint32_t)>(0x0FA050, [&](uint32_t o) {
    EXPECT_EQ(o, holder);
    return handle;
  });
  Fake<guest::Cdecl, uint32_t(uint32_t)>(0xCE880, [&](uint32_t h) {
    EXPECT_EQ(h, handle);
    return carried;
  });
  // Each bit of the high word is set except 4, which shows that no other bit forbids the throw.
  memory::Store32(carried + 84, 0xFFFFFFFB);
  EXPECT_TRUE(allowed(1, 8));
  memory::Store32(carried + 84, 4);
  EXPECT_FALSE(allowed(1, 8));
  // Action 0 passes although the object cannot be thrown, because the object is asked only for
  // action 8.
  EXPECT_TRUE(allowed(1, 0));
  EXPECT_FALSE(allowed(1, 3));
}

}  // namespace
}  // namespace hero
