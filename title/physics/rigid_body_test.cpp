/*
 * Runs the rigid-body routines at their guest addresses on one record in guest memory and compares
 * the fields they leave with values worked out by hand or in double precision. Most tests let Init
 * fill the record, overwrite the fields that matter, call a single routine and read the record
 * back. Init leaves the world inverse inertia at zero, so a test that depends on it first calls
 * the update routine, after setting the orientation it wants. Integrate and the impulse routine
 * refresh the angular velocity themselves, and the tests read it straight after them.
 */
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

// Guest addresses of the routines under test. The calling convention and argument types stand at
// each Call, so an address and the signature used with it have to change together.
constexpr uint32_t kRigidBodyInitAt = 0x171CF;
constexpr uint32_t kUpdateDerivedAt = 0x170DF;
constexpr uint32_t kIntegrateAt = 0x16F7B;
constexpr uint32_t kAddForceAt = 0x17115;
constexpr uint32_t kPointVelocityAt = 0x16C5D;
constexpr uint32_t kImpulseAt = 0x16D03;
constexpr uint32_t kWorldInverseInertiaAt = 0x16B95;
constexpr uint32_t kAngularVelocityAt = 0x16B10;
constexpr uint32_t kToMatrixTransposedAt = 0x169C9;
// Planted as the box inertia factor. Several tests write out results that follow from 6, such as
// an inverse inertia of 6 / (1 + 1) = 3 for a unit cube of mass 1, so another value here breaks
// those literals.
constexpr float kK = 6.0f;

class RigidBodyTest : public testing_guest::GuestTest {
 protected:
  // The routines read these constants from guest memory, so they are planted before any call. The
  // noise scale of 1/65536 turns the top 16 bits of the random state into a fraction from 0 up to
  // just below 1, which Init uses for the heading.
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
    PlantF32(kBoxInertiaFactor.kAddress, kK);
    PlantF32(kNoiseRandomScale.kAddress, 1.0f / 65536);
    // A guest address, not a host pointer; it is what the routines receive as their body argument.
    body = Alloc(sizeof(RigidBody));
  }
  // Refers to the guest record itself, so a write through it is seen by the next call and a read
  // after a call sees the result.
  RigidBody& B() { return memory::Ref<RigidBody>(body); }
  // Inverse inertia about an axis comes out as factor / (mass * k * (sum of the squares of the
  // other two sides)). With mass 1, k 2 and sides 1, 2, 3, the x axis gets 6 / (2 * (4 + 9)).
  void Init(float mass, float k, float sx, float sy, float sz) {
    Call<Cdecl, void(uint32_t, float, float, float, float, float)>(kRigidBodyInitAt, body, mass, k, sx, sy, sz);
  }
  uint32_t body = 0;
};

TEST_F(RigidBodyTest, InitInvertsMassAndBoxInertiaAndDrawsTheHeadingOnce) {
  // Marker bytes make the later zero checks mean that Init wrote the zeros.
  memory::FillGuest(body, 0x55, sizeof(RigidBody));
  math::RandomState = 42;
  Init(2.0f, 1.0f, 1.0f, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(B().inverseMass, 0.5f);
  // 6 / (2 * 1 * (1 + 1)) = 1.5 on each axis of a cube.
  for (float i : B().inverseInertia) EXPECT_FLOAT_EQ(i, kK / 4);
  Init(1.0f, 2.0f, 1.0f, 2.0f, 3.0f);
  EXPECT_FLOAT_EQ(B().inverseInertia[0], kK / (2 * 13));
  EXPECT_FLOAT_EQ(B().inverseInertia[1], kK / (2 * 10));
  EXPECT_FLOAT_EQ(B().inverseInertia[2], kK / (2 * 5));
  // Each Init advances the generator by one step and there were two, so the expected state is
  // stepped twice from 42. Unsigned arithmetic wraps at 32 bits as the generator does.
  uint32_t s = 42u * 1664525u + 1013904223u;
  s = s * 1664525u + 1013904223u;
  EXPECT_EQ(uint32_t(math::RandomState), s);
  // The heading in the record belongs to the second Init, so it is drawn from the state after both
  // steps.
  const float r = float(s >> 16) / 65536;
  // Before it is normalised the drawn quaternion is (0, 0, 1, r), a turn about z; its length is
  // therefore sqrt(1 + r * r).
  const float len = std::sqrt(1 + r * r);
  EXPECT_NEAR(B().orientation.z, 1 / len, 1e-6f);
  EXPECT_NEAR(B().orientation.w, r / len, 1e-6f);
  EXPECT_FLOAT_EQ(B().momentum.x, 0.0f);
  EXPECT_FLOAT_EQ(B().worldInverseInertia.m[0][0], 0.0f);  // derived only on the first update
  // A turn about z leaves this entry at 1. It shows that Init already fills the rotation, unlike
  // the world inverse inertia.
  EXPECT_NEAR(B().rotation.m[2][2], 1.0f, 1e-6f);
}

TEST_F(RigidBodyTest, TransposedMatrixOfAQuarterTurnAboutZ) {
  Ptr<Quaternion> q = New<Quaternion>();
  // sin 45° and cos 45° are both sqrt(0.5), the half-angle values of a 90° turn.
  const float h = std::sqrt(0.5f);
  *q = {0, 0, h, h};
  const uint32_t out = Alloc(sizeof(Matrix33));
  // The routine also returns the address of its output.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kToMatrixTransposedAt, out, q.address)), out);
  // With a unit quaternion, entry [0][1] is -2zw = -2 * 0.5 = -1 and [1][0] is +1. Swapping the
  // two signs would describe the turn in the other direction.
  const float expected[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(memory::Ref<Matrix33>(out).m[r][k], expected[r][k], 1e-6f) << r << k;
}

TEST_F(RigidBodyTest, DerivedInertiaAndVelocityKeepTheirRegisterContracts) {
  Init(1.0f, 1.0f, 1.0f, 1.0f, 1.0f);  // inverse inertia 3 about each axis
  // Replaces the random heading from Init with no turn, so the world inverse inertia equals the
  // body's own diagonal of 3.
  B().orientation = {0, 0, 0, 1};
  // Angular velocity is the world inverse inertia times this: 3 * (1, 2, 0) = (3, 6, 0).
  B().angularMomentum = {1.0f, 2.0f, 0.0f};
  Call<Cdecl, void(uint32_t)>(kUpdateDerivedAt, body);
  EXPECT_FLOAT_EQ(B().worldInverseInertia.m[0][0], 3.0f);
  EXPECT_FLOAT_EQ(B().worldInverseInertia.m[0][1], 0.0f);
  EXPECT_FLOAT_EQ(B().angularVelocity.y, 6.0f);
  const uint32_t m = Alloc(sizeof(Matrix33)), v = Alloc(sizeof(Vec3f));
  // A marker for a register that both of the following calls must leave as they found it.
  c.ebx = 0x99;
  // This routine takes the body in esi, the next one in eax. Using the wrong register would make
  // it read from an unrelated address.
  Call<guest::Regs<Reg::Esi>, void(uint32_t, uint32_t)>(kWorldInverseInertiaAt, body, m);
  // The body address must still be in esi when the routine returns.
  EXPECT_EQ(c.esi, body);
  EXPECT_FLOAT_EQ(memory::Ref<Matrix33>(m).m[2][2], 3.0f);
  Call<guest::Regs<Reg::Eax>, void(uint32_t, uint32_t)>(kAngularVelocityAt, body, v);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(v).x, 3.0f);
  EXPECT_EQ(c.ebx, 0x99u);
}

TEST_F(RigidBodyTest, IntegrateAddsImpulsesAndKeepsAStillOrientation) {
  // Init clears the angular velocity, so the body does not spin during the coming step.
  Init(1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
  const Quaternion before = B().orientation;
  // Force then torque, both scaled by the step of 0.5: -10 * 0.5 = -5 and 2 * 0.5 = 1.
  Call<Cdecl, void(uint32_t, Vec3f, Vec3f, float)>(kIntegrateAt, body, Vec3f{0, 0, -10}, Vec3f{0, 0, 2}, 0.5f);
  EXPECT_FLOAT_EQ(B().momentum.z, -5.0f);
  EXPECT_FLOAT_EQ(B().angularMomentum.z, 1.0f);
  // The orientation advances with the spin held before the step. Had the new spin of 3 been used,
  // the heading would have moved here.
  EXPECT_NEAR(B().orientation.z, before.z, 1e-6f);
  EXPECT_NEAR(B().orientation.w, before.w, 1e-6f);
  EXPECT_NEAR(B().angularVelocity.z, 3.0f, 1e-5f);  // the z inertia is turned with the body
}

TEST_F(RigidBodyTest, ContactImpulseBouncesApproachingPointsOnly) {
  // Starting momentum, the coefficient passed to the routine and the momentum expected afterwards,
  // all along z. The coefficient multiplies the approach speed to give the speed after contact, so
  // a bounce needs a negative one: -0.5 * -2 = 1.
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
    // The contact point below is the centre of mass itself. The arm is zero, so no torque arises
    // and the impulse divides by 1/m = 1 alone: from -2 to 1 takes an impulse of 3.
    B().position = {0, 0, 1};
    B().momentum = {0, 0, k.pz};
    Call<Cdecl, void(uint32_t, Vec3f, Vec3f, float)>(kImpulseAt, body, Vec3f{0, 0, 1}, Vec3f{0, 0, 1}, k.k);
    EXPECT_NEAR(B().momentum.z, k.after, 1e-6f) << k.pz << " " << k.k;
    // No arm means no angular momentum, whatever the case.
    EXPECT_NEAR(B().angularMomentum.x, 0.0f, 1e-6f);
  }
}

TEST_F(RigidBodyTest, ForceAtAPointAddsTorqueAndPointsMoveWithTheBody) {
  Init(2.0f, 1.0f, 1.0f, 1.0f, 1.0f);
  B().position = {1, 0, 0};
  // The torque total is not set before the call, so the exact 3 expected below relies on Alloc
  // returning zeroed memory.
  const uint32_t point = Alloc(12), force = Alloc(12), fsum = Alloc(12), tsum = Alloc(12);
  // Seen from the centre at (1, 0, 0) the arm is (1, 0, 0).
  memory::Ref<Vec3f>(point) = {2, 0, 0};
  memory::Ref<Vec3f>(force) = {0, 3, 0};
  memory::Ref<Vec3f>(fsum) = {1, 1, 1};
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kAddForceAt, body, point, force, fsum, tsum);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(fsum).y, 4.0f);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(tsum).z, 3.0f);  // (1, 0, 0) x (0, 3, 0)

  // Written directly while the angular momentum stays zero. The expected y of 2 thus shows that
  // the stored angular velocity is used and not one derived again from momentum.
  B().angularVelocity = {0, 0, 2};
  B().momentum = {4, 0, 0};
  const uint32_t out = Alloc(12);
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kPointVelocityAt, body, point, out);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(out).x, 2.0f);  // 4 × 0.5
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(out).y, 2.0f);  // (0, 0, 2) x (1, 0, 0)
}

// The transposed rotation of a quaternion that is neither unit nor about one axis: every entry
// follows its own product terms.
TEST_F(RigidBodyTest, TransposedMatrixOfAGeneralQuaternionTakesEveryProductTerm) {
  Ptr<Quaternion> q = New<Quaternion>();
  // All four components differ in size and the squared length is 17.0625, so a mixed-up term or a
  // missing division by the length changes some entry.
  const double x = 0.5, y = -1.5, z = 2.0, w = 3.25;
  *q = {float(x), float(y), float(z), float(w)};
  // Filled memory, so an entry left unwritten does not pass for a computed one.
  const uint32_t out = AllocFilled(sizeof(Matrix33));
  Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kToMatrixTransposedAt, out, q.address);
  // Dividing by the squared length gives a true rotation from a quaternion that is not unit. Here
  // it is 2 / 17.0625, about 0.117, and entry [0][0] becomes 1 - 0.117 * 6.25, about 0.267.
  const double k = 2.0 / (w * w + z * z + y * y + x * x);
  const double xx = k * x * x, yy = k * y * y, zz = k * z * z, xy = k * x * y, xz = k * x * z, yz = k * y * z;
  const double xw = k * x * w, yw = k * y * w, zw = k * z * w;
  const double expected[3][3] = {{1 - (yy + zz), xy - zw, xz + yw},
                                 {xy + zw, 1 - (xx + zz), yz - xw},
                                 {xz - yw, yz + xw, 1 - (xx + yy)}};
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col)
      EXPECT_NEAR(memory::Ref<Matrix33>(out).m[r][col], expected[r][col], 1e-5) << r << col;
}

// Init clears the whole record: none of the marker bytes under it survive, and the orientation's
// x and y and the rotation's other rows are those of a turn about z.
TEST_F(RigidBodyTest, InitLeavesNoFieldOfTheRecordBehind) {
  memory::FillGuest(body, 0xCD, sizeof(RigidBody));
  math::RandomState = 0x13579BDF;
  Init(4.0f, 0.5f, 2.0f, 3.0f, 5.0f);
  EXPECT_FLOAT_EQ(B().inverseMass, 0.25f);
  // Mass 4 times 0.5 gives the 2, and the sides across x give 9 + 25 = 34.
  EXPECT_FLOAT_EQ(B().inverseInertia[0], kK / (2 * 34));
  EXPECT_FLOAT_EQ(B().inverseInertia[1], kK / (2 * 29));
  EXPECT_FLOAT_EQ(B().inverseInertia[2], kK / (2 * 13));
  // These are compared exactly, since they are cleared and not computed.
  for (float v : {B().position.x, B().position.y, B().position.z, B().momentum.x, B().momentum.y, B().momentum.z,
                  B().angularMomentum.x, B().angularMomentum.y, B().angularMomentum.z, B().angularVelocity.x,
                  B().angularVelocity.y, B().angularVelocity.z, B().orientation.x, B().orientation.y})
    EXPECT_EQ(v, 0.0f);
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col) EXPECT_EQ(B().worldInverseInertia.m[r][col], 0.0f) << r << col;
  // One Init since the state was set, hence one step of the generator.
  const uint32_t s = 0x13579BDFu * 1664525u + 1013904223u;
  const double t = double(s >> 16) / 65536, len = std::sqrt(1 + t * t);
  const double qz = 1 / len, qw = t / len;  // a turn about z: cos = qw² - qz², sin = 2 qz qw
  const double cosine = qw * qw - qz * qz, sine = 2 * qz * qw;
  const double expected[3][3] = {{cosine, -sine, 0}, {sine, cosine, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col) EXPECT_NEAR(B().rotation.m[r][col], expected[r][col], 1e-5) << r << col;
}

// A spinning body: the orientation moves by half a step of ω ⊗ q before it is normalised, and each
// momentum component takes its own force and torque component.
TEST_F(RigidBodyTest, IntegrateTurnsBySpinAndAddsEachComponent) {
  // Unequal sides give each axis its own inertia, so axes cannot be swapped unnoticed.
  Init(1.0f, 1.0f, 1.0f, 2.0f, 3.0f);
  // Not a unit quaternion: its squared length is 0.95. The result must be divided by the length
  // reached after the step.
  B().orientation = {0.1f, 0.2f, 0.3f, 0.9f};
  B().momentum = {1.0f, 2.0f, 3.0f};
  B().angularMomentum = {-1.0f, 0.5f, 4.0f};
  // Chosen freely and not equal to what the angular momentum would give, which shows that the step
  // turns by the stored value.
  B().angularVelocity = {0.5f, -1.0f, 2.0f};
  const double dt = 0.25;
  Call<Cdecl, void(uint32_t, Vec3f, Vec3f, float)>(kIntegrateAt, body, Vec3f{4, 8, -12}, Vec3f{2, -6, 10}, float(dt));
  // Each component is start + force * 0.25, for example 1 + 4 * 0.25 = 2 here and 3 - 12 * 0.25 =
  // 0 for z.
  EXPECT_FLOAT_EQ(B().momentum.x, 2.0f);
  EXPECT_FLOAT_EQ(B().momentum.y, 4.0f);
  EXPECT_FLOAT_EQ(B().momentum.z, 0.0f);
  EXPECT_FLOAT_EQ(B().angularMomentum.x, -0.5f);
  EXPECT_FLOAT_EQ(B().angularMomentum.y, -1.0f);
  EXPECT_FLOAT_EQ(B().angularMomentum.z, 6.5f);
  // dq = (ω, 0) ⊗ q, Hamilton product.
  const double ax = 0.5, ay = -1.0, az = 2.0, bx = 0.1, by = 0.2, bz = 0.3, bw = 0.9;
  // In numbers this gives dw = -0.45, dx = -0.25, dy = -0.85 and dz = 2.
  const double dw = -(ax * bx + ay * by + az * bz), dx = bw * ax + (ay * bz - by * az),
               dy = bw * ay + (az * bx - bz * ax), dz = bw * az + (by * ax - bx * ay);
  // Half a step is 0.125, so z goes from 0.3 to 0.3 + 2 * 0.125 = 0.55 before it is normalised.
  double q[4] = {bx + dx * dt / 2, by + dy * dt / 2, bz + dz * dt / 2, bw + dw * dt / 2};
  const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  EXPECT_NEAR(B().orientation.x, q[0] / n, 1e-5);
  EXPECT_NEAR(B().orientation.y, q[1] / n, 1e-5);
  EXPECT_NEAR(B().orientation.z, q[2] / n, 1e-5);
  EXPECT_NEAR(B().orientation.w, q[3] / n, 1e-5);
}

// A contact away from the centre: the impulse j = num / (1/m + ((Iw (r x n)) x r) · n) along n, and
// the angular momentum takes r x J. The body is unturned, so Iw is its diagonal inverse inertia.
TEST_F(RigidBodyTest, ContactImpulseOffTheCentreTurnsTheBody) {
  Init(2.0f, 1.0f, 1.0f, 2.0f, 3.0f);
  // Must come before the update call, which turns the inertia by the current orientation. With the
  // random heading still in place the world matrix would not be the plain diagonal used below.
  B().orientation = {0, 0, 0, 1};
  Call<Cdecl, void(uint32_t)>(kUpdateDerivedAt, body);
  // Read back from the record, so this test does not depend on the box formula: about 0.231, 0.3
  // and 0.6.
  const double i[3] = {B().inverseInertia[0], B().inverseInertia[1], B().inverseInertia[2]};
  B().position = {1.0f, 2.0f, 3.0f};
  B().momentum = {0.5f, -1.0f, -4.0f};
  const double r[3] = {1.5, -0.5, -1.0};  // contact point minus position
  const double n[3] = {0.0, 0.6, 0.8};
  const double e = -0.5;
  // ω is zero, so the point's velocity is P / m.
  const double v[3] = {0.25, -0.5, -2.0};
  const double vn = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
  // The wanted change of normal speed. From vn = -1.9 to 0.95 it is 2.85.
  const double num = vn * e - vn;
  const double rn[3] = {r[1] * n[2] - r[2] * n[1], r[2] * n[0] - r[0] * n[2], r[0] * n[1] - r[1] * n[0]};
  const double u[3] = {i[0] * rn[0], i[1] * rn[1], i[2] * rn[2]};
  const double ur[3] = {u[1] * r[2] - u[2] * r[1], u[2] * r[0] - u[0] * r[2], u[0] * r[1] - u[1] * r[0]};
  // The 0.5 is 1/m. The turning term adds about 0.927, so the impulse is 2.85 / 1.427, about
  // 1.997, less than a hit through the centre would need.
  const double j = num / (0.5 + (ur[0] * n[0] + ur[1] * n[1] + ur[2] * n[2]));
  const double J[3] = {j * n[0], j * n[1], j * n[2]};
  // The angular momentum starts at zero, so r x J is all of it afterwards.
  const double L[3] = {r[1] * J[2] - r[2] * J[1], r[2] * J[0] - r[0] * J[2], r[0] * J[1] - r[1] * J[0]};
  Call<Cdecl, void(uint32_t, Vec3f, Vec3f, float)>(kImpulseAt, body, Vec3f{2.5f, 1.5f, 2.0f},
                                                   Vec3f{0.0f, 0.6f, 0.8f}, float(e));
  EXPECT_NEAR(B().momentum.x, 0.5 + J[0], 1e-5);
  EXPECT_NEAR(B().momentum.y, -1.0 + J[1], 1e-5);
  EXPECT_NEAR(B().momentum.z, -4.0 + J[2], 1e-5);
  EXPECT_NEAR(B().angularMomentum.x, L[0], 1e-5);
  EXPECT_NEAR(B().angularMomentum.y, L[1], 1e-5);
  EXPECT_NEAR(B().angularMomentum.z, L[2], 1e-5);
  // The impulse routine has brought the angular velocity up to date; no update call stands in
  // between.
  EXPECT_NEAR(B().angularVelocity.x, i[0] * L[0], 1e-5);
  EXPECT_NEAR(B().angularVelocity.y, i[1] * L[1], 1e-5);
  EXPECT_NEAR(B().angularVelocity.z, i[2] * L[2], 1e-5);
}

// Both accumulators add to what they already hold, each component its own; a point's velocity
// takes ω x (point - position) + P / m in every component.
TEST_F(RigidBodyTest, ForceAndTorqueAccumulateOnEveryComponent) {
  Init(4.0f, 1.0f, 1.0f, 1.0f, 1.0f);
  B().position = {1.0f, 2.0f, 3.0f};
  const uint32_t point = Alloc(12), force = Alloc(12), fsum = Alloc(12), tsum = Alloc(12);
  memory::Ref<Vec3f>(point) = {3.0f, -1.0f, 4.0f};  // r = (2, -3, 1)
  memory::Ref<Vec3f>(force) = {5.0f, 7.0f, -2.0f};
  // Nonzero starting totals tell adding from overwriting: 0.5 + 5 = 5.5.
  memory::Ref<Vec3f>(fsum) = {0.5f, 1.5f, 2.5f};
  memory::Ref<Vec3f>(tsum) = {10.0f, 20.0f, 30.0f};
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kAddForceAt, body, point, force, fsum, tsum);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(fsum).x, 5.5f);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(fsum).y, 8.5f);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(fsum).z, 0.5f);
  // (2, -3, 1) x (5, 7, -2) = (6 - 7, 5 + 4, 14 + 15)
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(tsum).x, 9.0f);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(tsum).y, 29.0f);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(tsum).z, 59.0f);

  B().angularVelocity = {1.0f, -2.0f, 0.5f};
  B().momentum = {8.0f, -4.0f, 12.0f};
  // This output is overwritten and not added to, so it starts out filled.
  const uint32_t out = AllocFilled(12);
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kPointVelocityAt, body, point, out);
  // (1, -2, 0.5) x (2, -3, 1) = (-2 + 1.5, 1 - 1, -3 + 4), plus (2, -1, 3)
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(out).x, 1.5f);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(out).y, -1.0f);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(out).z, 4.0f);
}

}  // namespace
}  // namespace physics
