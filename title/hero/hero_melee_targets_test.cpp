/*
 * Checks how the hero's melee target list is collected and how a target is picked from it, using
 * hand-built objects in guest memory. The hero and the targets share one function table, whose
 * fakes read position, radius and height from fixed offsets, so a test shapes an object just by
 * its numbers. One test replaces the collecting routine with a fake that plants the list; the
 * others plant it themselves and call the search. The log records notifications and front-point
 * requests, which shows how far along the list the code went.
 */
#include <bit>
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

class HeroMeleeTargetsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    list = Alloc(16);
    // Only the slots the tested code calls are filled; the others stay zero.
    std::vector<uint32_t> slots(42, 0);
    slots[1] = 0x0F7001, slots[5] = 0x0F7005, slots[7] = 0x0F7007, slots[30] = 0x0F7030, slots[41] = 0x0F7041;
    vt = Alloc(4 * 42);
    for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(vt + 4 * k, slots[k]);
    PlantU32(hero, vt);
    PlantU32(list, MakeVtable({0, 0, 0x0F7102}));
    Hero(hero).player = 1;
    Hero(hero).hoverMode = 1;
    PlantF32(hero + 8, 1.0f), PlantF32(hero + 12, 2.0f), PlantF32(hero + 16, 10.0f);
    table = Alloc(1024);
    PlantU32(hero + 608, table);
    // Entry 62 starts at byte 496. The tests search with number 62, so a wrong index or stride
    // would not find the 3.5.
    PlantF32(table + 8 * 62, 3.5f);
    PlantF32(0x1B49C8, 1.25f);
    PlantF32(0x1B4A70, 2.25f);
    PlantF32(0x1B4994, 0.5f);
    // The answer is an address, so x, y and z are at +8, +12 and +16 of the object. Radius is at
    // +32 and height at +36.
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7001, [](uint32_t o) { return o + 8; });
    Fake<Thiscall, double(uint32_t)>(0x0F7005, [](uint32_t o) { return double(memory::LoadF32(o + 32)); });
    Fake<Thiscall, double(uint32_t)>(0x0F7007, [](uint32_t o) { return double(memory::LoadF32(o + 36)); });
    PlantF32(hero + 36, 2.0f);  // hero height: top at 12.5
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7041, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return list;
    });
    // Answers with `wide` for the one component type and 0 for others, which lets a test switch
    // the component on and off.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x0F7102, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, list);
      return type == 0x1DE5C0 ? wide : 0u;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x0F7030, [this](uint32_t o, uint32_t code, uint32_t zero, float x, float y, float z, uint32_t from) {
          log.push_back("notify " + std::to_string(o) + " " + std::to_string(code) + " " + std::to_string(zero) + " " +
                        std::to_string(int(x)) + std::to_string(int(y)) + std::to_string(int(z)) + " " +
                        std::to_string(from == hero));
        });
    // Only x is written. The 7.0 is a mark by which the rectangle test can recognise the point.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x24ADB, [this](uint32_t out, uint32_t o, uint32_t other, uint32_t d) {
      EXPECT_EQ(o, hero);
      log.push_back("front " + std::to_string(other) + " " + std::to_string(std::bit_cast<float>(d)));
      memory::StoreF32(out, 7.0f);
      return out;
    });
  }
  // `mask` goes to +80, the word the search checks for the rectangle bit.
  uint32_t Object(float z, float radius, float height, uint32_t mask = 0) {
    const uint32_t o = Alloc(128);
    PlantU32(o, vt);
    PlantF32(o + 16, z), PlantF32(o + 32, radius), PlantF32(o + 36, height);
    PlantF32(o + 8, 5.0f), PlantF32(o + 12, 6.0f);
    memory::Store32(o + 80, mask);
    return o;
  }
  // Builds the nodes from the back, so the first object given becomes the head. The next pointer
  // is at +0 and the object at +12; an empty vector stores a head of 0.
  void List(const std::vector<uint32_t>& objects) {
    uint32_t next = 0;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
      const uint32_t node = Alloc(16);
      PlantU32(node, next);
      PlantU32(node + 12, *it);
      next = node;
    }
    PlantU32(hero + 432, next);
  }
  uint32_t Find(int32_t k) { return Call<Thiscall, uint32_t(uint32_t, int32_t)>(kFindTargetInReachAt, hero, k); }

  uint32_t hero = 0, list = 0, vt = 0, table = 0, wide = 0;
  std::vector<std::string> log;
};

TEST_F(HeroMeleeTargetsTest, CollectsWithTheReachAndNotifiesOnlyTheFirstObject) {
  struct Args {
    float distance, range;
    uint8_t height;
    uint32_t unused, maskA, maskB, requireBit;
  };
  std::vector<Args> args;
  std::vector<uint32_t> objects = {Object(10.0f, 1.0f, 1.0f), Object(10.0f, 1.0f, 1.0f)};
  Fake<Thiscall, double(uint32_t)>(0x7EA21, [this](uint32_t o) {
    EXPECT_EQ(o, hero);
    return 4.0;
  });
  // Plants the list during the call, so the notification can be right only if the head is read
  // afterwards.
  Fake<Thiscall, void(uint32_t, uint32_t, float, uint8_t, float, uint32_t, uint32_t, uint8_t)>(
      0x7E4F0, [&](uint32_t, uint32_t unused, float d, uint8_t h, float r, uint32_t a, uint32_t b, uint8_t req) {
        args.push_back({d, r, h, unused, a, b, req});
        List(objects);
      });
  PlayerSlotOf(1).heroIndex = 1;
  wide = 1;
  Call<Thiscall, void(uint32_t, float)>(kCollectMeleeTargetsAt, hero, 0.5f);
  ASSERT_EQ(args.size(), 1u);
  EXPECT_EQ(args[0].distance, 4.5f);
  EXPECT_EQ(args[0].range, 2.25f);
  EXPECT_EQ(args[0].height, 1);
  EXPECT_EQ(args[0].unused | args[0].maskA | args[0].requireBit, 0u);
  EXPECT_EQ(args[0].maskB, 22u);
  // One entry for two listed objects. "1210" is the hero's position 1, 2, 10 written without
  // spaces, and the last 1 says that the hero was passed as the source.
  EXPECT_EQ(log, (std::vector<std::string>{"notify " + std::to_string(objects[0]) + " 3 0 1210 1"}));

  wide = 0;  // hero 1 without the component, and any other hero: the plain width
  Call<Thiscall, void(uint32_t, float)>(kCollectMeleeTargetsAt, hero, 0.0f);
  // The component is present again for the next call but the hero is number 2, so the width stays
  // 1.25. With the objects cleared, the same call also covers an empty list.
  PlayerSlotOf(1).heroIndex = 2;
  wide = 1;
  objects.clear();
  log.clear();
  Call<Thiscall, void(uint32_t, float)>(kCollectMeleeTargetsAt, hero, 0.0f);
  EXPECT_EQ(args[1].range, 1.25f);
  EXPECT_EQ(args[2].range, 1.25f);
  EXPECT_TRUE(log.empty());
}

TEST_F(HeroMeleeTargetsTest, FindsTheFirstObjectThatOverlapsTheHeroVertically) {
  // With no list planted, the search answers 0 without asking for a front point.
  EXPECT_EQ(Find(62), 0u);
  EXPECT_TRUE(log.empty());

  const uint32_t above = Object(14.0f, 1.4f, 1.0f);   // bottom 12.6 above the hero's top 12.5
  const uint32_t below = Object(7.0f, 0.5f, 2.9f);    // top 9.9 under the hero's feet
  const uint32_t edgeTop = Object(13.0f, 0.5f, 1.0f);  // bottom 12.5: still overlaps
  const uint32_t later = Object(10.0f, 1.0f, 1.0f);
  // The leading 0 is a node without an object. It is passed over before the front point is
  // requested, so the log starts with `above`; `later` is missing from it because the search stops
  // at `edgeTop`.
  List({0, above, below, edgeTop, later});
  EXPECT_EQ(Find(62), edgeTop);
  EXPECT_EQ(log, (std::vector<std::string>{"front " + std::to_string(above) + " 3.500000",
                                           "front " + std::to_string(below) + " 3.500000",
                                           "front " + std::to_string(edgeTop) + " 3.500000"}));
  // 8 + 2 = 10 equals the hero's z, and touching counts as overlap on this side too.
  const uint32_t floorTop = Object(8.0f, 0.5f, 2.0f);  // top exactly at the hero's feet
  List({floorTop});
  EXPECT_EQ(Find(62), floorTop);
}

// `later` would pass the height test, yet the first search answers 0: a rectangle that is missed
// ends the search.
TEST_F(HeroMeleeTargetsTest, ARectangleObjectEndsTheSearchWithItsSegmentTest) {
  const uint32_t boxed = Object(10.0f, 1.5f, 1.0f, 0x2000);
  memory::Store32(boxed + 24, 0x00030002);
  memory::Store16(boxed + 4, 0x2345);
  const uint32_t later = Object(10.0f, 1.0f, 1.0f);
  List({boxed, later});
  bool contact = false;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
      0x2BE1A, [&](uint32_t rect, uint32_t centre, float extra, uint32_t half, uint32_t angle) {
        EXPECT_EQ(centre, boxed + 8);
        EXPECT_EQ(extra, 1.5f);
        EXPECT_EQ(half, boxed + 24);
        // The angle is a 16-bit value, so just the low half of the argument is compared.
        EXPECT_EQ(angle & 0xFFFF, 0x2345u);
        log.push_back("rect");
        return rect;
      });
  Fake<Cdecl, bool(uint32_t, uint32_t, float)>(0x3909B, [&](uint32_t point, uint32_t, float extra) {
    EXPECT_EQ(memory::LoadF32(point), 7.0f);
    // The extra distance is the same 0.5 that serves as the height margin.
    EXPECT_EQ(extra, 0.5f);
    return contact;
  });
  EXPECT_EQ(Find(62), 0u);
  EXPECT_EQ(log.back(), "rect");
  // The same list again, with the answer of the contact test as the one difference.
  contact = true;
  EXPECT_EQ(Find(62), boxed);
}

}  // namespace
}  // namespace hero
