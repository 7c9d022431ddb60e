#pragma once
// The front end's polygon triangulator: Seidel's randomized trapezoidation of the plane by the
// polygon's edges, a walk of the trapezoids that splits the polygon into monotone pieces, and
// the triangulation of each piece. Everything lives in fixed tables of the runtime's data,
// cleared at the start of each call; nothing is allocated.
//
// Points are two doubles, used from element 1 of the caller's array. The outer contour runs
// counter-clockwise (positive signed area, x right and y up) and holes clockwise. Triangles
// come out as three 32-bit vertex numbers (1..n) each; a simple polygon of n vertices with h
// holes gives n + 2h - 2 of them.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_records.h"

namespace frontend {

inline constexpr uint32_t kSeidelSegments = 256;     // records 1..255 used
inline constexpr uint32_t kSeidelNodes = 2048;       // query nodes 1..2047
inline constexpr uint32_t kSeidelTrapezoids = 1024;  // trapezoids 1..1023
inline constexpr uint32_t kSeidelChains = 1024;      // monotone chain positions
inline constexpr uint32_t kSeidelMonotones = 256;    // monotone polygons

inline constexpr int32_t kSeidelSegmentNode = 1;  // left/right of a segment
inline constexpr int32_t kSeidelPointNode = 2;    // below/above a point
inline constexpr int32_t kSeidelSinkNode = 3;     // a trapezoid

inline constexpr int32_t kSeidelValid = 1;
inline constexpr int32_t kSeidelMerged = 2;
inline constexpr int32_t kSeidelLeft = 1;
inline constexpr int32_t kSeidelRight = 2;
inline constexpr int32_t kSeidelFromAbove = 1;
inline constexpr int32_t kSeidelFromBelow = 2;
inline constexpr int32_t kSeidelLeftSingle = 1;   // the left side of a monotone piece is one edge
inline constexpr int32_t kSeidelRightSingle = 2;  // the right side is

struct SeidelSegment {
  SwfPolygonPoint start;
  SwfPolygonPoint end;  // the next vertex of the contour
  int32_t isInserted;
  int32_t rootStart, rootEnd;  // query nodes the two ends are located from
  int32_t next, prev;          // neighbours on the same contour (cyclic)
  int32_t pad;
};
static_assert(sizeof(SeidelSegment) == 56);

struct SeidelNode {
  int32_t type;
  int32_t segment;
  SwfPolygonPoint point;
  int32_t trapezoid;
  int32_t parent;
  int32_t left;   // below the point, or left of the segment
  int32_t right;  // above the point, or right of the segment
};
static_assert(sizeof(SeidelNode) == 40);

struct SeidelTrapezoid {
  int32_t lseg, rseg;  // bounding segments, -1 = unbounded
  SwfPolygonPoint hi, lo;
  int32_t u0, u1;  // neighbours above, 0 or -1 = none
  int32_t d0, d1;  // neighbours below
  int32_t sink;
  int32_t usave, uside;  // a third upper neighbour kept while a segment is threaded through
  int32_t state;
};
static_assert(sizeof(SeidelTrapezoid) == 72);

struct SeidelVertexChain {
  SwfPolygonPoint point;
  int32_t next[4];      // the vertex after this one on each chain through it
  int32_t position[4];  // this vertex's place in the monotone chain table on that chain
  int32_t chainsUsed;
  int32_t pad;
};
static_assert(sizeof(SeidelVertexChain) == 56);

struct SeidelChainLink {
  int32_t vertex;
  int32_t next;
  int32_t prev;
  int32_t marked;
};
static_assert(sizeof(SeidelChainLink) == 16);

// The tables are larger than a section's share of the subsystem's block and than its overflow
// range: they take the block's free span from 0x90000, in this order.
GUEST_UNLOCATED_DATA(SeidelSegmentTable, 30, 0x90000, kSeidelSegments * sizeof(SeidelSegment));
GUEST_UNLOCATED_DATA(SeidelNodeTable, 30, 0x94000, kSeidelNodes * sizeof(SeidelNode));
GUEST_UNLOCATED_DATA(SeidelTrapezoidTable, 30, 0xA8000, kSeidelTrapezoids * sizeof(SeidelTrapezoid));
GUEST_UNLOCATED_DATA(SeidelVisitedTable, 30, 0xBA000, kSeidelTrapezoids * 4);
GUEST_UNLOCATED_DATA(SeidelVertexTable, 30, 0xBB000, kSeidelSegments * sizeof(SeidelVertexChain));
GUEST_UNLOCATED_DATA(SeidelChainTable, 30, 0xBF000, kSeidelChains * sizeof(SeidelChainLink));

// Constants of the triangulator; they stand in for the image's values.
GUEST_STAND_IN_VALUE(double, kSeidelEpsilon, 30, 0x22000, 1.0e-7);
GUEST_STAND_IN_VALUE(double, kSeidelLeftOfEpsilon, 30, 0x22008, 1.0e-7);   // in SeidelIsLeftOf
GUEST_STAND_IN_VALUE(double, kSeidelFarAway, 30, 0x22010, 1073741824.0);    // the very large point
// The triangulator's routines stand at entries not known here, four and more calls below the
// shapes' geometry, which a movie's characters reach through their virtual operations.
inline constexpr const char* kSeidelUnreached =
    "its entry is not known here: it is four and more calls below the shapes' geometry, which a movie's "
    "characters reach only through their virtual operations, beyond the calls a locator follows";
GUEST_UNREACHED(kSeidelEpsilon, 0, "the triangulator's point compares and its segment insertion (SeidelAddSegment)", kSeidelUnreached);
GUEST_UNREACHED(kSeidelLeftOfEpsilon, 0, "SeidelIsLeftOf", kSeidelUnreached);
GUEST_UNREACHED(kSeidelFarAway, 0, "the triangulator's query structure's start (SeidelInitQueryStructure)", kSeidelUnreached);
GUEST_UNLOCATED_GLOBAL(int32_t, SeidelNextNode, 30, 0x22018, 1);
GUEST_UNLOCATED_GLOBAL(int32_t, SeidelNextTrapezoid, 30, 0x2201C, 1);
GUEST_UNLOCATED_GLOBAL(int32_t, SeidelChooseIndex, 30, 0x22020, 1);
// Set when a table runs out while segments are inserted: the polygon gets no triangles.
GUEST_UNLOCATED_GLOBAL(uint8_t, SeidelOutOfTable, 30, 0x22024, 0);
GUEST_UNLOCATED_DATA(SeidelRandomOrderTable, 30, 0x22400, kSeidelSegments * 4);

// These stand in for the game's data.
GUEST_STAND_IN_VALUE(double, kSeidelLowestAngle, 30, 0x24000, -4.0);
GUEST_UNREACHED(kSeidelLowestAngle, 0, "the triangulator's choice of a chain by its angles (the monotone chains' positions)", kSeidelUnreached);
GUEST_STAND_IN_VALUE(double, kSeidelAngleFactor, 30, 0x24008, -1.0);
GUEST_STAND_IN_VALUE(double, kSeidelAngleOffset, 30, 0x24010, 2.0);
GUEST_UNLOCATED_GLOBAL(int32_t, SeidelLastChain, 30, 0x24018, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, SeidelMonotoneCount, 30, 0x2401C, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, SeidelTriangleCount, 30, 0x24020, 0);
GUEST_UNLOCATED_DATA(SeidelMonotoneTable, 30, 0x24400, kSeidelMonotones * 4);

inline SeidelSegment& SeidelSeg(int32_t i) {
  return memory::Ref<SeidelSegment>(SeidelSegmentTable + uint32_t(i) * sizeof(SeidelSegment));
}
inline SeidelNode& SeidelQuery(int32_t i) {
  return memory::Ref<SeidelNode>(SeidelNodeTable + uint32_t(i) * sizeof(SeidelNode));
}
inline SeidelTrapezoid& SeidelTrap(int32_t i) {
  return memory::Ref<SeidelTrapezoid>(SeidelTrapezoidTable + uint32_t(i) * sizeof(SeidelTrapezoid));
}
inline SeidelVertexChain& SeidelVertex(int32_t i) {
  return memory::Ref<SeidelVertexChain>(SeidelVertexTable + uint32_t(i) * sizeof(SeidelVertexChain));
}
inline SeidelChainLink& SeidelChain(int32_t i) {
  return memory::Ref<SeidelChainLink>(SeidelChainTable + uint32_t(i) * sizeof(SeidelChainLink));
}

// ---- Entry, segments and the trapezoidation (cdecl) ----
int32_t TriangulatePolygon(X86Context& c, int32_t n, uint32_t points, uint32_t triangles);
int32_t TriangulateContours(X86Context& c, int32_t count, uint32_t sizes, uint32_t points, uint32_t triangles);
int32_t SeidelNewNode();
int32_t SeidelNewTrapezoid();
void SeidelRandomOrder(X86Context& c, int32_t n);
int32_t SeidelChooseSegment();
int32_t SeidelLogStar(int32_t n);
int32_t SeidelPhaseSize(X86Context& c, int32_t n, int32_t h);
int32_t SeidelInitQueryStructure(X86Context& c, int32_t segment);
int32_t SeidelIsLeftOf(X86Context& c, int32_t segment, uint32_t point);
int32_t SeidelLocateEndpoint(X86Context& c, uint32_t point, uint32_t other, int32_t root);
void SeidelAddSegment(X86Context& c, int32_t segment);
void SeidelMergeTrapezoids(X86Context& c, int32_t segment, int32_t first, int32_t last, int32_t side);
void SeidelConstructTrapezoids(X86Context& c, int32_t n);

// ---- Monotone pieces and triangles (cdecl) ----
int32_t SeidelMonotonate(X86Context& c, int32_t n);
void SeidelTraversePolygon(X86Context& c, int32_t polygon, int32_t trapezoid, int32_t from, int32_t direction);
int32_t SeidelMakeMonotonePoly(X86Context& c, int32_t polygon, int32_t a, int32_t b);
void SeidelGetVertexPositions(X86Context& c, int32_t a, int32_t b, uint32_t chainOfA, uint32_t chainOfB);
double SeidelGetAngle(X86Context& c, int32_t p, int32_t next, int32_t other);
int32_t SeidelTriangulateMonotone(X86Context& c, int32_t n, int32_t count, uint32_t triangles);
void SeidelTriangulateSingle(X86Context& c, int32_t n, int32_t top, int32_t side, uint32_t triangles);

}  // namespace frontend
