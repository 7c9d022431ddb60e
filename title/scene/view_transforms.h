#pragma once
// View transforms, frustum planes and box culling: the camera's matrices in the view state,
// two sets of six world-space clipping planes rebuilt with them, the box tests that hand a
// plane mask down a hierarchy, the view-distance limit and the query-circle filter.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/core/model_drawing.h"
#include "title/core/object_system.h"
#include "title/effects/view_matrices.h"
#include "title/math/vector.h"

namespace scene {

using effects::kViewMatrix;
using effects::kViewProjMatrix;
using effects::kViewProjMatrixCopy;
inline constexpr uint32_t kViewPosition = core::kCameraPosition;
inline constexpr uint32_t kViewFocusPoint = core::kViewPoint;
// (ViewMatrix with its axes scaled) times the projection, for the level drawing.
GUEST_DATA(kScaledViewProjMatrix, 0x446728, 64);
GUEST_DATA(kQueryCircleCenter, 0x4466A4, 8);

// Planes 0 and 1 along +x and -x, 2 and 3 along +y and -y, 4 far, 5 near; a point p is inside
// plane i when n . p + d >= 0.
struct FrustumPlane {
  math::Vec3f normal;
  float d;
};
inline constexpr int32_t kFrustumPlaneCount = 6;
GUEST_DATA(kFrustumNormals, 0x448E50, kFrustumPlaneCount * 12);
GUEST_DATA(kFrustumPlanes, 0x448DF0, kFrustumPlaneCount * 16);
GUEST_DATA(kFrustumCornerSelect, 0x444600, kFrustumPlaneCount * 3);
GUEST_DATA(kSecondFrustumNormals, 0x448EF8, kFrustumPlaneCount * 12);
GUEST_DATA(kSecondFrustumPlanes, 0x448E98, kFrustumPlaneCount * 16);
GUEST_DATA(kSecondFrustumCornerSelect, 0x4445EC, kFrustumPlaneCount * 3);
GUEST_GLOBAL(float, ViewDistance, 0x4445E8);
// 0 normal; 1 or 3: plane 0 becomes x >= 0 of view space; 2 or 3: plane 1 becomes x <= 0.
GUEST_GLOBAL(uint8_t, ViewSplitMode, 0x44665C);
GUEST_GLOBAL(float, QueryCircleRadiusSq, 0x444624);

// Bit i: plane i is known to contain the box; a walk starts with kMaskWalkStart so that a
// visible box never gives 0.
inline constexpr uint32_t kMaskWalkStart = 0x8000;
inline constexpr uint32_t kMaskAllPlanes = 0x3F;

void SetFrustumShape(X86Context& c, float fov, float horizontal, float fov2, float vertical);
void UpdateFrustumPlanes(X86Context& c, uint32_t view);
uint32_t CullBoxAgainstFrustum(X86Context& c, uint32_t box, uint32_t mask);
uint32_t MarkBoxInsideSecondFrustum(X86Context& c, uint32_t box, uint32_t mask);
void SetViewDistanceLimit(float distance);
void BuildViewMatrices(X86Context& c, uint32_t position, uint32_t orientation);
void UpdateViewFocusPoint(X86Context& c);
uint32_t PointInQueryCircle(X86Context& c, float x, float y);

}  // namespace scene
