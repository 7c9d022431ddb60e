#pragma once
// Flat (x, y) overlap and hit tests between circles, oriented rectangles and moving
// points, and one ray-against-plane routine. Boolean answers come in al.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace math {

struct Circle2D {
  float x, y, radius;
};
static_assert(sizeof(Circle2D) == 12);

// The moving point covers start + t (dx, dy) for t in 0..1.
struct Segment2D {
  float x, y, dx, dy;
};
static_assert(sizeof(Segment2D) == 16);

// Centre, half sizes along the two axes, the axes, and a bounding radius for quick
// rejection. Axis 0 = (-sin a, cos a) and axis 1 = (cos a, sin a) for the heading a.
struct OrientedRect {
  float x, y;
  float e0, e1;
  float axis0x, axis0y;
  float axis1x, axis1y;
  float radius;
};
static_assert(sizeof(OrientedRect) == 36 && offsetof(OrientedRect, axis0x) == 16 &&
              offsetof(OrientedRect, radius) == 32);

// A rectangle in a shape's own frame: minimum x, y, maximum x, y.
struct LocalRect {
  float minX, minY, maxX, maxY;
};
static_assert(sizeof(LocalRect) == 16);

GUEST_IMAGE_VALUE(float, kContactEps, 0x1B47F8);
GUEST_IMAGE_VALUE(float, kContactMargin, 0x1B7B3C);
GUEST_IMAGE_VALUE(float, kFarFaceDistance, 0x1B7B58);
GUEST_IMAGE_VALUE(float, kNoSideHit, 0x1B7B5C);
GUEST_IMAGE_VALUE(float, kMinSideParameter, 0x1B4F18);
GUEST_IMAGE_VALUE(float, kRayPlaneFallback, 0x1B7B48);

uint32_t PointInRectWithMargin(uint32_t point, uint32_t rect);
bool CircleRectTest(uint32_t circle, uint32_t rect, float extra);
bool CircleRectPushOut(X86Context& c, uint32_t circle, uint32_t rect, uint32_t out);
bool DistanceTest2D(uint32_t a, uint32_t b, uint32_t out);
bool RectRectTest(uint32_t a, uint32_t b, uint32_t out);
bool SegmentCircleTest(const X86Context& c, uint32_t seg, uint32_t circle, uint32_t outT);
bool SegmentRectTest(uint32_t seg, uint32_t rect, uint32_t outT, uint32_t outNormal, uint32_t outPoint);
double RayPlaneIntersect(X86Context& c, uint32_t p, uint32_t d, uint32_t q, uint32_t n);

}  // namespace math
