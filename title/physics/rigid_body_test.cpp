#include "title/physics/rigid_body.h"

#include <cmath>

#include "title/math/noise.h"
#include "title/math/random.h"
#include "title/math/test_math.h"

namespace physics {

using math::Matrix33;
using math::Quaternion;
using math::Vec3f;
using math::kNoiseRandomScale;

namespace {

using guest::Cdecl;
using guest::Reg;

constexpr uint32_t kRigidBodyInitAt = 0x171CF;
constexpr uint32_t kUpdateDerivedAt = 0x170DF;
constexpr uint32_t kIntegrateAt = 0x16F7B;
constexpr uint32_t kAddForceAt = 0x17115;
constexpr uint32_t kPointVelocityAt = 0x16C5D;
constexpr uint32_t kImpulseAt = 0x16D03;
constexpr uint32_t kWorldInverseInertiaAt = 0x16B95;
constexpr uint32_t kAngularVelocityAt = 0x16B10;
constexpr uint32_t kToMatrixTransposedAt = 0x169C9;
constexpr float kK = 6.0f;

class RigidBodyTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
    PlantF32(kBoxInertiaFactor.kAddress, kK);
    PlantF32(kNoiseRandomScale.kAddress, 1.0f / 65536);
    body = Alloc(sizeof(RigidBody));
  }
  RigidBody& B() { return memory::Ref<RigidBody>(body); }
  void Init(float mass, float k, float sx, float sy, float sz) {
    Call<Cdecl, void(uint32_t, float, float, float, float, float)>(kRigidBodyInitAt, body, mass, k, sx, sy, sz);
  }
  uint32_t body = 0;
};

TEST_F(RigidBodyTest, InitInvertsMassAndBoxInertiaAndDrawsTheHeadingOnce) {
  memory::FillGuest(body, 0x55, sizeof(RigidBody));
  math::RandomState = 42;
  Init(2.0f, 1.0f, 1.0f, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(B().inverseMass, 0.5f);
  for (float i : B().inverseInertia) EXPECT_FLOAT_EQ(i, kK / 4);
  Init(1.0f, 2.0f, 1.0f, 2.0f, 3.0f);
  EXPECT_FLOAT_EQ(B().inverseInertia[0], kK / (2 * 13));
  EXPECT_FLOAT_EQ(B().inverseInertia[1], kK / (2 * 10));
  EXPECT_FLOAT_EQ(B().inverseInertia[2], kK / (2 * 5));
  uint32_t s = 42u * 1664525u + 1013904223u;
  s = s * 1664525u + 1013904223u;
  EXPECT_EQ(uint32_t(math::RandomState), s);
  const float r = float(s >> 16) / 65536;
  const float len = std::sqrt(1 + r * r);
  EXPECT_NEAR(B().orientation.z, 1 / len, 1e-6f);
  EXPECT_NEAR(B().orientation.w, r / len, 1e-6f);
  EXPECT_FLOAT_EQ(B().momentum.x, 0.0f);
  EXPECT_FLOAT_EQ(B().worldInverseInertia.m[0][0], 0.0f);  // derived only on the first update
  EXPECT_NEAR(B().rotation.m[2][2], 1.0f, 1e-6f);
}

TEST_F(RigidBodyTest, TransposedMatrixOfAQuarterTurnAboutZ) {
  Ptr<Quaternion> q = New<Quaternion>();
  const float h = std::sqrt(0.5f);
  *q = {0, 0, h, h};
  const uint32_t out = Alloc(sizeof(Matrix33));
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kToMatrixTransposedAt, out, q.address)), out);
  const float expected[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(memory::Ref<Matrix33>(out).m[r][k], expected[r][k], 1e-6f) << r << k;
}

TEST_F(RigidBodyTest, DerivedInertiaAndVelocityKeepTheirRegisterContracts) {
  Init(1.0f, 1.0f, 1.0f, 1.0f, 1.0f);  // inverse inertia 3 about each axis
  B().orientation = {0, 0, 0, 1};
  B().angularMomentum = {1.0f, 2.0f, 0.0f};
  Call<Cdecl, void(uint32_t)>(kUpdateDerivedAt, body);
  EXPECT_FLOAT_EQ(B().worldInverseInertia.m[0][0], 3.0f);
  EXPECT_FLOAT_EQ(B().worldInverseInertia.m[0][1], 0.0f);
  EXPECT_FLOAT_EQ(B().angularVelocity.y, 6.0f);
  const uint32_t m = Alloc(sizeof(Matrix33)), v = Alloc(sizeof(Vec3f));
  c.ebx = 0x99;
  Call<guest::Regs<Reg::Esi>, void(uint32_t, uint32_t)>(kWorldInverseInertiaAt, body, m);
  EXPECT_EQ(c.esi, body);
  EXPECT_FLOAT_EQ(memory::Ref<Matrix33>(m).m[2][2], 3.0f);
  Call<guest::Regs<Reg::Eax>, void(uint32_t, uint32_t)>(kAngularVelocityAt, body, v);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(v).x, 3.0f);
  EXPECT_EQ(c.ebx, 0x99u);
}

TEST_F(RigidBodyTest, IntegrateAddsImpulsesAndKeepsAStillOrientation) {
  Init(1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
  const Quaternion before = B().orientation;
  Call<Cdecl, void(uint32_t, Vec3f, Vec3f, float)>(kIntegrateAt, body, Vec3f{0, 0, -10}, Vec3f{0, 0, 2}, 0.5f);
  EXPECT_FLOAT_EQ(B().momentum.z, -5.0f);
  EXPECT_FLOAT_EQ(B().angularMomentum.z, 1.0f);
  EXPECT_NEAR(B().orientation.z, before.z, 1e-6f);
  EXPECT_NEAR(B().orientation.w, before.w, 1e-6f);
  EXPECT_NEAR(B().angularVelocity.z, 3.0f, 1e-5f);  // the z inertia is turned with the body
}

TEST_F(RigidBodyTest, ContactImpulseBouncesApproachingPointsOnly) {
  struct Case {
    float pz, k, after;
  } cases[] = {
      {-2.0f, -0.5f, 1.0f},  // restitution 0.5
      {-2.0f, 0.0f, 0.0f},   // no bounce: stops
      {2.0f, 0.5f, 2.0f},    // moving away: unchanged
      {0.0f, 0.0f, 0.0f},    // at rest: no impulse
  };
  for (const Case& k : cases) {
    Init(1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    Call<Cdecl, void(uint32_t)>(kUpdateDerivedAt, body);
    B().position = {0, 0, 1};
    B().momentum = {0, 0, k.pz};
    Call<Cdecl, void(uint32_t, Vec3f, Vec3f, float)>(kImpulseAt, body, Vec3f{0, 0, 1}, Vec3f{0, 0, 1}, k.k);
    EXPECT_NEAR(B().momentum.z, k.after, 1e-6f) << k.pz << " " << k.k;
    EXPECT_NEAR(B().angularMomentum.x, 0.0f, 1e-6f);
  }
}

TEST_F(RigidBodyTest, ForceAtAPointAddsTorqueAndPointsMoveWithTheBody) {
  Init(2.0f, 1.0f, 1.0f, 1.0f, 1.0f);
  B().position = {1, 0, 0};
  const uint32_t point = Alloc(12), force = Alloc(12), fsum = Alloc(12), tsum = Alloc(12);
  memory::Ref<Vec3f>(point) = {2, 0, 0};
  memory::Ref<Vec3f>(force) = {0, 3, 0};
  memory::Ref<Vec3f>(fsum) = {1, 1, 1};
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kAddForceAt, body, point, force, fsum, tsum);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(fsum).y, 4.0f);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(tsum).z, 3.0f);  // (1, 0, 0) x (0, 3, 0)

  B().angularVelocity = {0, 0, 2};
  B().momentum = {4, 0, 0};
  const uint32_t out = Alloc(12);
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kPointVelocityAt, body, point, out);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(out).x, 2.0f);  // 4 × 0.5
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(out).y, 2.0f);  // (0, 0, 2) x (1, 0, 0)
}

}  // namespace
}  // namespace physics
