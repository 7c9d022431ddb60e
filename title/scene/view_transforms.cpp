// View transforms, frustum planes and box culling.

#include "title/scene/view_transforms.h"

#include "host/runtime/fpu.h"
#include "title/libs/entries.h"
#include "title/math/constants.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"

namespace scene {
namespace {

using guest::Cdecl;

// Factor applied to both angles before the tangent is taken. The constants in this block are read
// from the guest image when used, so each use calls the constant.
constexpr guest::ImageConstant<float, 0x1BBD60> kHalfAngleFactor;
constexpr guest::ImageConstant<float, 0x1B4FEC> kNearDistance;
constexpr guest::ImageConstant<float, 0x1B8C98> kLargestViewDistance;
constexpr guest::ImageConstant<float, 0x1B4E78> kViewProjectionA;
constexpr guest::ImageConstant<float, 0x1B4E7C> kViewProjectionB;
constexpr guest::ImageConstant<float, 0x1B4B34> kViewProjectionC;
constexpr guest::ImageConstant<float, 0x1B4E80> kViewProjectionD;
constexpr guest::ImageConstant<float, 0x1B4A0C> kScaledViewFactor;
constexpr guest::ImageConstant<float, 0x1B4A94> kFocusDistance;
constexpr guest::ImageConstant<float, 0x1B3D48> kSecondFrustumInside;

// These indices must match the row order in SetFrustumShape, where row 4 is (0, 0, -1) and row 5
// is (0, 0, 1).
constexpr int32_t kFarPlane = 4;
constexpr int32_t kNearPlane = 5;

// The C runtime's tangent, at its x87 entry.
double Tangent(X86Context& c, double v) {
  // The argument goes in and the result comes back on the guest's x87 stack, not through the Cdecl
  // argument area.
  c.FpuPush(v);
  dispatch::CallIndirect(c, libs::kTanX87Address);
  return c.FpuPop();
}

void StoreNormals(uint32_t normals, const float (&values)[kFrustumPlaneCount][3]) {
  for (int32_t i = 0; i < kFrustumPlaneCount; ++i)
    memory::Ref<math::Vec3f>(normals + 12 * uint32_t(i)) = {values[i][0], values[i][1], values[i][2]};
}

// Adds x and y first and z last, rounding after each step. Regrouping the sum or dropping a Round
// can change the last bits and flip a corner test that lies right on a plane.
double Dot(X86Context& c, double ax, double ay, double az, double bx, double by, double bz) {
  return fpu::Round(c, fpu::Round(c, fpu::Round(c, ax * bx) + fpu::Round(c, ay * by)) + fpu::Round(c, az * bz));
}

// The view-space normals turned into world-space planes through the eye, then the far and
// near planes moved out along theirs.
void BuildPlanes(X86Context& c, const float* m, const math::Vec3f& eye, uint32_t normals, uint32_t planes) {
  for (int32_t i = 0; i < kFrustumPlaneCount; ++i) {
    const math::Vec3f n = memory::Ref<math::Vec3f>(normals + 12 * uint32_t(i));
    FrustumPlane p;
    // Points are row vectors times m, so a view-space plane n becomes M n in world space and no
    // inverse is needed. Each component is one row of m dotted with n.
    p.normal.x = float(Dot(c, m[0], m[1], m[2], n.x, n.y, n.z));
    p.normal.y = float(Dot(c, m[3], m[4], m[5], n.x, n.y, n.z));
    p.normal.z = float(Dot(c, m[6], m[7], m[8], n.x, n.y, n.z));
    // Uses the normal already narrowed to float, so the stored d matches the stored normal and the
    // plane passes through the eye.
    p.d = float(-Dot(c, p.normal.x, p.normal.y, p.normal.z, eye.x, eye.y, eye.z));
    memory::Ref<FrustumPlane>(planes + 16 * uint32_t(i)) = p;
  }
}

// Expects planes fresh from BuildPlanes, because both offsets are added in place and a second call
// would move the planes again.
void MovePlanesAndSelect(X86Context& c, uint32_t planes, uint32_t select) {
  FrustumPlane& far = memory::Ref<FrustumPlane>(planes + 16 * kFarPlane);
  // The far normal points back at the eye, so raising d lets in points up to ViewDistance ahead.
  // With the eye at x = 7, normal (-1, 0, 0) and distance 100, d goes from 7 to 107.
  far.d = float(fpu::Round(c, double(far.d) + ViewDistance));
  FrustumPlane& near = memory::Ref<FrustumPlane>(planes + 16 * kNearPlane);
  near.d = float(fpu::Round(c, double(near.d) - kNearDistance()));
  for (int32_t i = 0; i < kFrustumPlaneCount; ++i) {
    const math::Vec3f& w = memory::Ref<FrustumPlane>(planes + 16 * uint32_t(i)).normal;
    // One byte per axis, 1 when the normal points toward larger values. A zero component stores 0,
    // and then either end of a finite box gives the same product.
    memory::Store8(select + 3 * uint32_t(i), w.x > 0.0f);
    memory::Store8(select + 3 * uint32_t(i) + 1, w.y > 0.0f);
    memory::Store8(select + 3 * uint32_t(i) + 2, w.z > 0.0f);
  }
}

// Signed plane value of the box corner furthest along the normal (far true) or furthest against it
// (far false). The box is six floats: minX, maxX, minY, maxY, minZ, maxZ. For normal (1, 0, 0) the
// far corner takes maxX and the near one minX.
double Corner(X86Context& c, uint32_t box, const FrustumPlane& p, uint32_t select, bool far) {
  const float* b = &memory::Ref<float>(box);
  double v[3];
  for (uint32_t a = 0; a < 3; ++a) {
    const bool pickMax = (memory::Load8(select + a) != 0) == far;
    v[a] = b[2 * a + (pickMax ? 1 : 0)];
  }
  return fpu::Round(c, Dot(c, p.normal.x, p.normal.y, p.normal.z, v[0], v[1], v[2]) + p.d);
}

}  // namespace

// The two angles are treated differently: fov gets 1 added and both side factors, while fov2 is
// used as given and its tangent serves unscaled as the vertical slope.
void SetFrustumShape(X86Context& c, float fov, float horizontal, float fov2, float vertical) {
  const double one = math::kOne(), minus = math::kMinusOne();
  const double t = Tangent(c, fpu::Round(c, double(kHalfAngleFactor()) * fpu::Round(c, double(fov) + one)));
  const float th = float(fpu::Round(c, t * horizontal)), tv = float(fpu::Round(c, t * vertical));
  // Row 0 means x + th * z >= 0 and row 1 means -x + th * z >= 0, which together keep |x| <= th *
  // z in view space.
  const float first[kFrustumPlaneCount][3] = {{float(one), 0, th},   {float(minus), 0, th}, {0, float(one), tv},
                                              {0, float(minus), tv}, {0, 0, float(minus)},  {0, 0, float(one)}};
  StoreNormals(kFrustumNormals, first);
  const double t2 = Tangent(c, fpu::Round(c, double(kHalfAngleFactor()) * fov2));
  const float t2h = float(fpu::Round(c, t2 * horizontal));
  const float second[kFrustumPlaneCount][3] = {{float(one), 0, t2h},         {float(minus), 0, t2h},
                                               {0, float(one), float(t2)},   {0, float(minus), float(t2)},
                                               {0, 0, float(minus)},         {0, 0, float(one)}};
  StoreNormals(kSecondFrustumNormals, second);
  // Unit length makes a plane value a true distance, which the threshold in
  // MarkBoxInsideSecondFrustum relies on.
  for (int32_t i = 0; i < kFrustumPlaneCount; ++i) math::kVec3Normalize(c, kFrustumNormals + 12 * uint32_t(i));
  for (int32_t i = 0; i < kFrustumPlaneCount; ++i) math::kVec3Normalize(c, kSecondFrustumNormals + 12 * uint32_t(i));
}
GUEST_ROUTINE(0x762CD, SetFrustumShape, Cdecl);

// The split mode replaces the view frustum's side planes only while they are built.
void UpdateFrustumPlanes(X86Context& c, uint32_t view) {
  float m[12];
  memory::CopyFromGuest(m, view, sizeof m);
  // Recovers the eye from the translation row by multiplying with the transposed 3x3 part. This
  // holds only while that part is a pure rotation, so a scaled matrix must not be passed in.
  const math::Vec3f eye = {float(-Dot(c, m[0], m[1], m[2], m[9], m[10], m[11])),
                           float(-Dot(c, m[3], m[4], m[5], m[9], m[10], m[11])),
                           float(-Dot(c, m[6], m[7], m[8], m[9], m[10], m[11]))};
  math::Vec3f& n0 = memory::Ref<math::Vec3f>(kFrustumNormals);
  math::Vec3f& n1 = memory::Ref<math::Vec3f>(kFrustumNormals + 12);
  // Copies, not references: n0 and n1 alias the stored table, which later updates read again
  // without SetFrustumShape being called.
  const math::Vec3f saved0 = n0, saved1 = n1;
  const uint8_t split = ViewSplitMode;
  if (split == 1 || split == 3) n0 = {1.0f, 0.0f, 0.0f};
  if (split == 2 || split == 3) n1 = {-1.0f, 0.0f, 0.0f};
  BuildPlanes(c, m, eye, kFrustumNormals, kFrustumPlanes);
  n0 = saved0;
  n1 = saved1;
  MovePlanesAndSelect(c, kFrustumPlanes, kFrustumCornerSelect);
  BuildPlanes(c, m, eye, kSecondFrustumNormals, kSecondFrustumPlanes);
  MovePlanesAndSelect(c, kSecondFrustumPlanes, kSecondFrustumCornerSelect);
}
GUEST_ROUTINE(0x764BB, UpdateFrustumPlanes, Cdecl);

// A NaN corner value never rejects a box and never marks a plane.
uint32_t CullBoxAgainstFrustum(X86Context& c, uint32_t box, uint32_t mask) {
  for (int32_t i = 0; i < kFrustumPlaneCount; ++i) {
    // A box nested inside one already contained by this plane is contained too, so the caller can
    // pass the returned mask down and skip the test.
    if (mask & (1u << i)) continue;
    const FrustumPlane p = memory::Ref<FrustumPlane>(kFrustumPlanes + 16 * uint32_t(i));
    const uint32_t select = kFrustumCornerSelect + 3 * uint32_t(i);
    // If even the furthest corner is behind one plane, the whole box is outside. A box spanning x
    // from -1 to 0 against x >= 0 gives exactly 0 and is kept.
    if (Corner(c, box, p, select, true) < 0.0) return 0;
    if (Corner(c, box, p, select, false) >= 0.0) mask |= 1u << i;
  }
  return mask;
}
GUEST_ROUTINE(0x7685D, CullBoxAgainstFrustum, Cdecl);

// Unlike CullBoxAgainstFrustum this never rejects: a box outside a plane just leaves its bit
// clear, so a result of 0 does not mean invisible.
uint32_t MarkBoxInsideSecondFrustum(X86Context& c, uint32_t box, uint32_t mask) {
  for (int32_t i = 0; i < kFrustumPlaneCount; ++i) {
    if (mask & (1u << i)) continue;
    const FrustumPlane p = memory::Ref<FrustumPlane>(kSecondFrustumPlanes + 16 * uint32_t(i));
    if (Corner(c, box, p, kSecondFrustumCornerSelect + 3 * uint32_t(i), false) >= kSecondFrustumInside())
      mask |= 1u << i;
  }
  return mask;
}
GUEST_ROUTINE(0x7692E, MarkBoxInsideSecondFrustum, Cdecl);

// Caps only the upper end, so a negative distance is stored unchanged. The planes pick up the new
// value at the next UpdateFrustumPlanes.
void SetViewDistanceLimit(float distance) {
  const float largest = kLargestViewDistance();
  ViewDistance = distance > largest ? largest : distance;
}
GUEST_ROUTINE(0x762AE, SetViewDistanceLimit, Cdecl);

void BuildViewMatrices(X86Context& c, uint32_t position, uint32_t orientation) {
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(48), p = frame.Alloc(64);
  libs::kMemset(c, v, 0, 48);
  libs::kMemset(c, p, 0, 64);
  const math::Vec3f eye = memory::Ref<math::Vec3f>(position);
  memory::Ref<math::Vec3f>(kViewPosition) = eye;
  // Works on a scratch copy, so the translation and the later scaling leave the caller's
  // orientation untouched.
  memory::MoveInGuest(v, orientation, 48);
  math::kMatrix43TranslateLocal(c, v, -eye.x, -eye.y, -eye.z);
  memory::MoveInGuest(kViewMatrix, v, 48);
  const float a = float(fpu::Round(c, double(core::kGetDisplayWidth(c)) * math::kHalf()));
  const float b = float(fpu::Round(c, double(core::kGetDisplayWidth(c)) * math::kHalf()));
  platform::kBuildProjectionMatrix(c, p, a, b, kViewProjectionA(), kViewProjectionB(), kViewProjectionC(), kViewProjectionD());
  math::kMultiply43By44(c, kViewProjMatrix, v, p);
  math::kMultiply43By44(c, kViewProjMatrixCopy, v, p);
  // Scales the axes but not the translation row. It must follow the copy to kViewMatrix and the
  // two unscaled products, since v is changed in place.
  math::kMatrix33Scale(c, v, kScaledViewFactor());
  math::kMultiply43By44(c, kScaledViewProjMatrix, v, p);
  // Takes the stored unscaled matrix rather than v, whose scaled axes would give a wrong eye and
  // normals that are not unit length.
  UpdateFrustumPlanes(c, kViewMatrix);
}
GUEST_ROUTINE(0x77EE3, BuildViewMatrices, Cdecl);

// Reads the position that BuildViewMatrices stores, so it belongs after that call. With eye (1, 2,
// 3), direction (0.6, 0, 0.8) and distance 10 the result is (7, 2, 11).
void UpdateViewFocusPoint(X86Context& c) {
  const math::Vec3f eye = memory::Ref<math::Vec3f>(kViewPosition);
  const double s = kFocusDistance();
  const math::Vec3f forward = effects::ViewDirection();
  memory::Ref<math::Vec3f>(kViewFocusPoint) = {float(fpu::Round(c, eye.x + fpu::Round(c, s * forward.x))),
                                               float(fpu::Round(c, eye.y + fpu::Round(c, s * forward.y))),
                                               float(fpu::Round(c, eye.z + fpu::Round(c, s * forward.z)))};
}
GUEST_ROUTINE(0x7801B, UpdateViewFocusPoint, Cdecl);

uint32_t PointInQueryCircle(X86Context& c, float x, float y) {
  const float cx = memory::LoadF32(kQueryCircleCenter), cy = memory::LoadF32(kQueryCircleCenter + 4);
  const double dx = fpu::Round(c, double(x) - cx), dy = fpu::Round(c, double(y) - cy);
  const double d = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
  // Compares squares to avoid a root, and strictly: offset (3, 4) against a squared radius of 25
  // is outside. A zero radius accepts nothing, and a NaN coordinate gives 0.
  return d < QueryCircleRadiusSq ? 1 : 0;
}
GUEST_ROUTINE(0x7626F, PointInQueryCircle, Cdecl);

}  // namespace scene
