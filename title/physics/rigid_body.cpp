// Rigid-body routines: initialisation as a box, derived quantities, integration of forces
// and torques over a step, and one impulse against a surface per contact.

#include "title/physics/rigid_body.h"

#include "host/runtime/fpu.h"
#include "title/math/constants.h"
#include "title/math/noise.h"
#include "title/math/random.h"
#include "title/math/entries.h"
#include "title/physics/entries.h"

namespace physics {

using math::Matrix33;
using math::Quaternion;
using math::Vec3f;
using math::kHalf;
using math::kNoiseRandomScale;
using math::kOne;
using math::kTwo;

namespace {

using guest::Reg;

// Views of three routines defined further down, under the same entry numbers and register
// conventions as their GUEST_ROUTINE lines, so a change to one must be made in both places.
constexpr guest::Entry<0x169C9, guest::Cdecl, uint32_t(uint32_t out, uint32_t q)> kQuatToMatrixTransposed;
constexpr guest::Entry<0x16B95, guest::Regs<Reg::Esi>, void(uint32_t body, uint32_t out)> kWorldInverseInertia;
constexpr guest::Entry<0x16B10, guest::Regs<Reg::Eax>, void(uint32_t body, uint32_t out)> kAngularVelocity;

RigidBody& Body(uint32_t b) { return memory::Ref<RigidBody>(b); }
// Rounds one intermediate result through the context's FPU state. The formulas below wrap their
// steps separately, so merging or reordering terms can change the low bits of a result.
double R(const X86Context& c, double v) { return fpu::Round(c, v); }
uint32_t Field(uint32_t body, size_t offset) { return body + uint32_t(offset); }

// Refreshes what depends on orientation, in dependency order: the world inverse inertia reads the
// new rotation, and the angular velocity reads the new world inverse inertia. Callers normalise
// the orientation first.
void DeriveFromOrientation(X86Context& c, uint32_t body) {
  kQuatToMatrixTransposed(c, Field(body, offsetof(RigidBody, rotation)), Field(body, offsetof(RigidBody, orientation)));
  kWorldInverseInertia(c, body, Field(body, offsetof(RigidBody, worldInverseInertia)));
  kAngularVelocity(c, body, Field(body, offsetof(RigidBody, angularVelocity)));
}

}  // namespace

// Builds a rotation matrix from a quaternion of any nonzero length, since dividing by the squared
// length n cancels the scale. For (0, 0, 1, 1), n is 2 and k is 1, so zz and zw are 1: the top row
// becomes (0, -1, 0) and the second (1, 0, 0), a quarter turn about z. Returns the address it was
// given in out.
uint32_t QuaternionToMatrix33Transposed(X86Context& c, uint32_t out, uint32_t q) {
  // Taken as a copy, so writing the matrix cannot disturb the source values even if the two
  // overlap.
  const Quaternion v = memory::Ref<Quaternion>(q);
  const double n = R(c, R(c, R(c, R(c, double(v.w) * v.w) + R(c, double(v.z) * v.z)) + R(c, double(v.y) * v.y)) + R(c, double(v.x) * v.x));
  const double k = R(c, double(kTwo()) / n);
  const double xx = R(c, R(c, k * v.x) * v.x), yy = R(c, R(c, k * v.y) * v.y), zz = R(c, R(c, k * v.z) * v.z);
  const double xy = R(c, R(c, k * v.x) * v.y), xz = R(c, R(c, k * v.x) * v.z), yz = R(c, R(c, k * v.y) * v.z);
  const double xw = R(c, R(c, k * v.x) * v.w), yw = R(c, R(c, k * v.y) * v.w), zw = R(c, R(c, k * v.z) * v.w);
  const double one = kOne();
  Matrix33& m = memory::Ref<Matrix33>(out);
  m.m[0][0] = float(R(c, one - R(c, yy + zz))), m.m[0][1] = float(R(c, xy - zw)), m.m[0][2] = float(R(c, xz + yw));
  m.m[1][0] = float(R(c, xy + zw)), m.m[1][1] = float(R(c, one - R(c, xx + zz))), m.m[1][2] = float(R(c, yz - xw));
  m.m[2][0] = float(R(c, xz - yw)), m.m[2][1] = float(R(c, yz + xw)), m.m[2][2] = float(R(c, one - R(c, xx + yy)));
  return out;
}
GUEST_ROUTINE(0x169C9, QuaternionToMatrix33Transposed, guest::Cdecl);

// Turns the body-space diagonal into a world-space matrix as rotation × diagonal × transposed
// rotation. With a quarter turn about z, a diagonal of (1, 2, 3) becomes (2, 1, 3). The rotation
// must already match the orientation.
void RigidBodyWorldInverseInertia(X86Context& c, uint32_t body, uint32_t out) {
  guest::StackFrame frame(c);
  const uint32_t t1 = frame.Alloc(sizeof(Matrix33)), t2 = frame.Alloc(sizeof(Matrix33));
  const RigidBody& b = Body(body);
  // Multiplying by the diagonal scales column k of the rotation by inverseInertia[k], so no full
  // matrix product is needed for this half.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k)
      memory::Ref<Matrix33>(t1).m[r][k] = float(R(c, double(b.rotation.m[r][k]) * b.inverseInertia[k]));
  math::kMatrix33Transpose(c, t2, Field(body, offsetof(RigidBody, rotation)));
  math::kMatrix33Multiply(c, out, t1, t2);
}
GUEST_ROUTINE(0x16B95, RigidBodyWorldInverseInertia, guest::Regs<Reg::Esi>);

// Angular velocity is derived from angular momentum, which is the stored state. The result is only
// as current as worldInverseInertia, so refresh that first after a change of orientation.
void RigidBodyAngularVelocity(X86Context& c, uint32_t body, uint32_t out) {
  math::kTransformVectorTransposed(c, out, Field(body, offsetof(RigidBody, worldInverseInertia)),
                  Field(body, offsetof(RigidBody, angularMomentum)));
}
GUEST_ROUTINE(0x16B10, RigidBodyAngularVelocity, guest::Regs<Reg::Eax>);

// Sets up a body at rest at the origin with a random turn about z. Mass and k must be nonzero and
// at most one extent may be zero, or a division here has a zero divisor. The world inverse inertia
// stays zeroed until RigidBodyUpdateDerived or RigidBodyIntegrate fills it.
void RigidBodyInit(X86Context& c, uint32_t body, float mass, float k, float sx, float sy, float sz) {
  memory::FillGuest(body, 0, sizeof(RigidBody));
  RigidBody& b = Body(body);
  b.inverseMass = float(R(c, double(kOne()) / mass));
  const double mk = R(c, double(mass) * k);
  const double x2 = R(c, double(sx) * sx), y2 = R(c, double(sy) * sy), z2 = R(c, double(sz) * sz);
  // The inertia about an axis grows with the squares of the two extents across it, so x uses sy
  // and sz, and so on. k scales the inertia without touching the inverse mass.
  b.inverseInertia[0] = float(R(c, double(kBoxInertiaFactor()) / R(c, mk * R(c, y2 + z2))));
  b.inverseInertia[1] = float(R(c, double(kBoxInertiaFactor()) / R(c, mk * R(c, x2 + z2))));
  b.inverseInertia[2] = float(R(c, double(kBoxInertiaFactor()) / R(c, mk * R(c, x2 + y2))));
  // Advances the shared random state by one draw, wrapping at 32 bits, so the number and order of
  // bodies initialised affects later draws by other users. From state 0 the next state is
  // 1013904223, whose upper 16 bits are 15470.
  const uint32_t state = math::RandomState * 1664525u + 1013904223u;
  math::RandomState = state;
  // With x and y zero the turn is purely about z, and the draw in w picks its angle. The fixed one
  // in z keeps the length above zero for the normalisation.
  b.orientation = {0.0f, 0.0f, kOne(), float(R(c, double(state >> 16) * kNoiseRandomScale()))};
  math::kQuaternionNormalize(c, Field(body, offsetof(RigidBody, orientation)));
  // This pass starts from the first one's rounded floats, so dropping it could change the low
  // bits.
  math::kQuaternionNormalize(c, Field(body, offsetof(RigidBody, orientation)));
  kQuatToMatrixTransposed(c, Field(body, offsetof(RigidBody, rotation)), Field(body, offsetof(RigidBody, orientation)));
  kAngularVelocity(c, body, Field(body, offsetof(RigidBody, angularVelocity)));
}
GUEST_ROUTINE(0x171CF, RigidBodyInit, guest::Cdecl);

// Call this after setting orientation or angular momentum directly; position and momentum are left
// alone.
void RigidBodyUpdateDerived(X86Context& c, uint32_t body) {
  math::kQuaternionNormalize(c, Field(body, offsetof(RigidBody, orientation)));
  DeriveFromOrientation(c, body);
}
GUEST_ROUTINE(0x170DF, RigidBodyUpdateDerived, guest::Cdecl);

// Advances orientation, momentum and angular momentum by dt; position is not changed here. The
// orientation step uses the angular velocity from before the torque is applied, and the new one is
// derived at the end.
void RigidBodyIntegrate(X86Context& c, uint32_t body, Vec3f force, Vec3f torque, float dt) {
  guest::StackFrame frame(c);
  const uint32_t w = frame.Alloc(sizeof(Quaternion)), dq = frame.Alloc(sizeof(Quaternion));
  RigidBody& b = Body(body);
  // The angular velocity as a quaternion with zero w, so that its product with the orientation,
  // times half of dt, is the orientation's change. From (0, 0, 0, 1) with angular velocity (0, 0,
  // 2) and dt 0.1, h is 0.05 and the orientation becomes (0, 0, 0.1, 1) before normalising.
  memory::Ref<Quaternion>(w) = {b.angularVelocity.x, b.angularVelocity.y, b.angularVelocity.z, 0.0f};
  math::kQuaternionMultiply(c, dq, w, Field(body, offsetof(RigidBody, orientation)));
  const double h = R(c, double(dt) * kHalf());
  const Quaternion d = memory::Ref<Quaternion>(dq);
  b.orientation.x = float(R(c, b.orientation.x + R(c, d.x * h)));
  b.orientation.y = float(R(c, b.orientation.y + R(c, d.y * h)));
  b.orientation.z = float(R(c, b.orientation.z + R(c, d.z * h)));
  b.orientation.w = float(R(c, b.orientation.w + R(c, d.w * h)));
  b.momentum.x = float(R(c, b.momentum.x + R(c, double(force.x) * dt)));
  b.momentum.y = float(R(c, b.momentum.y + R(c, double(force.y) * dt)));
  b.momentum.z = float(R(c, b.momentum.z + R(c, double(force.z) * dt)));
  b.angularMomentum.x = float(R(c, b.angularMomentum.x + R(c, double(torque.x) * dt)));
  b.angularMomentum.y = float(R(c, b.angularMomentum.y + R(c, double(torque.y) * dt)));
  b.angularMomentum.z = float(R(c, b.angularMomentum.z + R(c, double(torque.z) * dt)));
  // Adding the step lengthens the quaternion slightly, so it is brought back to unit length before
  // the matrices are derived.
  math::kQuaternionNormalize(c, Field(body, offsetof(RigidBody, orientation)));
  DeriveFromOrientation(c, body);
}
GUEST_ROUTINE(0x16F7B, RigidBodyIntegrate, guest::Cdecl);

// Adds a force and its torque about the body's position to running sums; the body itself is not
// changed. The caller must start the sums at zero. A force (0, 3, 0) applied 2 along x from the
// position adds (0, 0, 6) to the torque.
void RigidBodyAddForceAtPoint(X86Context& c, uint32_t body, uint32_t point, uint32_t force, uint32_t forceSum,
                              uint32_t torqueSum) {
  // The force sum is written before the cross product reads force again, so force and forceSum
  // must be different vectors.
  Vec3f& f = memory::Ref<Vec3f>(forceSum);
  const Vec3f add = memory::Ref<Vec3f>(force);
  f = {float(R(c, double(f.x) + add.x)), float(R(c, double(f.y) + add.y)), float(R(c, double(f.z) + add.z))};
  guest::StackFrame frame(c);
  const uint32_t r = frame.Alloc(sizeof(Vec3f)), t = frame.Alloc(sizeof(Vec3f));
  const Vec3f p = memory::Ref<Vec3f>(point), o = Body(body).position;
  memory::Ref<Vec3f>(r) = {float(R(c, double(p.x) - o.x)), float(R(c, double(p.y) - o.y)), float(R(c, double(p.z) - o.z))};
  math::kVec3fCross(c, t, r, force);
  Vec3f& s = memory::Ref<Vec3f>(torqueSum);
  const Vec3f tv = memory::Ref<Vec3f>(t);
  s = {float(R(c, double(s.x) + tv.x)), float(R(c, double(s.y) + tv.y)), float(R(c, double(s.z) + tv.z))};
}
GUEST_ROUTINE(0x17115, RigidBodyAddForceAtPoint, guest::Cdecl);

// Velocity of a world-space point moving with the body: angular velocity × offset, plus momentum
// times inverse mass. With angular velocity (0, 0, 1), offset (2, 0, 0), momentum (3, 0, 0) and
// inverse mass 0.5 the result is (1.5, 2, 0).
void RigidBodyPointVelocity(X86Context& c, uint32_t body, uint32_t point, uint32_t out) {
  guest::StackFrame frame(c);
  const uint32_t r = frame.Alloc(sizeof(Vec3f));
  const RigidBody& b = Body(body);
  const Vec3f p = memory::Ref<Vec3f>(point);
  memory::Ref<Vec3f>(r) = {float(R(c, double(p.x) - b.position.x)), float(R(c, double(p.y) - b.position.y)),
                           float(R(c, double(p.z) - b.position.z))};
  // out first holds the rotational part alone and the linear part is added in place. The point has
  // been copied by now, so out may share its address.
  math::kVec3fCross(c, out, Field(body, offsetof(RigidBody, angularVelocity)), r);
  Vec3f& v = memory::Ref<Vec3f>(out);
  const double im = Body(body).inverseMass;
  const Vec3f m = Body(body).momentum;
  v = {float(R(c, v.x + R(c, m.x * im))), float(R(c, v.y + R(c, m.y * im))), float(R(c, v.z + R(c, m.z * im)))};
}
GUEST_ROUTINE(0x16C5D, RigidBodyPointVelocity, guest::Cdecl);

// Applies one impulse along the normal so that the point's normal velocity vn becomes k × vn; a k
// of -0.5 bounces back at half speed. The normal must have unit length, and worldInverseInertia
// must match the current orientation.
void RigidBodyApplyContactImpulse(X86Context& c, uint32_t body, Vec3f point, Vec3f normal, float k) {
  guest::StackFrame frame(c);
  const uint32_t p = frame.Alloc(sizeof(Vec3f)), v = frame.Alloc(sizeof(Vec3f)), n = frame.Alloc(sizeof(Vec3f));
  const uint32_t r = frame.Alloc(sizeof(Vec3f)), rn = frame.Alloc(sizeof(Vec3f)), u = frame.Alloc(sizeof(Vec3f));
  const uint32_t ur = frame.Alloc(sizeof(Vec3f)), jv = frame.Alloc(sizeof(Vec3f)), rj = frame.Alloc(sizeof(Vec3f));
  memory::Ref<Vec3f>(p) = point;
  memory::Ref<Vec3f>(n) = normal;
  kRigidBodyPointVelocity(c, body, p, v);
  const Vec3f vel = memory::Ref<Vec3f>(v);
  const double vn = R(c, R(c, R(c, double(vel.x) * normal.x) + R(c, double(vel.y) * normal.y)) + R(c, double(vel.z) * normal.z));
  // The wanted change in normal velocity. For vn -4 and k -0.5 it is 2 + 4 = 6, taking vn to 2.
  // With k below 1, a point at rest or moving along the normal gives zero or less and is left
  // alone, so the impulse never pulls.
  const double num = R(c, R(c, vn * k) - vn);
  if (num <= 0.0) return;
  RigidBody& b = Body(body);
  memory::Ref<Vec3f>(r) = {float(R(c, double(point.x) - b.position.x)), float(R(c, double(point.y) - b.position.y)),
                           float(R(c, double(point.z) - b.position.z))};
  math::kVec3fCross(c, rn, r, n);
  math::kTransformVectorTransposed(c, u, Field(body, offsetof(RigidBody, worldInverseInertia)), rn);
  math::kVec3fCross(c, ur, u, r);
  const Vec3f a = memory::Ref<Vec3f>(ur);
  const double dot = R(c, R(c, R(c, double(a.x) * normal.x) + R(c, double(a.y) * normal.y)) + R(c, double(a.z) * normal.z));
  // Normal velocity gained per unit of impulse: the linear share plus the share from the spin it
  // causes. If the offset is parallel to the normal the spin share is zero, so inverse mass 0.5
  // and a change of 6 give an impulse of 12.
  const double d = R(c, double(b.inverseMass) + dot);
  const double j = R(c, num / d);
  memory::Ref<Vec3f>(jv) = {float(R(c, j * normal.x)), float(R(c, j * normal.y)), float(R(c, j * normal.z))};
  const Vec3f J = memory::Ref<Vec3f>(jv);
  b.momentum = {float(R(c, double(b.momentum.x) + J.x)), float(R(c, double(b.momentum.y) + J.y)),
                float(R(c, double(b.momentum.z) + J.z))};
  math::kVec3fCross(c, rj, r, jv);
  const Vec3f L = memory::Ref<Vec3f>(rj);
  b.angularMomentum = {float(R(c, double(b.angularMomentum.x) + L.x)), float(R(c, double(b.angularMomentum.y) + L.y)),
                       float(R(c, double(b.angularMomentum.z) + L.z))};
  // Refreshed at once so that a further contact handled before the next integration sees the new
  // spin. Linear velocity needs no such step, as it is computed from momentum when asked for.
  kAngularVelocity(c, body, Field(body, offsetof(RigidBody, angularVelocity)));
}
GUEST_ROUTINE(0x16D03, RigidBodyApplyContactImpulse, guest::Cdecl);

}  // namespace physics
