#pragma once
// Small geometric routines the shape characters use while they turn paths into filled
// triangles: signed area and orientation, reversal, the crossing-number inside test, and the
// draw of one part's triangles. Polygon arrays are points of two doubles used from element 1;
// contour lists are SwfPoint nodes.

#include <cstdint>

#include "host/runtime/bind.h"

namespace frontend {

// Vertices of the shapes' vertex buffers: x, y, colour and two spare floats.
inline constexpr uint32_t kSwfVertexStride = 20;
inline constexpr uint32_t kSwfTriangleListPrimitive = 5;

double PolygonArea2(X86Context& c, int32_t n, uint32_t points);
double ContourArea2(X86Context& c, uint32_t first);
bool IsPolygonCounterClockwise(X86Context& c, int32_t n, uint32_t points);
bool IsContourCounterClockwise(X86Context& c, uint32_t first);
void ReversePolygon(int32_t n, uint32_t points, uint32_t indexes);
int32_t PointOutsidePolygon(X86Context& c, uint32_t points, int32_t n, float x, float y);
int32_t ContourInsidePolygon(X86Context& c, uint32_t points, int32_t n, uint32_t first);
uint32_t ReverseContour(uint32_t first);
void DrawPartTriangles(X86Context& c, uint32_t part);

}  // namespace frontend
