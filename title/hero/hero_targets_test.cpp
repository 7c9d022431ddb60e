/*
 * Checks which objects the target collection keeps, in which order, and how it treats its lists. A
 * fake ray query links the objects in candidates to the list head it is given, and the cursor
 * fakes walk that chain as the routine asks. The linking fake records each accepted object. Tests
 * fill candidates, call Collect and compare linked, which runs opposite to the order found because
 * the routine links last to first.
 */
#include <cmath>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kTargetsTestPosition = 0x0F6000;
constexpr uint32_t kTargetsTestRadius = 0x0F6010;
constexpr uint32_t kTargetsTestHeight = 0x0F6020;

class HeroTargetsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The same slots as the routine uses: 1 for position, 5 for radius, 7 for height.
    vtable = MakeVtable({0, kTargetsTestPosition, 0, 0, 0, kTargetsTestRadius, 0, kTargetsTestHeight});
    hero = Alloc(2048);
    PlantU32(hero, vtable);
    // The hero stands at the origin, z 10, with radius 0 and height 2.
    Place(hero, 0, 0, 10, 0, 2);
    memory::Store16(hero + 4, 0x2345);
    // Smallest range 1, default range 7, centre factor 0.5 and height allowance 3; the expected
    // values below follow from these.
    PlantF32(0x1B4790, 1.0f);
    PlantF32(0x1B478C, 7.0f);
    PlantF32(0x1B49DC, 0.5f);
    PlantF32(0x1B3E48, 3.0f);
    Fake<Thiscall, uint32_t(uint32_t)>(kTargetsTestPosition, [](uint32_t o) { return o + 1900; });
    Fake<Thiscall, double(uint32_t)>(kTargetsTestRadius, [](uint32_t o) { return memory::LoadF32(o + 1912); });
    Fake<Thiscall, double(uint32_t)>(kTargetsTestHeight, [](uint32_t o) { return memory::LoadF32(o + 1916); });
    Fake<Cdecl, void(float, float, float, int32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(
        0xE5AB8, [this](float x, float y, float z, int32_t heading, float length, float width, uint32_t a, uint32_t b,
                        uint32_t list, uint32_t zero, float zf, uint32_t one) {
          // Integer arguments are stored as floats so that the whole call can be compared as one
          // vector.
          ray = {x, y, z, float(heading), length, width, float(a), float(b), float(zero), zf, float(one)};
          // Link the candidates in the given order.
          uint32_t link = list;
          // The list head serves as the first link, and each node's first word then points to the
          // next. An empty candidates vector leaves the head at zero.
          for (uint32_t o : candidates) {
            const uint32_t node = Alloc(16);
            memory::Store32(link, node);
            memory::Store32(node + 12, o);
            link = node;
          }
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x5293A, [this](uint32_t cursor, uint32_t list, uint32_t, uint32_t) {
      cursorAt = cursor;
      memory::Store32(cursor + 4, memory::Load32(list));
      return 0u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x529B5, [this](uint32_t cursor) {
      EXPECT_EQ(cursor, cursorAt);
      memory::Store32(cursor + 4, memory::Load32(memory::Load32(cursor + 4)));
      return 0u;
    });
    Fake<Thiscall, void(uint32_t)>(0x5299D, [this](uint32_t cursor) { EXPECT_EQ(cursor, cursorAt); });
    Fake<Cdecl, double(uint32_t)>(0x112B8, [](uint32_t v) {
      const double x = memory::LoadF32(v), y = memory::LoadF32(v + 4), z = memory::LoadF32(v + 8);
      return std::sqrt(x * x + y * y + z * z);
    });
    // Tells the hero's own list from the temporary one by address, so the order of the two
    // releases can be checked.
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t head) {
      calls.push_back(head == hero + 432 ? "release targets" : "release found");
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, [this](uint32_t a, uint32_t b, uint32_t o) {
      // Both ends of the link are checked: the list in the hero and the one inside the object.
      EXPECT_EQ(a, hero + 432);
      EXPECT_EQ(b, o + 32);
      linked.push_back(o);
      return 0x10u;
    });
  }
  // Objects keep their position at +1900, radius at +1912 and height at +1916.
  void Place(uint32_t o, float x, float y, float z, float radius, float height) {
    PlantF32(o + 1900, x), PlantF32(o + 1904, y), PlantF32(o + 1908, z);
    PlantF32(o + 1912, radius), PlantF32(o + 1916, height);
  }
  uint32_t Object(float x, float y, float z, float radius = 0, float height = 1) {
    const uint32_t o = Alloc(2048);
    PlantU32(o, vtable);
    Place(o, x, y, z, radius, height);
    return o;
  }
  // The masks 0x11 and 0x22 are arbitrary and should reach the ray query unchanged. The second
  // argument is filled with a pattern because the routine ignores it.
  void Collect(float distance, uint8_t heightTest, float range, uint8_t requireBit = 0) {
    Call<Thiscall, void(uint32_t, uint32_t, float, uint8_t, float, uint32_t, uint32_t, uint8_t)>(
        kCollectTargetsInRangeAt, hero, 0xCCCCCCCC, distance, heightTest, range, 0x11, 0x22, requireBit);
  }
  uint32_t vtable = 0, hero = 0, cursorAt = 0;
  std::vector<uint32_t> candidates, linked;
  std::vector<float> ray;
  std::vector<std::string> calls;
};

TEST_F(HeroTargetsTest, FiltersAndKeepsDiscoveryOrder) {
  const uint32_t near = Object(3, 0, 10);
  const uint32_t edge = Object(5.5f, 0, 10, 0.6f);      // centre beyond 5, edge inside
  const uint32_t outside = Object(5.5f, 0, 10, 0.5f);   // edge exactly at 5: not inside
  const uint32_t defeated = Object(1, 0, 10);
  // Offset 80 holds the low state mask; this bit is one of the excluded ones.
  memory::Store32(defeated + 80, 0x800000);
  const uint32_t hidden = Object(1, 0, 10);
  // Offset 84 holds the high state mask.
  memory::Store32(hidden + 84, 0x20);
  const uint32_t low = Object(0, 2, -100);              // far below: kept without the height test
  // Also holds a null entry and the hero itself, both of which must be skipped without ending the
  // walk.
  candidates = {near, 0, hero, edge, outside, defeated, hidden, low};
  Collect(5.0f, 0, 0.5f);
  // The start height is 10 + 0.5 x 2 = 11, and the requested range of 0.5 has become the default
  // 7.
  EXPECT_EQ(ray, (std::vector<float>{0, 0, 11, float(0x2345), 5, 7, 0x11, 0x22, 0, 0, 1}));
  // Linked last-first so that the list reads in discovery order.
  EXPECT_EQ(linked, (std::vector<uint32_t>{low, edge, near}));
  EXPECT_EQ(calls, (std::vector<std::string>{"release targets", "release found"}));
}

TEST_F(HeroTargetsTest, HeightTestAndRequiredBit) {
  const uint32_t low = Object(0, 2, 5.5f, 0, 1);   // top 6.5 below 10 - 3
  const uint32_t level = Object(0, 2, 6.0f, 0, 1);  // top exactly 7: kept
  // Sets the top bit of the low state mask, which matters only to the second collection.
  memory::Store32(level + 80, 0x80000000);
  candidates = {low, level};
  Collect(5.0f, 1, 4.0f);
  EXPECT_EQ(ray[5], 4.0f);
  EXPECT_EQ(linked, (std::vector<uint32_t>{level}));
  linked.clear();
  candidates = {low, level};
  // With the height test off, low would pass on distance, so its absence now comes from the
  // missing bit.
  Collect(5.0f, 0, 4.0f, 1);
  EXPECT_EQ(linked, (std::vector<uint32_t>{level}));
}

TEST_F(HeroTargetsTest, AtMost256Targets) {
  // Two more than the array holds, all of them passing the filters.
  for (int k = 0; k < 258; ++k) candidates.push_back(Object(1, 0, 10));
  Collect(5.0f, 0, 4.0f);
  ASSERT_EQ(linked.size(), 256u);
  // The first 256 found are kept. Linking starts with the last of them, so index 255 comes first
  // and index 0 last.
  EXPECT_EQ(linked.front(), candidates[255]);
  EXPECT_EQ(linked.back(), candidates[0]);
  // The routine logs this once per process, so another test that passed the limit earlier would
  // use the message up.
  EXPECT_TRUE(LogContains("more than 256"));
}

}  // namespace
}  // namespace hero
