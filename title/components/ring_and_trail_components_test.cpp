/*
 * Runs the trail and ring components through their image addresses, with the surrounding engine
 * routines replaced by fakes that record their calls. SetUp plants the class tables, constants and
 * fakes; the tests then attach a component, drive or delete it, and compare the records with the
 * component's fields. The fake trail creator hands out numbered handles, which lets a test tell an
 * old trail from its replacement.
 */
#include "title/components/ring_and_trail_components.h"

#include <vector>

#include "title/components/entries.h"
#include "title/components/test_component_owner.h"
#include "title/components/test_image_classes.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// Arguments of one trail creation, in call order, so that a test can check which component field
// went where.
struct TrailCall {
  uint32_t a, b;
  float width;
  uint32_t flags;
  int32_t red, green, blue, alpha;
};

class RingAndTrailTest : public testing_owner::ComponentOwnerTest {
 protected:
  // The base fixture is set up first, since the fakes below use its owner and owner slots.
  void SetUp() override {
    ComponentOwnerTest::SetUp();
    image_class_testing::PlantImageComponentClass(*this, kFollowTrailComponentVtable);
    image_class_testing::PlantImageComponentClass(*this, kParticleRingComponentVtable, kParticleRingComponentType);
    // The image's ring layout words (first radius, radius step, height step) and tick-to-time factor.
    PlantF32(0x1B4FD4, 1.5f);
    PlantF32(0x1B49FC, 0.5f);
    PlantF32(0x1B4788, 0.25f);
    PlantF32(0x1B479C, 0.125f);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t, int32_t, int32_t, int32_t, int32_t)>(
        0x5EA1D, [this](uint32_t a, uint32_t b, float w, uint32_t f, int32_t r, int32_t g, int32_t bl, int32_t al) {
          // The record is pushed before the handle is computed, so the first trail is 0x101 and
          // the second 0x102.
          created.push_back({a, b, w, f, r, g, bl, al});
          return uint32_t(0x100 + created.size());
        });
    Fake<Cdecl, uint8_t(uint32_t)>(0x5EBF1, [this](uint32_t t) {
      roomAsked.push_back(t);
      return uint8_t(room);
    });
    Fake<Cdecl, void(uint32_t)>(0x5EC39, [this](uint32_t t) { releasedTrails.push_back(t); });
    // Each pair lies level with the owner, one point on either side of it, with the trail's weight.
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, float)>(
        0x610A2, [this](uint32_t trail, float ax, float ay, float az, float bx, float by, float bz, float w) {
          // The midpoint of the two points must be the owner's position in x and y, and both must
          // share its z.
          EXPECT_EQ((std::vector<float>{(ax + bx) / 2, (ay + by) / 2, az, bz}),
                    (std::vector<float>{ownerPosition.x, ownerPosition.y, ownerPosition.z, ownerPosition.z}));
          // Rules out a pair collapsed onto one spot, which would also pass the midpoint check.
          EXPECT_NE(ax, bx);
          EXPECT_EQ(w, 0.75f);
          points.push_back(trail);
        });
    // The owner's motion member.
    uint32_t motion = Alloc(8), motionTable = Alloc(4 * 6);
    memory::Store32(motion, motionTable);
    // Entry 5 of the motion object's table is the one faked below; the table has room for exactly
    // six entries.
    memory::Store32(motionTable + 4 * 5, dispatch::TitleEntry(14, 0xAB0));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(dispatch::TitleEntry(14, 0xAB0), [motion](uint32_t m, uint32_t out) {
      EXPECT_EQ(m, motion);
      memory::Ref<Vec3f>(out) = {0.75f, 1.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(34), [this, motion](uint32_t o) {
      EXPECT_EQ(o, owner);
      return motion;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      memory::Ref<Vec3f>(out) = memory::Ref<Vec3f>(v);
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(19), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return ownerFlags;
    });
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] {
      // The high half is filled on purpose: draw 1 returns 0x12340001, and an angle of 1 shows
      // that the value was cut to 16 bits.
      ++draws;
      return uint32_t(draws) | 0x12340000u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1467B, [](uint32_t block) { return block; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x22DEB, [this](uint32_t group, uint32_t, uint32_t) {
      groupsPointed.push_back(group);  // by the group's own construction
    });
  }

  // Only red varies, so a test can tell by that one value which attach call supplied the look. The
  // weight of 0.75 is what the point fake expects.
  bool AttachTrail(int32_t red) {
    return Call<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, float, int32_t, int32_t, int32_t, int32_t, float,
                            float)>(kAttachFollowTrailComponentAt, owner, 0xFFFFFFFFu, 3u, 500u, 4.0f, red, 255, 40,
                                    60, 2.0f, 0.75f);
  }
  // Passes no target, a duration of 100 ticks and a rate of 1.0, which the end tick and rate
  // checks build on.
  bool AttachRing(int32_t sound) {
    return Call<Cdecl, bool(uint32_t, uint32_t, int32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, int32_t)>(
        kAttachParticleRingComponentAt, owner, 0u, 100, 7u, 1.0f, 0x1111u, 0x2222u, 0x3333u, sound);
  }

  std::vector<TrailCall> created;
  std::vector<uint32_t> releasedTrails, points, roomAsked, groupsPointed;
  // Answer of the faked room check; setting it to false makes the next update treat the trail as
  // full.
  bool room = true;
  uint32_t ownerFlags = 0;
  int draws = 0;
};

TEST_F(RingAndTrailTest, AFollowTrailStartsWithTwoPointPairsAndKeepsItsFirstLook) {
  EXPECT_TRUE(AttachTrail(70));
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].a, 3u);
  EXPECT_EQ(created[0].b, 500u);
  EXPECT_EQ(created[0].width, 4.0f);
  EXPECT_EQ(created[0].flags, 2u);
  EXPECT_EQ(created[0].red, 70);
  EXPECT_EQ(created[0].alpha, 60);
  EXPECT_EQ(points.size(), 2u);
  // The second attach must fail without creating a trail or recolouring the first.
  EXPECT_FALSE(AttachTrail(92));
  EXPECT_EQ(created.size(), 1u);
  EXPECT_EQ(Ptr<FollowTrailComponent>(attached[0])->red, 70);
}

TEST_F(RingAndTrailTest, AFullTrailIsRenewedWithThreePointPairsAndOnlyTheCurrentOneIsReleased) {
  ASSERT_TRUE(AttachTrail(70));
  const uint32_t k = attached[0];
  // Drops the two pairs added by the constructor, leaving those of the update under test.
  points.clear();
  Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x319D5, k, 0u);
  EXPECT_EQ(points, std::vector<uint32_t>{0x101});
  room = false;
  points.clear();
  Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x319D5, k, 0u);
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[1].red, 70);
  EXPECT_EQ(points, (std::vector<uint32_t>{0x102, 0x102, 0x102}));
  EXPECT_EQ(roomAsked, (std::vector<uint32_t>{0x101, 0x101}));  // the trail held at each update
  // Across construction and both updates, each of these owner slots is called once.
  for (uint32_t slot : {1u, 41u}) EXPECT_EQ(AskedOf(slot), std::vector<uint32_t>{owner}) << slot;
  Delete(k);
  // The full trail 0x101 is absent here: it was dropped at renewal without a release.
  EXPECT_EQ(releasedTrails, std::vector<uint32_t>{0x102});
}

TEST_F(RingAndTrailTest, ARingLaysOutThirtyPairsWithOneDrawPerParticle) {
  // Fixes the game tick, so the end tick is 1000 + 100 = 1100.
  PlantU32(0x2AFD58, 1000);
  ASSERT_TRUE(AttachRing(55));
  EXPECT_EQ(draws, 60);
  Ptr<ParticleRingComponent> k = attached[0];
  EXPECT_EQ(k->endTick, 1100u);
  EXPECT_EQ(k->sound, 55);
  EXPECT_EQ(k->effectB, 0x2222u);
  EXPECT_EQ(k->particles[0].height, 0.0f);
  EXPECT_EQ(k->particles[1].height, 0.0f);
  // The draw counter starts at 1, so particle i holds i + 1 if the draws follow index order.
  for (uint32_t i = 0; i < 60; ++i) EXPECT_EQ(k->particles[i].angle, i + 1) << i;  // draws in particle order
  for (uint32_t pair = 0; pair < 30; ++pair) {
    EXPECT_EQ(k->particles[2 * pair].radius, k->particles[2 * pair + 1].radius);
    EXPECT_EQ(k->particles[2 * pair].height, k->particles[2 * pair + 1].height);
  }
  // Pair k: radius 1.5 + k x 0.5, height k x 0.25; the rate is the argument times 0.125.
  EXPECT_EQ(k->particles[0].radius, 1.5f);
  // Particle 59 belongs to pair 29: 1.5 + 29 x 0.5 = 16.0, and the height is 29 x 0.25 = 7.25.
  EXPECT_EQ(k->particles[59].radius, 16.0f);
  EXPECT_EQ(k->particles[59].height, 7.25f);
  EXPECT_EQ(k->rate, 0.125f);
  EXPECT_EQ(groupsPointed, std::vector<uint32_t>{attached[0] + uint32_t(offsetof(ParticleRingComponent, group))});
  EXPECT_EQ(TypeOf(attached[0]), 0x1DDF6Cu);  // the image's type record of the class
  Delete(attached[0]);
  EXPECT_EQ(stopped, std::vector<int32_t>{55});
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].emitter, owner);  // the closing sound at the owner
}

// Covers the three refusing flag bits one at a time, then the state bit. With nothing built, no
// destructor runs and the sound is left playing.
TEST_F(RingAndTrailTest, AnOwnerThatRefusesRingsKeepsTheCallersSound) {
  struct Case {
    uint32_t flags, high;
  } cases[] = {{0x08, 0}, {0x02, 0}, {0x10, 0}, {0, 0x40}};
  for (const Case& k : cases) {
    ownerFlags = k.flags;
    // Writes the high word of the owner's 64-bit state, where the attach check's bit 38 appears as
    // 0x40.
    memory::Store32(owner + 84, k.high);
    EXPECT_FALSE(AttachRing(55));
    EXPECT_TRUE(attached.empty());
    EXPECT_TRUE(stopped.empty());
    EXPECT_EQ(draws, 0);
  }
}

// Here the refusal comes from the owner's add, after construction, so the ring already holds the
// sound and its deletion ends it.
TEST_F(RingAndTrailTest, ARefusedRingStopsTheSoundAndPlaysItsClosingSound) {
  refuseAdds = true;
  EXPECT_FALSE(AttachRing(55));
  EXPECT_EQ(stopped, std::vector<int32_t>{55});
  EXPECT_EQ(played.size(), 1u);
  EXPECT_EQ(deleted.size(), 1u);
}

}  // namespace
}  // namespace components
