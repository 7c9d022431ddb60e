/*
 * Checks that the distance filter for targets rounds the gap as the thread's floating-point
 * control word demands. The fakes offer one candidate per call, and Counted reports whether it was
 * linked to the hero. The same object is accepted at one precision and refused at another, so
 * replacing the rounding by plain double arithmetic would fail the test.
 */
#include <cmath>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kPrecisionTestPosition = 0x0F7000;
constexpr uint32_t kPrecisionTestRadius = 0x0F7010;
constexpr uint32_t kPrecisionTestHeight = 0x0F7020;

// The distance test rounds the gap to the precision the thread's control word selects.
class HeroTargetsPrecisionTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Slots 1, 5 and 7 hold position, radius and height, the three the routine calls.
    vtable = MakeVtable({0, kPrecisionTestPosition, 0, 0, 0, kPrecisionTestRadius, 0, kPrecisionTestHeight});
    hero = Object(0, 0);
    Fake<Thiscall, uint32_t(uint32_t)>(kPrecisionTestPosition, [](uint32_t o) { return o + 1900; });
    Fake<Thiscall, double(uint32_t)>(kPrecisionTestRadius, [](uint32_t o) { return memory::LoadF32(o + 1912); });
    Fake<Thiscall, double(uint32_t)>(kPrecisionTestHeight, [this](uint32_t o) {
      EXPECT_TRUE(o == hero || o == target);
      return 1.0;
    });
    // Stands for the ray query: it links one node to the caller's list head and puts the candidate
    // at node + 12. The head's address is kept for the release check.
    Fake<Cdecl, void(float, float, float, int32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(
        0xE5AB8, [this](float, float, float, int32_t, float, float, uint32_t, uint32_t, uint32_t list, uint32_t, float,
                        uint32_t) {
          rayList = list;
          const uint32_t node = Alloc(16);
          memory::Store32(list, node);
          memory::Store32(node + 12, target);
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5293A, [this](uint32_t cursor, uint32_t list, uint32_t, uint32_t) {
          cursorAt = cursor;
          // Offset 4 of the cursor holds the current node; the routine's loop ends when it becomes
          // zero.
          memory::Store32(cursor + 4, memory::Load32(list));
          return 0u;
        });
    Fake<Thiscall, uint32_t(uint32_t)>(0x529B5, [this](uint32_t cursor) {
      EXPECT_EQ(cursor, cursorAt);
      // Follows the node's first word to the next node.
      memory::Store32(cursor + 4, memory::Load32(memory::Load32(cursor + 4)));
      return 0u;
    });
    Fake<Thiscall, void(uint32_t)>(0x5299D, [this](uint32_t cursor) { EXPECT_EQ(cursor, cursorAt); });
    // Works in double and does not round, so the gap is first rounded in the routine's own
    // subtraction.
    Fake<Cdecl, double(uint32_t)>(0x112B8, [](uint32_t v) {
      const double x = memory::LoadF32(v), y = memory::LoadF32(v + 4);
      return std::sqrt(x * x + y * y);
    });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t l) { released.push_back(l); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, [this](uint32_t, uint32_t, uint32_t o) {
      linked.push_back(o);
      return 0x10u;
    });
  }
  // Planted at z 10 like the hero's own object; only the distance along x and the radius vary.
  uint32_t Object(float x, float radius) {
    const uint32_t o = Alloc(2048);
    PlantU32(o, vtable);
    PlantF32(o + 1900, x);
    PlantF32(o + 1908, 10.0f);
    PlantF32(o + 1912, radius);
    return o;
  }
  bool Counted() {
    // The records are cleared so that one test can call this repeatedly.
    linked.clear(), released.clear();
    // Distance 5 and a range of 4, with the height test and the required bit both off.
    Call<Thiscall, void(uint32_t, uint32_t, float, uint8_t, float, uint32_t, uint32_t, uint8_t)>(
        kCollectTargetsInRangeAt, hero, 0xCCCCCCCC, 5.0f, uint8_t(0), 4.0f, 0u, 0u, uint8_t(0));
    // The hero's target list is emptied first, the ray's own list released last.
    EXPECT_EQ(released, (std::vector<uint32_t>{hero + 432, rayList}));
    return linked.size() == 1;
  }
  uint32_t vtable = 0, hero = 0, target = 0, cursorAt = 0, rayList = 0;
  std::vector<uint32_t> linked, released;
};

TEST_F(HeroTargetsPrecisionTest, GapJustInsideTheDistance) {
  // 5 less a radius of 1e-8 lies inside 5 at 53 bits, and rounds back to 5 at 24 bits.
  target = Object(5.0f, 1e-8f);
  EXPECT_TRUE(Counted());
  // Bits 8 and 9 of the x87 control word are zero here, which selects 24-bit precision. The gap
  // then rounds to exactly 5, and the strict comparison refuses it.
  c.fpuControl = 0x07F;
  EXPECT_FALSE(Counted());
  // A radius of a whole step at that precision stays inside.
  target = Object(5.0f, 4.8e-7f);
  // Floats just above 4 are 2^-21, about 4.77e-7, apart, so this radius moves the gap to the next
  // value below 5.
  EXPECT_TRUE(Counted());
}

}  // namespace
}  // namespace hero
