#include "title/hero/view_planes.h"

#include <array>
#include <vector>

#include "host/runtime/fpu.h"
#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

std::array<float, 3> PlanesXyz(const Vec3f& v) { return {v.x, v.y, v.z}; }

class ViewPlanesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B479C, 0.5f);   // step scale
    PlantF32(0x1B4948, 2.0f);   // its inverse
    PlantF32(0x1B7AD0, 1.25f);  // test height
    // A square view from -10 to 10 on both axes, normals pointing inward.
    const Vec3f normals[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const Vec3f points[4] = {{-10, 0, 0}, {10, 0, 0}, {0, -10, 0}, {0, 10, 0}};
    Fake<Cdecl, void(uint32_t, float)>(0x45C9D, [=, this](uint32_t point, float margin) {
      setups.push_back({memory::Ref<Vec3f>(point).z, margin});
      for (int i = 0; i < 4; ++i) {
        memory::Ref<Vec3f>(kViewBoundNormals + 12 * i) = normals[i];
        memory::Ref<Vec3f>(kViewBoundPoints + 12 * i) = {points[i].x + normals[i].x * margin,
                                                         points[i].y + normals[i].y * margin, 0};
      }
    });
    Fake<Cdecl, double(uint32_t, uint32_t, uint32_t)>(0x37531, [](uint32_t a, uint32_t b, uint32_t p) {
      const Vec3f q = memory::Ref<Vec3f>(a), n = memory::Ref<Vec3f>(b), v = memory::Ref<Vec3f>(p);
      return double(n.x) * (v.x - q.x) + double(n.y) * (v.y - q.y) + double(n.z) * (v.z - q.z);
    });
    object = Alloc(64);
    position = Alloc(16);
    PlantU32(object, MakeVtable({0, kPositionAt}));
    Fake<Thiscall, uint32_t(uint32_t)>(kPositionAt, [this](uint32_t self) {
      EXPECT_EQ(self, object);
      return position;
    });
  }
  uint32_t Outside(Vec3f p, float margin) {
    const uint32_t at = Alloc(16);
    memory::Ref<Vec3f>(at) = p;
    return Call<Cdecl, uint32_t(uint32_t, float)>(kIsOutsideViewPlanesAt, at, margin);
  }
  struct Result {
    uint32_t changed, mask;
    Vec3f v;
  };
  Result Constrain(Vec3f at, Vec3f v) {
    memory::Ref<Vec3f>(position) = at;
    const uint32_t vel = Alloc(16), mask = Alloc(4);
    memory::Ref<Vec3f>(vel) = v;
    PlantU32(mask, 0xFFFFFFFF);
    const uint32_t changed = Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kConstrainToViewPlanesAt, object, vel, mask);
    return {changed, memory::Load32(mask), memory::Ref<Vec3f>(vel)};
  }
  static constexpr uint32_t kPositionAt = 0x0F1000;
  std::vector<std::pair<float, float>> setups;
  uint32_t object = 0, position = 0;
};

TEST_F(ViewPlanesTest, PointsAgainstTheFourPlanes) {
  EXPECT_EQ(Outside({-10, 3, 4}, 0.0f), 0u);  // on plane 0
  EXPECT_EQ(Outside({10, 10, 4}, 0.0f), 0u);  // on two planes at once
  EXPECT_EQ(Outside({0, 10.5f, 4}, 0.0f), 1u);  // outside the last plane only
  EXPECT_EQ(Outside({-9.5f, 0, 0}, 1.0f), 1u);  // the margin moves the planes in
  EXPECT_EQ(Outside({-10.5f, 0, 0}, -1.0f), 0u);  // a negative margin moves them out
  EXPECT_EQ(setups.back(), std::make_pair(0.0f, -1.0f));
}

TEST_F(ViewPlanesTest, VelocityCutAtThePlanes) {
  // Inside every plane: nothing changes, not even by rescaling.
  Result r = Constrain({0, 0, 0}, {3.3f, -1.1f, 0.7f});
  EXPECT_EQ(r.changed, 0u);
  EXPECT_EQ(r.mask, 0u);
  EXPECT_EQ(PlanesXyz(r.v), (std::array<float, 3>{3.3f, -1.1f, 0.7f}));
  EXPECT_EQ(setups.back(), std::make_pair(1.25f, 2.0f));
  // Outside plane 0, moving along it: velocity kept, the plane's bit set.
  r = Constrain({-10.5f, 0, 0}, {0, 4, 2});
  EXPECT_EQ(r.changed, 0u);
  EXPECT_EQ(r.mask, 1u);
  EXPECT_EQ(PlanesXyz(r.v), (std::array<float, 3>{0, 4, 2}));
  // Outside plane 1 moving out: the outward part goes, the rest comes back at full rate.
  r = Constrain({10.5f, 0, 0}, {6, 4, 2});
  EXPECT_EQ(r.changed, 1u);
  EXPECT_EQ(r.mask, 2u);
  EXPECT_EQ(PlanesXyz(r.v), (std::array<float, 3>{0, 4, 2}));
  // Outside the last plane but already moving back in: only the bit.
  r = Constrain({0, 10.5f, 0}, {1, -3, 0});
  EXPECT_EQ(r.changed, 0u);
  EXPECT_EQ(r.mask, 8u);
  // Out of a corner, moving out of both: stopped, both bits.
  r = Constrain({-10.5f, -10.5f, 0}, {-6, -4, 2});
  EXPECT_EQ(r.changed, 1u);
  EXPECT_EQ(r.mask, 5u);
  EXPECT_EQ(PlanesXyz(r.v), (std::array<float, 3>{0, 0, 0}));
}

TEST_F(ViewPlanesTest, StepRoundsToSingleAtTwentyFourBits) {
  c.fpuControl = 0x07F;
  PlantF32(0x1B479C, 0.1f);
  PlantF32(0x1B4948, 10.0f);
  // A slanted plane so the removed part needs rounding: normal (0.6, 0.8, 0).
  Fake<Cdecl, void(uint32_t, float)>(0x45C9D, [](uint32_t, float) {
    for (int i = 0; i < 4; ++i) {
      memory::Ref<Vec3f>(kViewBoundNormals + 12 * i) = i == 0 ? Vec3f{0.6f, 0.8f, 0} : Vec3f{0, 0, 1};
      memory::Ref<Vec3f>(kViewBoundPoints + 12 * i) = {0, 0, -100};
    }
  });
  const Result r = Constrain({-1, -1, 0}, {-3, 1, 0});
  const float sx = float(-3.0 * double(0.1f)), sy = float(1.0 * double(0.1f));
  const float q = float(float(double(0.6f) * sx) + float(double(0.8f) * sy));
  const float ex = float(double(float(sx - float(double(0.6f) * q))) * 10.0);
  const float ey = float(double(float(sy - float(double(0.8f) * q))) * 10.0);
  EXPECT_EQ(r.changed, 1u);
  EXPECT_EQ(r.mask, 1u);
  EXPECT_EQ(r.v.x, ex);
  EXPECT_EQ(r.v.y, ey);
}

}  // namespace
}  // namespace hero
