/*
 * Computes signed area and winding, reverses outlines, tests whether points lie inside, and issues
 * a part's draw call. Outlines come in two forms, 1-based arrays of doubles and linked lists of
 * nodes, and both feed the same shoelace term. The winding tests only read the sign of the area,
 * and the contour test runs the point test on node after node. Arrays and nodes live in guest
 * memory and are reached by address.
 */
#include "title/frontend/polygon.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_records.h"
#include "title/libs/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;

SwfPolygonPoint PointAt(uint32_t points, int32_t i) {
  return memory::Load<SwfPolygonPoint>(points + uint32_t(i) * sizeof(SwfPolygonPoint));
}

// One term of the shoelace sum: x1 y2 - x2 y1.
double Cross(X86Context& c, double x1, double y1, double x2, double y2) {
  // The products and the difference are rounded one by one, so regrouping the expression can
  // change the last bits of an area.
  return fpu::Round(c, fpu::Round(c, x1 * y2) - fpu::Round(c, x2 * y1));
}

}  // namespace

// Gives twice the signed area. For (0,0), (4,0), (0,3) the terms are 0, 12 and 0, so the sum is 12
// for a triangle of area 6.
double PolygonArea2(X86Context& c, int32_t n, uint32_t points) {
  if (n < 3) return 0.0;
  double sum = 0.0;
  for (int32_t k = 1; k <= n; ++k) {
    const SwfPolygonPoint p = PointAt(points, k), q = PointAt(points, k == n ? 1 : k + 1);
    sum = fpu::Round(c, sum + Cross(c, p.x, p.y, q.x, q.y));
  }
  return sum;
}
GUEST_ROUTINE(kPolygonArea2At, PolygonArea2, guest::Cdecl);

double ContourArea2(X86Context& c, uint32_t first) {
  // Lists of zero, one or two nodes enclose nothing; the tests run in this order so that no zero
  // link is followed.
  if (first == 0 || memory::Ref<SwfPoint>(first).next == 0 ||
      memory::Ref<SwfPoint>(memory::Ref<SwfPoint>(first).next).next == 0)
    return 0.0;
  double sum = 0.0;
  for (uint32_t at = first; at != 0; at = memory::Ref<SwfPoint>(at).next) {
    const uint32_t to = memory::Ref<SwfPoint>(at).next != 0 ? memory::Ref<SwfPoint>(at).next : first;
    const SwfPoint& p = memory::Ref<SwfPoint>(at);
    const SwfPoint& q = memory::Ref<SwfPoint>(to);
    sum = fpu::Round(c, sum + Cross(c, p.x, p.y, q.x, q.y));
  }
  return sum;
}
GUEST_ROUTINE(kContourArea2At, ContourArea2, guest::Cdecl);

// A zero area counts as counter-clockwise, so collinear or too short outlines give true.
bool IsPolygonCounterClockwise(X86Context& c, int32_t n, uint32_t points) { return PolygonArea2(c, n, points) >= 0.0; }
GUEST_ROUTINE(kIsPolygonCounterClockwiseAt, IsPolygonCounterClockwise, guest::Cdecl);

bool IsContourCounterClockwise(X86Context& c, uint32_t first) { return ContourArea2(c, first) >= 0.0; }
GUEST_ROUTINE(kIsContourCounterClockwiseAt, IsContourCounterClockwise, guest::Cdecl);

// Swaps points and their indexes in step so that each index stays with its point. With n = 5 it
// swaps 1 with 5 and 2 with 4, and 3 stays.
void ReversePolygon(int32_t n, uint32_t points, uint32_t indexes) {
  if (n <= 2) return;
  for (int32_t i = 1, j = n; i < j; ++i, --j) {
    const uint32_t pi = points + uint32_t(i) * sizeof(SwfPolygonPoint), pj = points + uint32_t(j) * sizeof(SwfPolygonPoint);
    const SwfPolygonPoint t = memory::Load<SwfPolygonPoint>(pi);
    memory::Store<SwfPolygonPoint>(pi, memory::Load<SwfPolygonPoint>(pj));
    memory::Store<SwfPolygonPoint>(pj, t);
    const uint32_t ii = indexes + 4 * uint32_t(i), ij = indexes + 4 * uint32_t(j);
    const uint32_t u = memory::Load32(ii);
    memory::Store32(ii, memory::Load32(ij));
    memory::Store32(ij, u);
  }
}
GUEST_ROUTINE(kReversePolygonAt, ReversePolygon, guest::Cdecl);

int32_t PointOutsidePolygon(X86Context& c, uint32_t points, int32_t n, float x, float y) {
  const double px = x, py = y;
  int32_t count = 0;
  SwfPolygonPoint p1 = PointAt(points, 1);
  for (int32_t i = 2; i <= n + 1; ++i) {
    // The last edge returns to the first point.
    const SwfPolygonPoint p2 = PointAt(points, i - 1 == n ? 1 : i);
    // An edge includes its upper end but not its lower one, so a vertex shared by two rising edges
    // is counted once.
    if (py > std::min(p1.y, p2.y) && py <= std::max(p1.y, p2.y) && px <= std::max(p1.x, p2.x) && p1.y != p2.y) {
      if (p1.x == p2.x) {
        ++count;
      } else {
        const double dy = fpu::Round(c, py - p1.y);
        const double dx = fpu::Round(c, p2.x - p1.x);
        const double ey = fpu::Round(c, p2.y - p1.y);
        // For the edge (4,0) to (0,4) at y = 1 this gives 1 * -4 / 4 + 4 = 3, so x = 2.9 counts a
        // crossing and x = 3.1 does not.
        const double cross = fpu::Round(c, fpu::Round(c, fpu::Round(c, dy * dx) / ey) + p1.x);
        if (px <= cross) ++count;
      }
    }
    p1 = p2;
  }
  return (count & 1) == 0 ? 1 : 0;
}
GUEST_ROUTINE(kPointOutsidePolygonAt, PointOutsidePolygon, guest::Cdecl);

// Tests nodes only, not the edges between them; an empty contour gives 1.
int32_t ContourInsidePolygon(X86Context& c, uint32_t points, int32_t n, uint32_t first) {
  for (uint32_t at = first; at != 0; at = memory::Ref<SwfPoint>(at).next) {
    const SwfPoint& p = memory::Ref<SwfPoint>(at);
    if (PointOutsidePolygon(c, points, n, p.x, p.y) == 1) return 0;
  }
  return 1;
}
GUEST_ROUTINE(kContourInsidePolygonAt, ContourInsidePolygon, guest::Cdecl);

// Relinks the nodes in place. The old first node becomes the tail, so callers must go on with the
// returned head.
uint32_t ReverseContour(uint32_t first) {
  uint32_t reversed = 0;
  for (uint32_t at = first; at != 0;) {
    const uint32_t next = memory::Ref<SwfPoint>(at).next;
    memory::Ref<SwfPoint>(at).next = reversed;
    reversed = at;
    at = next;
  }
  return reversed;
}
GUEST_ROUTINE(kReverseContourAt, ReverseContour, guest::Cdecl);

void DrawPartTriangles(X86Context& c, uint32_t part) {
  const SwfTriangleList list = memory::Ref<SwfTriangleList>(part);
  // vertexData decides whether there is anything to draw, although the draw itself reads
  // vertexBuffer.
  if (list.vertexData == 0) return;
  kSetStreamSourceCached(c, list.vertexBuffer, kSwfVertexStride);
  d3d8::kDrawVertices(c, kSwfTriangleListPrimitive, uint32_t(list.firstVertex), uint32_t(list.vertexCount));
}
GUEST_ROUTINE(kDrawPartTrianglesAt, DrawPartTriangles, guest::Cdecl);

}  // namespace frontend
