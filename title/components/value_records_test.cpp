/*
 * Checks both constructors by calling them at their guest addresses, with the routines they depend
 * on replaced by fakes. The fixture supplies sine and cosine from the host's maths library. The
 * second test adds its own fakes, which also record what they were passed and in what order they
 * ran.
 */
#include "title/components/value_records.h"

#include <cmath>

#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class ValueRecordsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // 32768 units make half a turn: 0x4000 gives pi/2, while 0xC000 becomes -16384 as int16_t and
    // gives -pi/2.
    auto turn = [](int32_t a) { return double(int16_t(a)) * 3.14159265358979 / 32768.0; };
    Fake<Cdecl, double(int32_t)>(0x3748B, [turn](int32_t a) { return std::cos(turn(a)); });
    Fake<Cdecl, double(int32_t)>(0x37520, [turn](int32_t a) { return std::sin(turn(a)); });
  }
};

TEST_F(ValueRecordsTest, TheRectanglesAxesFollowItsAngle) {
  struct Case {
    uint32_t angle;
    float axisA[2], axisB[2];
  } cases[] = {{0, {0, 1}, {1, 0}}, {0x4000, {-1, 0}, {0, 1}}, {0x8000, {0, -1}, {-1, 0}}, {0xC000, {1, 0}, {0, -1}}};
  for (const Case& k : cases) {
    auto centre = New<math::Vec2f>();
    *centre = {3.0f, 4.0f};
    uint32_t halves = Alloc(8);
    // Distinct bit patterns show that each word arrives unchanged and in its own place.
    memory::Store32(halves, 0x11111111);
    memory::Store32(halves + 4, 0x22222222);
    auto rect = New<OrientedRect>();
    uint32_t esp = c.esp;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
                  0x2BE1A, rect.address, centre.address, 2.5f, halves, k.angle)),
              rect.address);
    EXPECT_EQ(c.esp, esp);  // the callee pops its 16 bytes
    EXPECT_EQ(rect->centre[0], 3.0f);
    EXPECT_EQ(rect->centre[1], 4.0f);
    EXPECT_EQ(rect->halfExtents[0], 0x11111111u);
    EXPECT_EQ(rect->halfExtents[1], 0x22222222u);
    EXPECT_EQ(rect->extra, 2.5f);
    for (int i = 0; i < 2; ++i) {
      // A tolerance is needed because the cosine of a rounded pi/2 is not exactly zero.
      EXPECT_NEAR(rect->axisA[i], k.axisA[i], 1e-6) << std::hex << k.angle;
      EXPECT_NEAR(rect->axisB[i], k.axisB[i], 1e-6) << std::hex << k.angle;
    }
  }
}

TEST_F(ValueRecordsTest, AGroupReferenceStartsEmptyWithAnUprightTransform) {
  // Supplies the constant that Construct reads through kRecordsOne for the direction's y.
  PlantF32(0x1B3D70, 1.0f);
  bool cleared = false;
  math::Vec3f origin{9, 9, 9}, direction{};
  Fake<Thiscall, uint32_t(uint32_t)>(0x1467B, [&](uint32_t block) {
    memory::FillGuest(block, 0, 48);
    cleared = true;
    return block;
  });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x22DEB, [&](uint32_t self, uint32_t o, uint32_t d) {
    // Pins the order: the block is cleared and the group handle zeroed before the transform is
    // set.
    EXPECT_TRUE(cleared);
    EXPECT_EQ(memory::Load32(self + 4), 0u);
    origin = memory::Ref<math::Vec3f>(o);
    direction = memory::Ref<math::Vec3f>(d);
  });
  uint32_t g = Alloc(sizeof(ParticleGroupRef));
  // The filler makes a field that the constructor leaves unwritten show up as 0xAB bytes.
  memory::FillGuest(g, 0xAB, sizeof(ParticleGroupRef));
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x2BEB9, g)), g);
  EXPECT_EQ(memory::Load8(g), 0);
  EXPECT_EQ(memory::Load32(g + 4), 0u);
  // origin starts at 9, 9, 9, so a sum of 0 also proves that the transform fake ran.
  EXPECT_EQ(origin.x + origin.y + origin.z, 0.0f);
  EXPECT_EQ(direction.x, 0.0f);
  EXPECT_EQ(direction.y, 1.0f);
  EXPECT_EQ(direction.z, 0.0f);
}

}  // namespace
}  // namespace components
