#include "title/session/view_bounds.h"

#include <cmath>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// A view looking down from (0, 0, 10): four side planes whose ground lines, at a height 8
// below the camera, lie 6 from the camera's foot; the margin of 2 moves them 2 inwards.
class ViewBoundsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4948, 2.0f);  // the margin and the output scale
    PlantF32(0x1B479C, 0.5f);  // the move's pre-scale
    memory::Ref<Vec3f>(0x44668C) = {0.0f, 0.0f, 10.0f};
    const Vec3f planes[4] = {{0.8f, 0, -0.6f}, {-0.8f, 0, -0.6f}, {0, 0.8f, -0.6f}, {0, -0.8f, -0.6f}};
    for (uint32_t k = 0; k < 4; ++k) memory::Ref<Vec3f>(0x448DF0 + 16 * k) = planes[k];
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t self, uint32_t result) {
      normalised.push_back(self);
      Vec3f& v = memory::Ref<Vec3f>(self);
      const double l = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
      v = {float(v.x / l), float(v.y / l), float(v.z / l)};
      memory::Ref<Vec3f>(result) = v;
      return result;
    });
    Fake<Cdecl, double(uint32_t, uint32_t, uint32_t)>(0x37531, [](uint32_t a, uint32_t b, uint32_t cc) {
      const Vec3f p = memory::Ref<Vec3f>(a), n = memory::Ref<Vec3f>(b), q = memory::Ref<Vec3f>(cc);
      return double(n.x) * (q.x - p.x) + double(n.y) * (q.y - p.y) + double(n.z) * (q.z - p.z);
    });
  }
  uint32_t Point(float x, float y, float z) {
    const uint32_t p = Alloc(12);
    memory::Ref<Vec3f>(p) = {x, y, z};
    return p;
  }
  Vec3f Normal(uint32_t k) const { return memory::Ref<Vec3f>(0x2C3078 + 12 * k); }
  Vec3f Line(uint32_t k) const { return memory::Ref<Vec3f>(0x2C30A8 + 12 * k); }

  std::vector<uint32_t> normalised;
};

TEST_F(ViewBoundsTest, TheSidePlanesMeetTheGroundAtThePositionsHeight) {
  memory::FillGuest(0x2C3078, 0xCC, 96);
  Call<Cdecl, void(uint32_t, float)>(0x45C9D, Point(100.0f, 100.0f, 2.0f), 2.0f);
  EXPECT_EQ(normalised, (std::vector<uint32_t>{0x2C3078, 0x2C3084, 0x2C3090, 0x2C309C}));
  const Vec3f normals[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(Normal(k).x, normals[k].x);
    EXPECT_EQ(Normal(k).y, normals[k].y);
    EXPECT_EQ(Normal(k).z, 0.0f);
    // d = (10 - 2) x (-0.6 / 0.8) + 2 = -4 along the normal from the camera.
    EXPECT_NEAR(Line(k).x, -4.0f * normals[k].x, 1e-5);
    EXPECT_NEAR(Line(k).y, -4.0f * normals[k].y, 1e-5);
    EXPECT_EQ(Line(k).z, 10.0f);
  }
  // Higher up the lines close in: (10 - 6) x -0.75 + 2 = -1.
  Call<Cdecl, void(uint32_t, float)>(0x45C9D, Point(0, 0, 6.0f), 2.0f);
  EXPECT_NEAR(Line(1).x, 1.0f, 1e-5);
  Call<Cdecl, void(uint32_t, float)>(0x45C9D, Point(0, 0, 6.0f), 0.5f);
  EXPECT_NEAR(Line(1).x, 2.5f, 1e-5);
}

TEST_F(ViewBoundsTest, APositionIsOutsideWhenItLiesBeyondAnyLine) {
  struct Case {
    float x, y;
    uint32_t outside;
  };
  for (const Case& k : {Case{0, 0, 0}, Case{3.9f, -3.9f, 0}, Case{-3.9f, 3.9f, 0}, Case{4.1f, 0, 1}, Case{-4.1f, 0, 1},
                        Case{0, 4.1f, 1}, Case{0, -4.1f, 1}})
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x467EC, Point(k.x, k.y, 2.0f))), k.outside) << k.x << "," << k.y;
}

TEST_F(ViewBoundsTest, AMoveIsCutBackToTheView) {
  struct Case {
    Vec3f at, move;
    uint32_t result, mask;
    Vec3f after;
  };
  const Case cases[] = {
      // Inside: nothing changes.
      {{0, 0, 2}, {1, 2, 0}, 0, 0, {1, 2, 0}},
      // Beyond x = 4 moving further out: the outward part goes, the rest is scaled by 0.5 x 2.
      {{6, 0, 2}, {4, 2, 0}, 1, 2, {0, 2, 0}},
      // Beyond two lines, moving out of both: no move at all.
      {{6, -7, 2}, {4, -2, 0}, 1, 6, {0, 0, 0}},
      // Beyond a line, moving back in or along it: the move stays as it was.
      {{6, 0, 2}, {-4, 2, 0}, 0, 2, {-4, 2, 0}},
      {{6, 0, 2}, {0, 2, 0}, 0, 2, {0, 2, 0}},
  };
  for (const Case& k : cases) {
    const uint32_t at = Point(k.at.x, k.at.y, k.at.z), move = Point(k.move.x, k.move.y, k.move.z), mask = Alloc(4);
    memory::Store32(mask, 0xFFFFFFFF);
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x46837, at, move, mask)), k.result) << k.at.x;
    EXPECT_EQ(memory::Load32(mask), k.mask) << k.at.x;
    const Vec3f after = memory::Ref<Vec3f>(move);
    EXPECT_EQ(after.x, k.after.x) << k.at.x;
    EXPECT_EQ(after.y, k.after.y) << k.at.x;
    EXPECT_EQ(after.z, k.after.z) << k.at.x;
    EXPECT_EQ(memory::Ref<Vec3f>(at).x, k.at.x);
  }
}

}  // namespace
}  // namespace session
