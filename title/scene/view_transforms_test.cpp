#include "title/scene/view_transforms.h"

#include <array>
#include <cmath>

#include "host/testing/guest_test.h"

namespace scene::view_test {
namespace {

using guest::Cdecl;

constexpr uint32_t kShapeAt = 0x762CD;
constexpr uint32_t kPlanesAt = 0x764BB;
constexpr uint32_t kCullAt = 0x7685D;
constexpr uint32_t kSecondAt = 0x7692E;
constexpr uint32_t kLimitAt = 0x762AE;
constexpr uint32_t kBuildAt = 0x77EE3;
constexpr uint32_t kFocusAt = 0x7801B;
constexpr uint32_t kCircleAt = 0x7626F;

constexpr float kNear = 2.0f, kLargest = 5000.0f, kInside = 0.5f;

using Box = std::array<float, 6>;  // minX, maxX, minY, maxY, minZ, maxZ

class ViewTransformsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1BBD60, 0.5f);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B47FC, -1.0f);
    PlantF32(0x1B4FEC, kNear);
    PlantF32(0x1B8C98, kLargest);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4E78, 11.0f);
    PlantF32(0x1B4E7C, 12.0f);
    PlantF32(0x1B4B34, 13.0f);
    PlantF32(0x1B4E80, 14.0f);
    PlantF32(0x1B4A0C, 0.5f);
    PlantF32(0x1B4A94, 10.0f);
    PlantF32(0x1B3D48, kInside);
    box = Alloc(24);
  }
  void Planes(const float (&p)[6][4]) {
    for (int i = 0; i < 6; ++i) {
      memory::Ref<FrustumPlane>(kFrustumPlanes + 16 * uint32_t(i)) = {{p[i][0], p[i][1], p[i][2]}, p[i][3]};
      memory::Ref<FrustumPlane>(kSecondFrustumPlanes + 16 * uint32_t(i)) = {{p[i][0], p[i][1], p[i][2]}, p[i][3]};
      for (int a = 0; a < 3; ++a) {
        memory::Store8(kFrustumCornerSelect + 3 * uint32_t(i) + uint32_t(a), p[i][a] > 0);
        memory::Store8(kSecondFrustumCornerSelect + 3 * uint32_t(i) + uint32_t(a), p[i][a] > 0);
      }
    }
  }
  // The cube 0..10 on every axis.
  void Cube() {
    const float p[6][4] = {{1, 0, 0, 0}, {-1, 0, 0, 10}, {0, 1, 0, 0}, {0, -1, 0, 10}, {0, 0, 1, 0}, {0, 0, -1, 10}};
    Planes(p);
  }
  uint32_t Cull(const Box& b, uint32_t mask) {
    memory::CopyToGuest(box, b.data(), 24);
    return Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kCullAt, box, mask);
  }
  uint32_t Second(const Box& b, uint32_t mask) {
    memory::CopyToGuest(box, b.data(), 24);
    return Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kSecondAt, box, mask);
  }
  math::Vec3f Normal(uint32_t table, int i) { return memory::Ref<math::Vec3f>(table + 12 * uint32_t(i)); }
  FrustumPlane Plane(uint32_t table, int i) { return memory::Ref<FrustumPlane>(table + 16 * uint32_t(i)); }
  uint32_t box = 0;
};

TEST_F(ViewTransformsTest, TheBoxTestRejectsAndMarksPlanes) {
  Cube();
  struct Case {
    Box b;
    uint32_t mask, result;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {{1, 2, 1, 2, 1, 2}, 0x8000, 0x803F},      // inside all six
      {{-1, 0.5f, 1, 2, 1, 2}, 0x8000, 0x803E},  // straddles plane 0
      {{-2, -1, 1, 2, 1, 2}, 0x8000, 0},         // outside plane 0
      {{-1, 0, 1, 2, 1, 2}, 0x8000, 0x803E},     // far corner exactly on the plane: not rejected
      {{0, 1, 1, 2, 1, 2}, 0x8000, 0x803F},      // near corner exactly on the plane: inside it
      {{-1, 11, -1, 11, -1, 11}, 0x8000, 0x8000},  // straddles all
      {{-1, 11, -1, 11, -1, 11}, 0, 0},            // the same from mask 0
      {{-5, -4, -5, -4, -5, -4}, 0x803F, 0x803F},  // every plane known: not tested
      {{-5, -4, 1, 2, 1, 2}, 0x8001, 0x803F},      // plane 0 known to contain it
      {{1, 2, 1, 2, 11, 12}, 0x8000, 0},           // rejected by plane 5, the last
      {{nan, 2, 1, 2, 1, 2}, 0x8000, 0x803E},      // a NaN neither rejects nor marks
  };
  for (const Case& k : cases)
    EXPECT_EQ(Cull(k.b, k.mask), k.result) << k.b[0] << " " << k.b[1] << " mask " << std::hex << k.mask;
}

TEST_F(ViewTransformsTest, TheSecondFrustumOnlyMarksPlanesFarEnoughInside) {
  Cube();
  struct Case {
    Box b;
    uint32_t mask, result;
  };
  const Case cases[] = {
      {{0.5f, 2, 1, 2, 1, 2}, 0x8000, 0x803F},   // 0.5 inside plane 0: enough
      {{0.4f, 2, 1, 2, 1, 2}, 0x8000, 0x803E},   // 0.4: not
      {{-9, -8, 1, 2, 1, 2}, 0x8000, 0x803E},    // outside plane 0: never rejected
      {{1, 9.5f, 1, 2, 1, 2}, 0x8000, 0x803F},   // 0.5 inside plane 1
      {{1, 9.6f, 1, 2, 1, 2}, 0x8000, 0x803D},
      {{0.4f, 2, 1, 2, 1, 2}, 0x8001, 0x803F},   // plane 0 already known
  };
  for (const Case& k : cases) EXPECT_EQ(Second(k.b, k.mask), k.result) << k.b[0] << " " << k.b[1];
}

TEST_F(ViewTransformsTest, TheViewDistanceIsLimited) {
  struct Case {
    float asked, stored;
  };
  const Case cases[] = {{100, 100}, {kLargest, kLargest}, {kLargest + 1, kLargest}, {1e30f, kLargest}, {-3, -3}};
  for (const Case& k : cases) {
    Call<Cdecl, void(float)>(kLimitAt, k.asked);
    EXPECT_EQ(ViewDistance.Get(), k.stored) << k.asked;
  }
}

// The view frustum's angle is the given one plus 1; its side normals lean by tan(k * angle)
// times the horizontal and vertical factors, the second frustum's by tan(k * second angle)
// with no vertical factor. All twelve are normalised.
TEST_F(ViewTransformsTest, TheFrustumShapeGivesTwelveUnitNormals) {
  Call<Cdecl, void(float, float, float, float)>(kShapeAt, 1.0f, 2.0f, 1.5f, 3.0f);
  const float t = float(std::tan(0.5 * 2.0)), t2 = float(std::tan(0.5 * 1.5));
  const float first[6][3] = {{1, 0, t * 2}, {-1, 0, t * 2}, {0, 1, t * 3}, {0, -1, t * 3}, {0, 0, -1}, {0, 0, 1}};
  const float second[6][3] = {{1, 0, t2 * 2}, {-1, 0, t2 * 2}, {0, 1, t2}, {0, -1, t2}, {0, 0, -1}, {0, 0, 1}};
  for (int i = 0; i < 6; ++i) {
    for (const auto& [table, want] : {std::pair{kFrustumNormals, first[i]}, std::pair{kSecondFrustumNormals, second[i]}}) {
      const float len = std::sqrt(want[0] * want[0] + want[1] * want[1] + want[2] * want[2]);
      const math::Vec3f n = Normal(table, i);
      EXPECT_NEAR(n.x, want[0] / len, 1e-6) << i;
      EXPECT_NEAR(n.y, want[1] / len, 1e-6) << i;
      EXPECT_NEAR(n.z, want[2] / len, 1e-6) << i;
    }
  }
}

// Each view-space normal n becomes the world normal M n (the view's 3x3 part times n) through
// the eye; the far plane is moved out by the view distance, the near one in by the near distance.
TEST_F(ViewTransformsTest, PlanesPassThroughTheEyeAndTheFarAndNearAreMoved) {
  const float normals[6][3] = {{0.6f, 0, 0.8f}, {-0.6f, 0, 0.8f}, {0, 0.6f, 0.8f}, {0, -0.6f, 0.8f}, {0, 0, -1}, {0, 0, 1}};
  for (uint32_t table : {kFrustumNormals, kSecondFrustumNormals})
    for (int i = 0; i < 6; ++i)
      memory::Ref<math::Vec3f>(table + 12 * uint32_t(i)) = {normals[i][0], normals[i][1], normals[i][2]};
  ViewDistance = 100.0f;
  // World to view: swaps x and z; the camera stands at world (7, 0, 0).
  const float view[12] = {0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, -7};
  const uint32_t m = Alloc(48);
  memory::CopyToGuest(m, view, 48);
  Call<Cdecl, void(uint32_t)>(kPlanesAt, m);
  for (uint32_t planes : {kFrustumPlanes, kSecondFrustumPlanes}) {
    const FrustumPlane p0 = Plane(planes, 0);
    EXPECT_EQ(p0.normal.x, 0.8f);  // (M0 n.x + M1 n.y + M2 n.z, ...) = (n.z, n.y, n.x)
    EXPECT_EQ(p0.normal.z, 0.6f);
    EXPECT_FLOAT_EQ(p0.d, -0.8f * 7);
    EXPECT_FLOAT_EQ(Plane(planes, 4).d, 7.0f + 100.0f);  // normal (-1, 0, 0) at the eye, then moved out
    EXPECT_FLOAT_EQ(Plane(planes, 5).d, -7.0f - kNear);
  }
  const uint32_t s = kFrustumCornerSelect;
  EXPECT_EQ(memory::Load8(s + 0), 1);  // plane 0: (0.8, 0, 0.6)
  EXPECT_EQ(memory::Load8(s + 1), 0);
  EXPECT_EQ(memory::Load8(s + 2), 1);
  EXPECT_EQ(memory::Load8(s + 3 * 4), 0);  // plane 4: (-1, 0, 0)
  EXPECT_EQ(memory::Load8(kSecondFrustumCornerSelect + 3 * 5), 1);
}

TEST_F(ViewTransformsTest, SplitModesTurnTheSidePlanesIntoHalfSpacesOfViewX) {
  struct Case {
    uint8_t mode;
    bool first, second;
  };
  const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
  for (const Case& k : cases) {
    for (int i = 0; i < 6; ++i) memory::Ref<math::Vec3f>(kFrustumNormals + 12 * uint32_t(i)) = {0.6f, 0, 0.8f};
    memory::Ref<math::Vec3f>(kFrustumNormals + 12) = {-0.6f, 0, 0.8f};
    ViewSplitMode = k.mode;
    const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const uint32_t m = Alloc(48);
    memory::CopyToGuest(m, identity, 48);
    Call<Cdecl, void(uint32_t)>(kPlanesAt, m);
    EXPECT_EQ(Plane(kFrustumPlanes, 0).normal.x, k.first ? 1.0f : 0.6f) << int(k.mode);
    EXPECT_EQ(Plane(kFrustumPlanes, 0).normal.z, k.first ? 0.0f : 0.8f) << int(k.mode);
    EXPECT_EQ(Plane(kFrustumPlanes, 1).normal.x, k.second ? -1.0f : -0.6f) << int(k.mode);
    // The stored normals are unchanged, and the second frustum never splits.
    EXPECT_EQ(Normal(kFrustumNormals, 0).x, 0.6f);
    EXPECT_EQ(Normal(kFrustumNormals, 1).x, -0.6f);
    EXPECT_EQ(Plane(kSecondFrustumPlanes, 0).normal.x, 0.0f);
  }
}

// V is the orientation with its translation row moved by -(x row0 + y row1 + z row2); the
// products with P (here diag(2, 3, 4, 1)) follow, the scaled one from V's axes halved.
TEST_F(ViewTransformsTest, BuildingTheViewWritesItsMatricesAndPlanes) {
  std::vector<std::array<float, 6>> projections;
  Fake<Cdecl, void(uint32_t, float, float, float, float, float, float)>(
      0x140D07, [&](uint32_t out, float a, float b, float c3, float d, float e, float f) {
        projections.push_back({a, b, c3, d, e, f});
        const float p[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
        memory::CopyToGuest(out, p, 64);
      });
  int widths = 0;
  Fake<Cdecl, int32_t()>(0x13FCF9, [&]() {
    ++widths;
    return 640;
  });
  const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}};
  for (int i = 0; i < 6; ++i)
    memory::Ref<math::Vec3f>(kFrustumNormals + 12 * uint32_t(i)) = {normals[i][0], normals[i][1], normals[i][2]};
  const uint32_t position = Alloc(12), orientation = Alloc(48);
  memory::Ref<math::Vec3f>(position) = {1, 2, 3};
  const float rotation[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0.5f, 0, 0};
  memory::CopyToGuest(orientation, rotation, 48);
  Call<Cdecl, void(uint32_t, uint32_t)>(kBuildAt, position, orientation);
  EXPECT_EQ(memory::Ref<math::Vec3f>(kViewPosition).z, 3.0f);
  // -(1 * (0, 1, 0) + 2 * (-1, 0, 0) + 3 * (0, 0, 1)) + (0.5, 0, 0) = (2.5, -1, -3).
  const std::array<float, 12> v = {0, 1, 0, -1, 0, 0, 0, 0, 1, 2.5f, -1, -3};
  std::array<float, 12> stored;
  memory::CopyFromGuest(stored.data(), kViewMatrix, 48);
  EXPECT_EQ(stored, v);
  EXPECT_EQ(widths, 2);
  ASSERT_EQ(projections.size(), 1u);
  EXPECT_EQ(projections[0], (std::array<float, 6>{320, 320, 11, 12, 13, 14}));
  const std::array<float, 16> product = {0, 3, 0, 0, -2, 0, 0, 0, 0, 0, 4, 0, 5, -3, -12, 1};
  for (uint32_t at : {kViewProjMatrix, kViewProjMatrixCopy}) {
    std::array<float, 16> m;
    memory::CopyFromGuest(m.data(), at, 64);
    EXPECT_EQ(m, product);
  }
  std::array<float, 16> scaled;
  memory::CopyFromGuest(scaled.data(), kScaledViewProjMatrix, 64);
  EXPECT_EQ(scaled, (std::array<float, 16>{0, 1.5f, 0, 0, -1, 0, 0, 0, 0, 0, 2, 0, 5, -3, -12, 1}));
  // The planes go through the eye the view matrix gives, (1, 2.5, 3) with the orientation's own
  // translation: plane 0's world normal is (0, -1, 0).
  EXPECT_EQ(Plane(kFrustumPlanes, 0).normal.y, -1.0f);
  EXPECT_EQ(Plane(kFrustumPlanes, 0).d, 2.5f);
  EXPECT_EQ(Plane(kFrustumPlanes, 5).d, -3.0f - kNear);
}

TEST_F(ViewTransformsTest, TheFocusPointLiesAheadOfTheCamera) {
  memory::Ref<math::Vec3f>(kViewPosition) = {1, 2, 3};
  const float view[12] = {0, 0, 0.6f, 0, 0, 0, 0, 0, 0.8f, 9, 9, 9};
  memory::CopyToGuest(kViewMatrix, view, 48);
  Call<Cdecl, void()>(kFocusAt);
  const math::Vec3f f = memory::Ref<math::Vec3f>(kViewFocusPoint);
  EXPECT_EQ(f.x, 7.0f);
  EXPECT_EQ(f.y, 2.0f);
  EXPECT_EQ(f.z, 11.0f);
}

TEST_F(ViewTransformsTest, ThePointFilterKeepsPointsInsideTheCircle) {
  memory::StoreF32(kQueryCircleCenter, 10.0f);
  memory::StoreF32(kQueryCircleCenter + 4, 20.0f);
  QueryCircleRadiusSq = 25.0f;
  struct Case {
    float x, y;
    uint32_t inside;
  };
  const Case cases[] = {{10, 20, 1}, {13, 23.9f, 1}, {13, 24, 0}, {5, 20, 0}, {4, 20, 0}, {14.9f, 20, 1}};
  for (const Case& k : cases)
    EXPECT_EQ((Call<Cdecl, uint32_t(float, float)>(kCircleAt, k.x, k.y)), k.inside) << k.x << " " << k.y;
}

}  // namespace
}  // namespace scene::view_test
