/*
 * Cuts closed contours into triangles by way of trapezoids. TriangulateContours links the points
 * into rings of segments, inserts these in shuffled order into a map of trapezoids with a search
 * tree over it, walks the inside trapezoids to add diagonals that leave monotone pieces, and cuts
 * those into triangles. The stages hand over through shared global tables and counters, so they
 * must run in that order, and one call must end before another begins. Points, segments, nodes and
 * trapezoids count from 1, and a neighbour of zero or less means none. A full table sets
 * SeidelOutOfTable, which ends the work and refuses the polygon.
 */
#include "title/frontend/triangulator.h"

#include <cmath>
#include <vector>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/libs/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using Point = SwfPolygonPoint;

// A total of 256 is already refused, so point numbers run from 1 to 255 at most.
constexpr int32_t kSeidelMaxPoints = 256;
constexpr int32_t kSeidelRandomSeed = 8;

// Rounds one intermediate result. Merging or reordering the rounded steps in the formulas below
// can change the last digits, and with them which side a nearly tied point falls on.
double R(X86Context& c, double v) { return fpu::Round(c, v); }

// The point order: by y, ties within the epsilon broken by x.
bool Greater(X86Context& c, const Point& a, const Point& b) {
  // Only y has a tolerance; the x comparison is exact. For (3, 5) and (1, 5) the heights tie and 3
  // > 1, so of two level points the right one counts as higher.
  const double eps = kSeidelEpsilon();
  if (a.y > R(c, b.y + eps)) return true;
  if (a.y < R(c, b.y - eps)) return false;
  return a.x > b.x;
}
// Differs from Greater only when x is equal too, which counts as true here. The loops that walk
// down to a last trapezoid need that to include the last one itself.
bool GreaterOrEqual(X86Context& c, const Point& a, const Point& b) {
  const double eps = kSeidelEpsilon();
  if (a.y > R(c, b.y + eps)) return true;
  if (a.y < R(c, b.y - eps)) return false;
  return a.x >= b.x;
}
bool Less(X86Context& c, const Point& a, const Point& b) {
  const double eps = kSeidelEpsilon();
  if (a.y < R(c, b.y - eps)) return true;
  if (a.y > R(c, b.y + eps)) return false;
  return a.x < b.x;
}
bool Near(X86Context& c, double s, double t, double eps) { return std::fabs(R(c, s - t)) <= eps; }
bool Equal(X86Context& c, const Point& a, const Point& b) {
  const double eps = kSeidelEpsilon();
  return Near(c, a.y, b.y, eps) && Near(c, a.x, b.x, eps);
}
// When neither point is greater, Max gives b and Min gives a, so the pair still yields both ends
// of a segment.
const Point& Max(X86Context& c, const Point& a, const Point& b) { return Greater(c, a, b) ? a : b; }
const Point& Min(X86Context& c, const Point& a, const Point& b) { return Greater(c, a, b) ? b : a; }

// (b - a) x (p - a).
double Cross(X86Context& c, const Point& a, const Point& b, const Point& p) {
  // Positive when p lies left of the line from a to b. With a (0, 0), b (0, 2) and p (-1, 1), m1
  // is 0 and m2 is -2, so the result is 2: left.
  const double m1 = R(c, R(c, b.x - a.x) * R(c, p.y - a.y));
  const double m2 = R(c, R(c, b.y - a.y) * R(c, p.x - a.x));
  return R(c, m1 - m2);
}

// Looks along the segment from its lower to its upper end, whichever way the contour runs. Level
// with either end, x alone decides, which also covers a level segment. A point exactly on the
// segment is not left. For the segment (0, 0) to (4, 4) and the point (1, 3), the cross product is
// 12 - 4 = 8, so it is left.
bool LeftOf(X86Context& c, int32_t segment, const Point& v) {
  const SeidelSegment& s = SeidelSeg(segment);
  const bool upward = Greater(c, s.end, s.start);
  const Point& upper = upward ? s.end : s.start;
  const Point& lower = upward ? s.start : s.end;
  const double eps = kSeidelLeftOfEpsilon();
  if (Near(c, upper.y, v.y, eps)) return v.x < upper.x;
  if (Near(c, lower.y, v.y, eps)) return v.x < lower.x;
  return Cross(c, lower, upper, v) > 0.0;
}

// Walks down the search tree to the trapezoid holding v. At a point node right means above and
// left means below; at a segment node the names are literal. v is an end of a segment and vo its
// other end, which breaks ties when v is already in the tree.
int32_t Locate(X86Context& c, const Point& v, const Point& vo, int32_t node) {
  for (;;) {
    const SeidelNode& q = SeidelQuery(node);
    if (q.type == kSeidelSinkNode) return q.trapezoid;
    if (q.type == kSeidelPointNode) {
      if (Greater(c, v, q.point)) {
        node = q.right;
      } else if (Equal(c, v, q.point)) {
        // v is this very point, so the answer is the trapezoid the segment leaves into: below the
        // point when vo is lower, above it when vo is higher.
        node = Greater(c, vo, q.point) ? q.right : q.left;
      } else {
        node = q.left;
      }
    } else {
      const SeidelSegment& s = SeidelSeg(q.segment);
      // The two segments share an end, so v itself is on neither side; the side on which vo lies
      // decides.
      if (Equal(c, v, s.start) || Equal(c, v, s.end)) {
        if (Near(c, v.y, vo.y, kSeidelEpsilon())) {
          node = vo.x < v.x ? q.left : q.right;  // a horizontal segment
        } else {
          node = LeftOf(c, q.segment, vo) ? q.left : q.right;
        }
      } else {
        node = LeftOf(c, q.segment, v) ? q.left : q.right;
      }
    }
  }
}

// Turns the -1 of a full table into the shared flag, which the later stages test after their
// calls. The allocators themselves only log.
bool OutOfTable(int32_t number) {
  if (number >= 0) return false;
  SeidelOutOfTable = 1;
  return true;
}

// Splits the trapezoid holding a new end point horizontally there; the new trapezoid is the
// lower one. Answers {upper, lower}, or {-1, -1} when a table ran out.
std::pair<int32_t, int32_t> SplitAtPoint(X86Context& c, int32_t segment, const Point& v, const Point& other,
                                         int32_t root) {
  // Found before the new trapezoid is taken; other is the segment's far end and settles the choice
  // when v touches something already in the tree.
  const int32_t tu = Locate(c, v, other, root);
  const int32_t tl = SeidelNewTrapezoid();
  if (OutOfTable(tl)) return {-1, -1};
  // The copy comes before the edits, so the lower part inherits the old lower neighbours and side
  // segments while the upper part keeps the old upper neighbours.
  SeidelTrap(tl) = SeidelTrap(tu);
  SeidelTrap(tu).lo = v;
  SeidelTrap(tl).hi = v;
  SeidelTrap(tu).d0 = tl;
  SeidelTrap(tu).d1 = 0;
  SeidelTrap(tl).u0 = tu;
  SeidelTrap(tl).u1 = 0;
  // The trapezoids below still name tu as their upper neighbour, but they now touch tl.
  for (const int32_t d : {SeidelTrap(tl).d0, SeidelTrap(tl).d1}) {
    if (d > 0 && SeidelTrap(d).u0 == tu) SeidelTrap(d).u0 = tl;
    if (d > 0 && SeidelTrap(d).u1 == tu) SeidelTrap(d).u1 = tl;
  }
  const int32_t i1 = SeidelNewNode();
  const int32_t i2 = SeidelNewNode();
  if (OutOfTable(i1) || OutOfTable(i2)) return {-1, -1};
  // The old leaf becomes a point node in place, so parents and saved search roots that lead to it
  // stay valid. Above goes right to tu, below goes left to tl.
  const int32_t sk = SeidelTrap(tu).sink;
  SeidelNode& split = SeidelQuery(sk);
  split.type = kSeidelPointNode;
  split.point = v;
  split.segment = segment;
  split.left = i2;
  split.right = i1;
  SeidelQuery(i1).type = kSeidelSinkNode;
  SeidelQuery(i1).trapezoid = tu;
  SeidelQuery(i1).parent = sk;
  SeidelQuery(i2).type = kSeidelSinkNode;
  SeidelQuery(i2).trapezoid = tl;
  SeidelQuery(i2).parent = sk;
  SeidelTrap(tu).sink = i1;
  SeidelTrap(tl).sink = i2;
  return {tu, tl};
}

// The upper neighbours of a trapezoid the segment has just split into t (left) and tn
// (right): a chain continuing from above, or a fresh segment or an upward cusp.
void LinkAbove(X86Context& c, int32_t t, int32_t tn, const Point& lower) {
  // tn was copied from t, so both start with the same upper neighbours, u0 the left and u1 the
  // right one; the work here is to leave each half only those it touches.
  SeidelTrapezoid& a = SeidelTrap(t);
  SeidelTrapezoid& b = SeidelTrap(tn);
  if (a.u0 > 0 && a.u1 > 0) {
    if (a.usave > 0) {  // three upper neighbours
      // The side tells where the parked neighbour belongs in left-to-right order. With u0 = 5, u1
      // = 9 and usave = 7, the left case gives t 5 and tn 9 and 7; the right case gives t 7 and 5
      // and tn 9. u1 must be read before it is overwritten.
      if (a.uside == kSeidelLeft) {
        b.u0 = a.u1;
        a.u1 = -1;
        b.u1 = a.usave;
        SeidelTrap(a.u0).d0 = t;
        SeidelTrap(b.u0).d0 = tn;
        SeidelTrap(b.u1).d0 = tn;
      } else {
        b.u1 = -1;
        b.u0 = a.u1;
        a.u1 = a.u0;
        a.u0 = a.usave;
        SeidelTrap(a.u0).d0 = t;
        SeidelTrap(a.u1).d0 = t;
        SeidelTrap(b.u0).d0 = tn;
      }
      // Both are cleared because tn carries a copy; a value left over would be taken for a third
      // neighbour at a later split.
      a.usave = b.usave = 0;
    } else {
      // The segment came down between the two, so t keeps the left one and tn takes the right one.
      b.u0 = a.u1;
      a.u1 = b.u1 = -1;
      SeidelTrap(b.u0).d0 = tn;
    }
    return;
  }
  const int32_t up = a.u0;
  const int32_t td0 = SeidelTrap(up).d0;
  const int32_t td1 = SeidelTrap(up).d1;
  if (td0 > 0 && td1 > 0) {  // an upward cusp
    // Another segment already hangs from this vertex. If the new one runs to its right, t is the
    // wedge between them and has nothing above; otherwise tn is that wedge. The wedge touches the
    // upper trapezoid only at a point, so it gets no link.
    if (SeidelTrap(td0).rseg > 0 && !LeftOf(c, SeidelTrap(td0).rseg, lower)) {
      a.u0 = a.u1 = b.u1 = -1;
      SeidelTrap(b.u0).d1 = tn;
    } else {
      b.u0 = b.u1 = a.u1 = -1;
      SeidelTrap(a.u0).d0 = t;
    }
  } else {  // a fresh segment
    SeidelTrap(up).d0 = t;
    SeidelTrap(up).d1 = tn;
  }
}

// The triangulation's work tables are cleared at the start of each call.
void ClearTable(uint32_t table, uint32_t bytes) { memory::FillGuest(table, 0, bytes); }

}  // namespace

// Hands out numbers from a counter that SeidelInitQueryStructure sets back to 1. Nodes are not
// given back one by one. On a full table the counter stays put and the answer is -1, which callers
// must test before using it as an index.
int32_t SeidelNewNode() {
  const int32_t n = SeidelNextNode;
  if (n < int32_t(kSeidelNodes)) {
    SeidelNextNode = n + 1;
    return n;
  }
  log::Print(log::kError, "front end: the triangulator's query table is full");
  return -1;
}
GUEST_ROUTINE(kSeidelNewNodeAt, SeidelNewNode, Cdecl);

// A new trapezoid starts without side segments, marked by -1. Where one is split off another, the
// caller's copy then overwrites these fields.
int32_t SeidelNewTrapezoid() {
  const int32_t n = SeidelNextTrapezoid;
  if (n < int32_t(kSeidelTrapezoids)) {
    SeidelTrap(n).lseg = -1;
    SeidelTrap(n).rseg = -1;
    SeidelTrap(n).state = kSeidelValid;
    SeidelNextTrapezoid = n + 1;
    return n;
  }
  log::Print(log::kError, "front end: the triangulator's trapezoid table is full");
  return -1;
}
GUEST_ROUTINE(kSeidelNewTrapezoidAt, SeidelNewTrapezoid, Cdecl);

// The same order on every call: the C library's generator is seeded with 8 first (which
// restarts the sequence for every other user of rand as well).
void SeidelRandomOrder(X86Context& c, int32_t n) {
  crt::kSrand(c, kSeidelRandomSeed);
  std::vector<int32_t> st(size_t(n) + 2);
  for (int32_t k = 0; k <= n; ++k) st[size_t(k)] = k;
  SeidelChooseIndex = 1;
  for (int32_t i = 1; i <= n; ++i) {
    // Draws from the places i to n that are left, then moves the entry at i into the hole, so no
    // number comes twice. With n = 3 and m = 2 in the first round, 2 is taken and 1 moves to its
    // place, leaving 1 and 3.
    const int32_t m = libs::kRand(c) % (n + 1 - i) + 1;
    memory::Store32(SeidelRandomOrderTable + 4 * uint32_t(i), uint32_t(st[size_t(i - 1 + m)]));
    if (m != 1) st[size_t(i - 1 + m)] = st[size_t(i)];
  }
}
GUEST_ROUTINE(kSeidelRandomOrderAt, SeidelRandomOrder, Cdecl);

// Takes the next entry of the shuffled table. The index is not checked against the end, so a
// caller may draw at most n times after SeidelRandomOrder, which also sets the index back to 1.
int32_t SeidelChooseSegment() {
  const int32_t i = SeidelChooseIndex;
  SeidelChooseIndex = i + 1;
  return int32_t(memory::Load32(SeidelRandomOrderTable + 4 * uint32_t(i)));
}
GUEST_ROUTINE(kSeidelChooseSegmentAt, SeidelChooseSegment, Cdecl);

// Counts how often log2 can be taken with the value staying at 1 or more. For 16 the values run
// 16, 4, 2, 1, 0, which makes four rounds and the answer 3.
int32_t SeidelLogStar(int32_t n) {
  int32_t i = 0;
  for (double v = n; v >= 1.0; ++i) v = std::log2(v);
  return i - 1;
}
GUEST_ROUTINE(kSeidelLogStarAt, SeidelLogStar, Cdecl);

// The number of segments that should be in by the end of phase h: n divided by the log2 of n taken
// h times. For n = 16, phases 0 to 3 give 1, 4, 8 and 16. h must not exceed SeidelLogStar(n),
// which keeps the divisor at 1 or more.
int32_t SeidelPhaseSize(X86Context& c, int32_t n, int32_t h) {
  double v = n;
  for (int32_t i = 0; i < h; ++i) v = std::log2(v);
  return int32_t(std::ceil(R(c, double(n) / v)));
}
GUEST_ROUTINE(kSeidelPhaseSizeAt, SeidelPhaseSize, Cdecl);

// Starts the map over from one segment, which divides the plane into four trapezoids: above it,
// below it, and left and right of it. Seven nodes lead there: the upper end, the lower end, the
// segment, and a leaf for each trapezoid. Answers the root.
int32_t SeidelInitQueryStructure(X86Context& c, int32_t segment) {
  SeidelNextNode = 1;
  SeidelNextTrapezoid = 1;
  ClearTable(SeidelTrapezoidTable, kSeidelTrapezoids * sizeof(SeidelTrapezoid));
  ClearTable(SeidelNodeTable, kSeidelNodes * sizeof(SeidelNode));
  const SeidelSegment& s = SeidelSeg(segment);
  const Point hi = Max(c, s.start, s.end);
  const Point lo = Min(c, s.start, s.end);

  const int32_t i1 = SeidelNewNode();  // the root: above or below the upper end
  SeidelQuery(i1).type = kSeidelPointNode;
  SeidelQuery(i1).point = hi;
  const int32_t i2 = SeidelNewNode();
  SeidelQuery(i1).right = i2;
  SeidelQuery(i2).type = kSeidelSinkNode;
  SeidelQuery(i2).parent = i1;
  const int32_t i3 = SeidelNewNode();
  SeidelQuery(i1).left = i3;
  SeidelQuery(i3).type = kSeidelPointNode;
  SeidelQuery(i3).point = lo;
  SeidelQuery(i3).parent = i1;
  const int32_t i4 = SeidelNewNode();
  SeidelQuery(i3).left = i4;
  SeidelQuery(i4).type = kSeidelSinkNode;
  SeidelQuery(i4).parent = i3;
  const int32_t i5 = SeidelNewNode();
  SeidelQuery(i3).right = i5;
  SeidelQuery(i5).type = kSeidelSegmentNode;
  SeidelQuery(i5).segment = segment;
  SeidelQuery(i5).parent = i3;
  const int32_t i6 = SeidelNewNode();
  SeidelQuery(i5).left = i6;
  SeidelQuery(i6).type = kSeidelSinkNode;
  SeidelQuery(i6).parent = i5;
  const int32_t i7 = SeidelNewNode();
  SeidelQuery(i5).right = i7;
  SeidelQuery(i7).type = kSeidelSinkNode;
  SeidelQuery(i7).parent = i5;

  const int32_t t1 = SeidelNewTrapezoid();  // left of the segment
  const int32_t t2 = SeidelNewTrapezoid();  // right of it
  const int32_t t3 = SeidelNewTrapezoid();  // below its lower end
  const int32_t t4 = SeidelNewTrapezoid();  // above its upper end
  const double far = kSeidelFarAway();
  SeidelTrap(t1).hi = SeidelTrap(t2).hi = SeidelTrap(t4).lo = hi;
  SeidelTrap(t1).lo = SeidelTrap(t2).lo = SeidelTrap(t3).hi = lo;
  // Stands in for an open top and bottom. The contour's points have to lie within these bounds, or
  // the order of the corners no longer holds.
  SeidelTrap(t4).hi = {far, far};
  SeidelTrap(t3).lo = {-far, -far};
  SeidelTrap(t1).rseg = SeidelTrap(t2).lseg = segment;
  SeidelTrap(t1).u0 = SeidelTrap(t2).u0 = t4;
  SeidelTrap(t1).d0 = SeidelTrap(t2).d0 = t3;
  // The left trapezoid goes in the first place and the right one in the second; the linking code
  // relies on that order.
  SeidelTrap(t4).d0 = SeidelTrap(t3).u0 = t1;
  SeidelTrap(t4).d1 = SeidelTrap(t3).u1 = t2;
  SeidelTrap(t1).sink = i6;
  SeidelTrap(t2).sink = i7;
  SeidelTrap(t3).sink = i4;
  SeidelTrap(t4).sink = i2;
  for (const int32_t t : {t1, t2, t3, t4}) SeidelTrap(t).state = kSeidelValid;
  SeidelQuery(i2).trapezoid = t4;
  SeidelQuery(i4).trapezoid = t3;
  SeidelQuery(i6).trapezoid = t1;
  SeidelQuery(i7).trapezoid = t2;
  // Tells SeidelAddSegment that the two contour neighbours of this segment already have one end in
  // the map.
  SeidelSeg(segment).isInserted = 1;
  return i1;
}
GUEST_ROUTINE(kSeidelInitQueryStructureAt, SeidelInitQueryStructure, Cdecl);

// The guest form of LeftOf: the point comes as an address, and the answer is 1 or 0.
int32_t SeidelIsLeftOf(X86Context& c, int32_t segment, uint32_t point) {
  return LeftOf(c, segment, memory::Load<Point>(point)) ? 1 : 0;
}
GUEST_ROUTINE(kSeidelIsLeftOfAt, SeidelIsLeftOf, Cdecl);

// The guest form of Locate, with both points given by address.
int32_t SeidelLocateEndpoint(X86Context& c, uint32_t point, uint32_t other, int32_t root) {
  return Locate(c, memory::Load<Point>(point), memory::Load<Point>(other), root);
}
GUEST_ROUTINE(kSeidelLocateEndpointAt, SeidelLocateEndpoint, Cdecl);

// Puts one segment into the map: makes sure both ends are there, splits each trapezoid it passes
// through, then merges the thin slices this leaves on either side. If a table runs out it returns
// at once with the map half changed, and the flag tells the caller to give up.
void SeidelAddSegment(X86Context& c, int32_t segment) {
  const SeidelSegment& so = SeidelSeg(segment);
  // Ends and search roots are copied so that they can be swapped together, while the table keeps
  // the contour's direction. From here on the segment runs downward.
  Point upper = so.start, lower = so.end;
  int32_t rootUpper = so.rootStart, rootLower = so.rootEnd;
  const bool swapped = Greater(c, lower, upper);
  if (swapped) {
    std::swap(upper, lower);
    std::swap(rootUpper, rootLower);
  }
  // An end is already a vertex of the trapezoidation when the contour's neighbouring
  // segment through it is in.
  const bool upperIn = SeidelSeg(swapped ? so.next : so.prev).isInserted != 0;
  // A segment's end is the next one's start. Swapped, the lower end is the start, which the
  // previous segment shares; otherwise it is the end, which the next one shares.
  const bool lowerIn = SeidelSeg(swapped ? so.prev : so.next).isInserted != 0;

  int32_t tfirst, tlast;
  bool triangleAtBottom = false;
  if (!upperIn) {
    // The segment begins below its upper end, so threading starts in the lower part of the split.
    const auto [tu, tl] = SplitAtPoint(c, segment, upper, lower, rootUpper);
    if (tl < 0) return;
    tfirst = tl;
  } else {
    tfirst = Locate(c, upper, lower, rootUpper);
  }
  if (!lowerIn) {
    // Done after the upper end, so that a segment lying within one trapezoid finds the part
    // already cut off there. The last trapezoid crossed is the upper part.
    const auto [tu, tl] = SplitAtPoint(c, segment, lower, upper, rootLower);
    if (tl < 0) return;
    tlast = tu;
  } else {
    // With the lower end already a vertex, the upper end picks which of the trapezoids meeting
    // there the segment arrives through.
    tlast = Locate(c, lower, upper, rootLower);
    triangleAtBottom = true;
  }

  // Thread the segment down from the trapezoid below its upper end, splitting each
  // trapezoid it crosses into a left one (the old number) and a right one (new).
  int32_t tfirstr = 0, tlastr = 0;
  int32_t t = tfirst;
  // t keeps its number when split, so the lower corner of tlast stays a valid stopping mark. A
  // neighbour of zero or less also ends the walk.
  while (t > 0 && GreaterOrEqual(c, SeidelTrap(t).lo, SeidelTrap(tlast).lo)) {
    const int32_t sk = SeidelTrap(t).sink;
    const int32_t i1 = SeidelNewNode();
    const int32_t i2 = SeidelNewNode();
    if (OutOfTable(i1) || OutOfTable(i2)) return;
    // The leaf turns into a segment node in place, so searches that ended here go on to one of the
    // two halves.
    SeidelQuery(sk).type = kSeidelSegmentNode;
    SeidelQuery(sk).segment = segment;
    SeidelQuery(sk).left = i1;
    SeidelQuery(sk).right = i2;
    SeidelQuery(i1).type = kSeidelSinkNode;
    SeidelQuery(i1).trapezoid = t;
    SeidelQuery(i1).parent = sk;
    SeidelQuery(i2).type = kSeidelSinkNode;
    const int32_t tn = SeidelNewTrapezoid();
    if (OutOfTable(tn)) return;
    SeidelQuery(i2).trapezoid = tn;
    SeidelQuery(i2).parent = sk;
    // The first and last right halves are kept for the merge on that side; the left halves keep
    // the numbers tfirst and tlast.
    if (t == tfirst) tfirstr = tn;
    if (Equal(c, SeidelTrap(t).lo, SeidelTrap(tlast).lo)) tlastr = tn;
    // Copied while t still has its old corners and neighbours, so both halves start alike. Each
    // then gets its own leaf.
    SeidelTrap(tn) = SeidelTrap(t);
    SeidelTrap(t).sink = i1;
    SeidelTrap(tn).sink = i2;
    const int32_t tSaved = t, tnSaved = tn;

    // The old lower neighbours are read now, since the relinking below overwrites them.
    const int32_t d0 = SeidelTrap(t).d0, d1 = SeidelTrap(t).d1;
    const bool atBottom = triangleAtBottom && Near(c, SeidelTrap(t).lo.y, SeidelTrap(tlast).lo.y, kSeidelEpsilon()) &&
                          Near(c, SeidelTrap(t).lo.x, SeidelTrap(tlast).lo.x, kSeidelEpsilon());
    if (d0 <= 0 && d1 <= 0) {
      log::Print(log::kError, "front end: the triangulator found no trapezoid below segment %d", segment);
      break;
    }
    if ((d0 > 0) != (d1 > 0)) {  // one trapezoid below
      const int32_t below = d0 > 0 ? d0 : d1;
      LinkAbove(c, t, tn, lower);
      if (atBottom) {  // the bottom forms a triangle
        // The other segment at the lower end. If the new one comes down on its left, tn is the
        // wedge between them and has nothing below; otherwise t is.
        const int32_t beside = swapped ? so.prev : so.next;
        if (beside > 0 && LeftOf(c, beside, upper)) {  // a left-to-right downward cusp
          SeidelTrap(below).u0 = t;
          SeidelTrap(tn).d0 = SeidelTrap(tn).d1 = -1;
        } else {
          SeidelTrap(below).u1 = tn;
          SeidelTrap(t).d0 = SeidelTrap(t).d1 = -1;
        }
      } else {
        // The split gives this trapezoid one more upper neighbour, but it has only two places. A
        // third is parked in usave, with its side, for LinkAbove to hand out when the walk splits
        // this one next. With u0 = t and u1 = 7, it ends with u0 = t, u1 = tn and 7 parked on the
        // left setting.
        SeidelTrapezoid& b = SeidelTrap(below);
        if (b.u0 > 0 && b.u1 > 0) {
          if (b.u0 == t) {  // the segment passes on the left
            b.usave = b.u1;
            b.uside = kSeidelLeft;
          } else {
            b.usave = b.u0;
            b.uside = kSeidelRight;
          }
        }
        b.u0 = t;
        b.u1 = tn;
      }
      // Down the same side, which a downward cusp has just cut off.
      t = d0 > 0 ? SeidelTrap(t).d0 : SeidelTrap(t).d1;
    } else {  // two trapezoids below: follow the one the segment enters
      // The two lower neighbours meet at lo, so the segment enters the left one, d0, if it passes
      // lo on the left.
      bool intoD0;
      const Point lo = SeidelTrap(t).lo;
      if (Near(c, lo.y, upper.y, kSeidelEpsilon())) {
        intoD0 = lo.x > upper.x;
      } else {
        // Finds the x of the segment at the height of lo. From (0, 10) to (4, 0) with lo at (3,
        // 5), yt is 0.5 and x is 2; that is left of 3, so the walk goes into d0.
        const double yt = R(c, R(c, lo.y - upper.y) / R(c, lower.y - upper.y));
        const Point cross{R(c, upper.x + R(c, yt * R(c, lower.x - upper.x))), lo.y};
        intoD0 = Less(c, cross, lo);
      }
      LinkAbove(c, t, tn, lower);
      int32_t next;
      if (atBottom) {  // only at the lowest trapezoid, when the lower end was already in
        SeidelTrap(d0).u0 = t;
        SeidelTrap(d0).u1 = -1;
        SeidelTrap(d1).u0 = tn;
        SeidelTrap(d1).u1 = -1;
        // The segment ends where the two meet, so each half keeps one of them. The -1 stored in d1
        // and then read as next ends the walk.
        SeidelTrap(tn).d0 = d1;
        SeidelTrap(t).d1 = SeidelTrap(tn).d1 = -1;
        next = SeidelTrap(t).d1;
      } else if (intoD0) {
        // d0 now lies under both halves and d1 only under the right one. tn needs no change, since
        // its copy already names both.
        SeidelTrap(d0).u0 = t;
        SeidelTrap(d0).u1 = tn;
        SeidelTrap(d1).u0 = tn;
        SeidelTrap(d1).u1 = -1;
        SeidelTrap(t).d1 = -1;
        next = SeidelTrap(t).d0;
      } else {
        // The mirror case: d1 lies under both halves and d0 only under the left one, so t keeps
        // both links and tn keeps d1 alone.
        SeidelTrap(d0).u0 = t;
        SeidelTrap(d0).u1 = -1;
        SeidelTrap(d1).u0 = t;
        SeidelTrap(d1).u1 = tn;
        SeidelTrap(tn).d0 = d1;
        SeidelTrap(tn).d1 = -1;
        next = SeidelTrap(t).d1;
      }
      t = next;
    }
    // Set only after the links. LinkAbove may test the right segment of t itself when t hangs
    // below a cusp, and it has to see the old one there, not the segment being added.
    SeidelTrap(tSaved).rseg = segment;
    SeidelTrap(tnSaved).lseg = segment;
  }

  // Each side is a run of slices bounded by the new segment, cut at heights where only the other
  // side has a vertex. Such slices are joined here, the left run first and then the right.
  SeidelMergeTrapezoids(c, segment, tfirst, tlast, kSeidelLeft);
  SeidelMergeTrapezoids(c, segment, tfirstr, tlastr, kSeidelRight);
  SeidelSeg(segment).isInserted = 1;
}
GUEST_ROUTINE(kSeidelAddSegmentAt, SeidelAddSegment, Cdecl);

// Walks down one side of the segment from first to last. After a merge t stays where it is, so a
// run of slices collapses into its top one. last may be merged away itself, but its entry keeps
// its lower corner and still marks the end.
void SeidelMergeTrapezoids(X86Context& c, int32_t segment, int32_t first, int32_t last, int32_t side) {
  int32_t t = first;
  while (t > 0 && GreaterOrEqual(c, SeidelTrap(t).lo, SeidelTrap(last).lo)) {
    // The lower neighbour on the same side of the segment (the second one when the first
    // is not; with neither, the walk moves on to the second).
    auto onSide = [&](int32_t d) {
      return d > 0 && (side == kSeidelLeft ? SeidelTrap(d).rseg : SeidelTrap(d).lseg) == segment;
    };
    int32_t next = SeidelTrap(t).d0;
    bool found = onSide(next);
    if (!found) {
      next = SeidelTrap(t).d1;
      found = onSide(next);
    }
    // Two slices make one trapezoid only if both side segments agree; sharing just the new segment
    // is not enough.
    if (found && SeidelTrap(t).lseg == SeidelTrap(next).lseg && SeidelTrap(t).rseg == SeidelTrap(next).rseg) {
      // Merge the lower one into t: queries that reached it reach t.
      const int32_t parent = SeidelQuery(SeidelTrap(next).sink).parent;
      // Only the parent's link to the lower leaf changes, so t's leaf can now be reached from two
      // places in the tree.
      if (SeidelQuery(parent).left == SeidelTrap(next).sink) {
        SeidelQuery(parent).left = SeidelTrap(t).sink;
      } else {
        SeidelQuery(parent).right = SeidelTrap(t).sink;
      }
      SeidelTrap(t).d0 = SeidelTrap(next).d0;
      // The neighbours further down still name the merged trapezoid as the one above them, and
      // must name t instead.
      if (const int32_t d = SeidelTrap(t).d0; d > 0) {
        if (SeidelTrap(d).u0 == next) {
          SeidelTrap(d).u0 = t;
        } else if (SeidelTrap(d).u1 == next) {
          SeidelTrap(d).u1 = t;
        }
      }
      SeidelTrap(t).d1 = SeidelTrap(next).d1;
      if (const int32_t d = SeidelTrap(t).d1; d > 0) {
        if (SeidelTrap(d).u0 == next) {
          SeidelTrap(d).u0 = t;
        } else if (SeidelTrap(d).u1 == next) {
          SeidelTrap(d).u1 = t;
        }
      }
      SeidelTrap(t).lo = SeidelTrap(next).lo;
      // The number is not used again. The mark keeps InsideTriangle from starting the later walk
      // in a trapezoid that no longer exists.
      SeidelTrap(next).state = kSeidelMerged;
    } else {
      t = next;
    }
  }
}
GUEST_ROUTINE(kSeidelMergeTrapezoidsAt, SeidelMergeTrapezoids, Cdecl);

// Inserts the segments in shuffled order, in phases that grow in size. For n = 100 there are
// three: segments 2 to 16, 17 to 37 and 38 to 69, with 70 to 100 in the last loop. The first
// segment goes into the starting map. Needs SeidelRandomOrder to have run before.
void SeidelConstructTrapezoids(X86Context& c, int32_t n) {
  const int32_t root = SeidelInitQueryStructure(c, SeidelChooseSegment());
  // At first a search for any end has to begin at the root.
  for (int32_t i = 1; i <= n; ++i) SeidelSeg(i).rootStart = SeidelSeg(i).rootEnd = root;
  const int32_t phases = SeidelLogStar(n);
  for (int32_t h = 1; h <= phases; ++h) {
    for (int32_t i = SeidelPhaseSize(c, n, h - 1) + 1; i <= SeidelPhaseSize(c, n, h); ++i) {
      SeidelAddSegment(c, SeidelChooseSegment());
      // Stops at the first failure, because the map is then only partly relinked.
      if (SeidelOutOfTable != 0) return;
    }
    // Locate the ends of the segments still to come from the structure built so far.
    for (int32_t i = 1; i <= n; ++i) {
      SeidelSegment& s = SeidelSeg(i);
      if (s.isInserted != 0) continue;
      // Saves the leaf now holding each end, so that later searches begin there rather than at the
      // root. A leaf that is split turns into a branch in place, so the saved number still leads
      // on to the new parts.
      s.rootStart = SeidelTrap(Locate(c, s.start, s.end, s.rootStart)).sink;
      s.rootEnd = SeidelTrap(Locate(c, s.end, s.start, s.rootEnd)).sink;
    }
  }
  for (int32_t i = SeidelPhaseSize(c, n, phases) + 1; i <= n; ++i) {
    SeidelAddSegment(c, SeidelChooseSegment());
    if (SeidelOutOfTable != 0) return;
  }
}
GUEST_ROUTINE(kSeidelConstructTrapezoidsAt, SeidelConstructTrapezoids, Cdecl);

// Answers 0, or -1 when the polygon was refused (a table ran out, or no piece of the
// trapezoidation lies inside it) and no triangles were written.
int32_t TriangulateContours(X86Context& c, int32_t count, uint32_t sizes, uint32_t points, uint32_t triangles) {
  // The sizes are added up before the tables are touched. A negative size counts as too many,
  // which ends the loop and refuses the polygon; 3 to 255 points in all are accepted.
  int32_t total = 0;
  for (int32_t k = 0; k < count && total < kSeidelMaxPoints; ++k) {
    const int32_t m = int32_t(memory::Load32(sizes + 4 * uint32_t(k)));
    total = m < 0 ? kSeidelMaxPoints : total + m;
  }
  if (total < 3 || total >= kSeidelMaxPoints) {
    log::Print(log::kError, "front end: contours of %d points in all cannot be triangulated (limit %d)", total,
               kSeidelMaxPoints - 1);
    return -1;
  }
  ClearTable(SeidelSegmentTable, kSeidelSegments * sizeof(SeidelSegment));
  // Points are read from place 1 of the array; place 0 is skipped, so the caller's array needs one
  // place more than it has points.
  int32_t i = 1;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t m = int32_t(memory::Load32(sizes + 4 * uint32_t(k)));
    const int32_t first = i, last = i + m - 1;
    for (int32_t j = 0; j < m; ++j, ++i) {
      SeidelSegment& s = SeidelSeg(i);
      s.start = memory::Load<Point>(points + uint32_t(i) * sizeof(Point));
      // A segment gets its start here and its end from the point that follows, so the ring closes
      // when the first point is stored as the last segment's end. Contours of 4 and 3 points give
      // the rings 1-2-3-4 and 5-6-7, where 4 leads back to 1 and 7 to 5.
      if (i == last) {
        s.next = first;
        s.prev = i - 1;
        SeidelSeg(i - 1).end = s.start;
      } else if (i == first) {
        s.next = i + 1;
        s.prev = last;
        SeidelSeg(last).end = s.start;
      } else {
        s.prev = i - 1;
        s.next = i + 1;
        SeidelSeg(i - 1).end = s.start;
      }
      s.isInserted = 0;
    }
  }
  const int32_t n = i - 1;
  for (int32_t k = 1; k <= n; ++k) SeidelSeg(k).isInserted = 0;
  SeidelRandomOrder(c, n);
  // Cleared before the work because the stages only ever set it; one left over from an earlier
  // call would refuse this polygon.
  SeidelOutOfTable = 0;
  SeidelConstructTrapezoids(c, n);
  if (SeidelOutOfTable != 0) return -1;
  const int32_t pieces = SeidelMonotonate(c, n);
  if (pieces <= 0) return -1;
  SeidelTriangulateMonotone(c, n, pieces, triangles);
  return 0;
}
GUEST_ROUTINE(kTriangulateContoursAt, TriangulateContours, Cdecl);

// Runs a single contour. Answers 1 for success and 0 for a refusal, unlike TriangulateContours
// with its 0 and -1.
int32_t TriangulatePolygon(X86Context& c, int32_t n, uint32_t points, uint32_t triangles) {
  if (n >= kSeidelMaxPoints) {
    log::Print(log::kError, "front end: a polygon of %d points cannot be triangulated (limit %d)", n,
               kSeidelMaxPoints);
    return 0;
  }
  guest::StackFrame frame(c);
  // The size has to be in guest memory, because TriangulateContours reads its sizes by guest
  // address.
  const uint32_t sizes = frame.Alloc(4);
  memory::Store32(sizes, uint32_t(n));
  return TriangulateContours(c, 1, sizes, points, triangles) == 0 ? 1 : 0;
}
GUEST_ROUTINE(kTriangulatePolygonAt, TriangulatePolygon, Cdecl);

// ---- Monotone pieces and triangles ----

namespace {

uint32_t VisitedAt(int32_t t) { return SeidelVisitedTable + 4 * uint32_t(t); }

// A trapezoid inside the polygon with a corner at the top or the bottom: no neighbours
// above or none below, bounded on both sides, its right segment running upward.
bool InsideTriangle(X86Context& c, int32_t t) {
  // The test on the right segment picks the inside: it lies to the left of the contour's
  // direction, so outlines must run counter-clockwise with y upward, and holes the other way
  // round. A clockwise square has no such trapezoid and is refused.
  const SeidelTrapezoid& z = SeidelTrap(t);
  if (z.state != kSeidelValid) return false;
  if (z.lseg <= 0 || z.rseg <= 0) return false;
  if ((z.u0 <= 0 && z.u1 <= 0) || (z.d0 <= 0 && z.d1 <= 0))
    return Greater(c, SeidelSeg(z.rseg).end, SeidelSeg(z.rseg).start);
  return false;
}

// A vertex where several diagonals meet belongs to several chains. This picks, at each end, the
// chain whose corner the diagonal a-b cuts: the one with the smallest counter-clockwise turn from
// its next edge to the diagonal. With (0, 0) as the vertex and (0, 1) as the target, a next point
// at (1, 1) scores 0.707 and one at (1, 0) scores 0, so the first is chosen.
std::pair<int32_t, int32_t> Positions(X86Context& c, int32_t a, int32_t b) {
  auto best = [&](int32_t from, int32_t to) {
    double angle = kSeidelLowestAngle();
    int32_t chain = 0;
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t next = SeidelVertex(from).next[k];
      if (next <= 0) continue;
      const double key = SeidelGetAngle(c, from, next, to);
      if (key > angle) {
        angle = key;
        chain = k;
      }
    }
    return chain;
  };
  const int32_t ia = best(a, b);
  return {ia, best(b, a)};
}

// One call still to be made: the piece being followed, the trapezoid to enter, the one it is
// entered from, and whether that lies above or below.
struct SeidelVisit {
  int32_t polygon, trapezoid, from, direction;
};

// The calls one trapezoid makes, in their order, after the split it adds (if any).
// Answers false when the split could not be made.
bool VisitTrapezoid(X86Context& c, const SeidelVisit& v, std::vector<SeidelVisit>& calls) {
  // Despite the names, kUp means that the walk came in from the trapezoid above, and kDown from
  // the one below.
  constexpr int32_t kUp = kSeidelFromAbove, kDown = kSeidelFromBelow;
  const int32_t self = v.trapezoid, cur = v.polygon, from = v.from, dir = v.direction;
  const SeidelTrapezoid t = SeidelTrap(self);
  int32_t made = 0;
  // The piece that keeps the number cur has the diagonal running from a to b with its inside on
  // the left; made gets the other side. That is why the cases below swap the ends: cur must stay
  // on the side the walk came from.
  auto split = [&](int32_t a, int32_t b) {
    made = SeidelMakeMonotonePoly(c, cur, a, b);
    return made >= 0;
  };
  // A lower neighbour is entered from above, an upper one from below.
  auto below = [&](int32_t polygon, int32_t x) { calls.push_back({polygon, x, self, kUp}); };
  auto above = [&](int32_t polygon, int32_t x) { calls.push_back({polygon, x, self, kDown}); };
  // Without a diagonal the neighbours belong to the same piece. Missing ones are passed on as
  // well, and SeidelTraversePolygon drops them.
  auto all = [&]() {
    above(cur, t.u0);
    above(cur, t.u1);
    below(cur, t.d0);
    below(cur, t.d1);
  };

  if (t.u0 <= 0 && t.u1 <= 0) {
    if (t.d0 > 0 && t.d1 > 0) {  // opening downward
      // A segment number also names the vertex at its start. Left edges of the inside run
      // downward, so t.lseg starts at the top corner, while the left segment of d1 starts at the
      // vertex between the two lower neighbours.
      const int32_t v0 = SeidelTrap(t.d1).lseg, v1 = t.lseg;
      if (from == t.d1) {
        if (!split(v1, v0)) return false;
        below(cur, t.d1);
        below(made, t.d0);
      } else {
        if (!split(v0, v1)) return false;
        below(cur, t.d0);
        below(made, t.d1);
      }
    } else {
      all();
    }
  } else if (t.d0 <= 0 && t.d1 <= 0) {
    if (t.u0 > 0 && t.u1 > 0) {  // opening upward
      // Right edges run upward, so t.rseg starts at the bottom corner; the right segment of u0
      // starts at the vertex between the two upper neighbours.
      const int32_t v0 = t.rseg, v1 = SeidelTrap(t.u0).rseg;
      if (from == t.u1) {
        if (!split(v1, v0)) return false;
        above(cur, t.u1);
        above(made, t.u0);
      } else {
        if (!split(v0, v1)) return false;
        above(cur, t.u0);
        above(made, t.u1);
      }
    } else {
      all();
    }
  } else if (t.u0 > 0 && t.u1 > 0) {
    if (t.d0 > 0 && t.d1 > 0) {  // cusps above and below
      // The diagonal joins the vertex between the lower neighbours to the one between the upper
      // neighbours, leaving one upper and one lower neighbour on each side.
      const int32_t v0 = SeidelTrap(t.d1).lseg, v1 = SeidelTrap(t.u0).rseg;
      if ((dir == kDown && t.d1 == from) || (dir == kUp && t.u1 == from)) {
        if (!split(v1, v0)) return false;
        above(cur, t.u1);
        below(cur, t.d1);
        above(made, t.u0);
        below(made, t.d0);
      } else {
        if (!split(v0, v1)) return false;
        above(cur, t.u0);
        below(cur, t.d0);
        above(made, t.u1);
        below(made, t.d1);
      }
    } else if (Equal(c, t.lo, SeidelSeg(t.lseg).end)) {  // a cusp above, the left edge ends here
      // The bottom vertex is the end of the left edge, which is the start of the segment after it.
      const int32_t v0 = SeidelTrap(t.u0).rseg, v1 = SeidelSeg(t.lseg).next;
      if (dir == kUp && t.u0 == from) {
        if (!split(v1, v0)) return false;
        above(cur, t.u0);
        below(made, t.d0);
        above(made, t.u1);
        below(made, t.d1);
      } else {
        if (!split(v0, v1)) return false;
        above(cur, t.u1);
        below(cur, t.d0);
        below(cur, t.d1);
        above(made, t.u0);
      }
    } else {
      // Here the bottom vertex is on the right edge, which runs upward and so starts there.
      const int32_t v0 = t.rseg, v1 = SeidelTrap(t.u0).rseg;
      if (dir == kUp && t.u1 == from) {
        if (!split(v1, v0)) return false;
        above(cur, t.u1);
        below(made, t.d1);
        below(made, t.d0);
        above(made, t.u0);
      } else {
        if (!split(v0, v1)) return false;
        above(cur, t.u0);
        below(cur, t.d0);
        below(cur, t.d1);
        above(made, t.u1);
      }
    }
  } else if (t.d0 > 0 && t.d1 > 0) {  // a cusp below only
    if (Equal(c, t.hi, SeidelSeg(t.lseg).start)) {
      // The top vertex is on the left edge, which starts there, so its number serves as it is.
      const int32_t v0 = SeidelTrap(t.d1).lseg, v1 = t.lseg;
      if (!(dir == kDown && t.d0 == from)) {
        if (!split(v1, v0)) return false;
        above(cur, t.u1);
        below(cur, t.d1);
        above(cur, t.u0);
        below(made, t.d0);
      } else {
        if (!split(v0, v1)) return false;
        below(cur, t.d0);
        above(made, t.u0);
        above(made, t.u1);
        below(made, t.d1);
      }
    } else {
      // The top vertex is the end of the right edge, which is the start of the segment after it.
      const int32_t v0 = SeidelTrap(t.d1).lseg, v1 = SeidelSeg(t.rseg).next;
      if (dir == kDown && t.d1 == from) {
        if (!split(v1, v0)) return false;
        below(cur, t.d1);
        above(made, t.u1);
        above(made, t.u0);
        below(made, t.d0);
      } else {
        if (!split(v0, v1)) return false;
        above(cur, t.u0);
        above(cur, t.u1);
        below(cur, t.d0);
        below(made, t.d1);
      }
    }
  } else {  // one neighbour above and one below
    int32_t v0 = 0, v1 = 0;
    bool splits = false;
    // A diagonal is needed only if the top and bottom vertices are on opposite sides. On the same
    // side they are the two ends of one edge, and the piece runs straight on through the
    // trapezoid.
    if (Equal(c, t.hi, SeidelSeg(t.lseg).start) && Equal(c, t.lo, SeidelSeg(t.rseg).start)) {
      v0 = t.rseg;
      v1 = t.lseg;
      splits = true;
    } else if (Equal(c, t.hi, SeidelSeg(t.rseg).end) && Equal(c, t.lo, SeidelSeg(t.lseg).end)) {
      v0 = SeidelSeg(t.rseg).next;
      v1 = SeidelSeg(t.lseg).next;
      splits = true;
    }
    if (!splits) {
      above(cur, t.u0);
      below(cur, t.d0);
      above(cur, t.u1);
      below(cur, t.d1);
    } else if (dir == kUp) {
      if (!split(v1, v0)) return false;
      above(cur, t.u0);
      above(cur, t.u1);
      below(made, t.d1);
      below(made, t.d0);
    } else {
      if (!split(v0, v1)) return false;
      below(cur, t.d1);
      below(cur, t.d0);
      above(made, t.u0);
      above(made, t.u1);
    }
  }
  return true;
}

}  // namespace

// Splits the inside into monotone pieces and answers how many there are, or 0 if nothing lies
// inside or a table ran out. Needs the finished trapezoid map and the segments' next and prev
// links.
int32_t SeidelMonotonate(X86Context& c, int32_t n) {
  ClearTable(SeidelVertexTable, kSeidelSegments * sizeof(SeidelVertexChain));
  ClearTable(SeidelVisitedTable, kSeidelTrapezoids * 4);
  ClearTable(SeidelChainTable, kSeidelChains * sizeof(SeidelChainLink));
  ClearTable(SeidelMonotoneTable, kSeidelMonotones * 4);
  int32_t start = 0;
  while (start < int32_t(kSeidelTrapezoids) && !InsideTriangle(c, start)) ++start;
  if (start == int32_t(kSeidelTrapezoids)) {
    // Nothing of the trapezoidation lies inside the polygon: a degenerate outline.
    log::Print(log::kError, "front end: a polygon of %d points has no inside to triangulate", n);
    return 0;
  }
  for (int32_t i = 1; i <= n; ++i) {
    const SeidelSegment& s = SeidelSeg(i);
    // In the beginning link i stands for vertex i, and each contour is a ring of its own. New
    // links, which give a vertex a second place, are numbered from n + 1.
    SeidelChain(i) = {i, s.next, s.prev, 0};
    SeidelVertexChain& v = SeidelVertex(i);
    v.point = s.start;
    v.next[0] = s.next;
    v.position[0] = i;
    v.chainsUsed = 1;
  }
  SeidelLastChain = n;
  // Holds the highest piece number in use while diagonals are added. Pieces count from 0, so one
  // is added at the end to make it a count.
  SeidelMonotoneCount = 0;
  memory::Store32(SeidelMonotoneTable, 1);
  const SeidelTrapezoid& t = SeidelTrap(start);
  // The starting trapezoid has a corner at its top or bottom. The walk is told it came from the
  // neighbour it has, which is then entered as the visits spread.
  if (t.u0 > 0) {
    SeidelTraversePolygon(c, 0, start, t.u0, kSeidelFromAbove);
  } else if (t.d0 > 0) {
    SeidelTraversePolygon(c, 0, start, t.d0, kSeidelFromBelow);
  }
  if (SeidelOutOfTable != 0) return 0;
  SeidelMonotoneCount = SeidelMonotoneCount + 1;
  return SeidelMonotoneCount;
}
GUEST_ROUTINE(kSeidelMonotonateAt, SeidelMonotonate, Cdecl);

// The walk visits trapezoids depth first in the order the cases give; it runs on a stack of
// pending visits of its own rather than the thread's, since it may go as deep as there are
// trapezoids.
void SeidelTraversePolygon(X86Context& c, int32_t polygon, int32_t trapezoid, int32_t from, int32_t direction) {
  std::vector<SeidelVisit> pending{{polygon, trapezoid, from, direction}};
  std::vector<SeidelVisit> calls;
  while (!pending.empty()) {
    const SeidelVisit v = pending.back();
    pending.pop_back();
    // Neighbours of 0 or -1 are dropped here, and so are visited trapezoids. The mark is tested
    // when a visit is taken up rather than when it is queued, since another branch may have got
    // there in between.
    if (v.trapezoid <= 0 || v.trapezoid >= int32_t(kSeidelTrapezoids) || memory::Load32(VisitedAt(v.trapezoid)) != 0)
      continue;
    memory::Store32(VisitedAt(v.trapezoid), 1);
    calls.clear();
    if (!VisitTrapezoid(c, v, calls)) return;
    // Added in reverse, so the first call listed is taken next and finishes with what follows from
    // it before the second begins. The order matters, because each diagonal takes the next piece
    // number.
    pending.insert(pending.end(), calls.rbegin(), calls.rend());
  }
}
GUEST_ROUTINE(kSeidelTraversePolygonAt, SeidelTraversePolygon, Cdecl);

// Cuts the chain holding a and b into two along the diagonal a-b. Answers the new polygon,
// or -1 when a table is full (the polygon is then refused).
int32_t SeidelMakeMonotonePoly(X86Context& c, int32_t polygon, int32_t a, int32_t b) {
  const int32_t made = SeidelMonotoneCount + 1;
  SeidelMonotoneCount = made;
  // A diagonal needs a piece number, two more links, and a free place among the four at both of
  // its ends.
  if (made >= int32_t(kSeidelMonotones) || SeidelLastChain + 2 >= int32_t(kSeidelChains) ||
      SeidelVertex(a).chainsUsed >= 4 || SeidelVertex(b).chainsUsed >= 4) {
    log::Print(log::kError, "front end: the triangulator's chain tables are full");
    SeidelOutOfTable = 1;
    return -1;
  }
  // Has to come before the links change, as it judges the corners by the next vertices stored so
  // far.
  const auto [ia, ib] = Positions(c, a, b);
  SeidelVertexChain& va = SeidelVertex(a);
  SeidelVertexChain& vb = SeidelVertex(b);
  const int32_t p = va.position[ia];
  const int32_t q = vb.position[ib];
  const int32_t i = SeidelLastChain + 1;
  const int32_t j = SeidelLastChain + 2;
  SeidelLastChain = j;
  SeidelChain(i).vertex = a;
  SeidelChain(j).vertex = b;
  // Gives a and b a second link each. Take the ring 1-2-3-4 with a = 1 and b = 3: links 5 and 6
  // are made for them, and the result is 1-3-4 and 5-2-6, that is, the vertices 1-2-3. The old
  // next of a and prev of b must be read before the last two lines overwrite them.
  SeidelChain(i).next = SeidelChain(p).next;
  SeidelChain(SeidelChain(p).next).prev = i;
  SeidelChain(i).prev = j;
  SeidelChain(j).next = i;
  SeidelChain(j).prev = SeidelChain(q).prev;
  SeidelChain(SeidelChain(q).prev).next = j;
  SeidelChain(p).next = q;
  SeidelChain(q).prev = p;
  const int32_t fa = va.chainsUsed, fb = vb.chainsUsed;
  // The old place of a now leads to b, and its new place takes over the old next vertex. b keeps
  // its old place as it was, and its new one leads to a.
  va.next[ia] = b;
  va.position[fa] = i;
  va.next[fa] = SeidelChain(SeidelChain(i).next).vertex;
  vb.position[fb] = j;
  vb.next[fb] = a;
  va.chainsUsed = fa + 1;
  vb.chainsUsed = fb + 1;
  // Any link of a ring will do as its start. If a and b were in different rings, such as an
  // outline and a hole, the splice joins them into one, and both numbers then lead to the same
  // ring.
  memory::Store32(SeidelMonotoneTable + 4 * uint32_t(polygon), uint32_t(p));
  memory::Store32(SeidelMonotoneTable + 4 * uint32_t(made), uint32_t(i));
  return made;
}
GUEST_ROUTINE(kSeidelMakeMonotonePolyAt, SeidelMakeMonotonePoly, Cdecl);

// The guest form of Positions, storing the two places, each from 0 to 3, at the given addresses.
void SeidelGetVertexPositions(X86Context& c, int32_t a, int32_t b, uint32_t chainOfA, uint32_t chainOfB) {
  const auto [ia, ib] = Positions(c, a, b);
  memory::Store32(chainOfA, uint32_t(ia));
  memory::Store32(chainOfB, uint32_t(ib));
}
GUEST_ROUTINE(kSeidelGetVertexPositionsAt, SeidelGetVertexPositions, Cdecl);

// The cosine of the turn from p->next to p->other when it is counter-clockwise (1 down to -1),
// else below -1 (-1 down to -3): larger keys are smaller counter-clockwise turns.
double SeidelGetAngle(X86Context& c, int32_t p, int32_t next, int32_t other) {
  // Both edges are taken from p. The sign of the cross product tells a counter-clockwise turn from
  // a clockwise one, and a straight line counts as counter-clockwise.
  const Point o = SeidelVertex(p).point, q = SeidelVertex(next).point, r = SeidelVertex(other).point;
  const double ux = R(c, q.x - o.x), uy = R(c, q.y - o.y);
  const double wx = R(c, r.x - o.x), wy = R(c, r.y - o.y);
  const double cross = R(c, R(c, ux * wy) - R(c, uy * wx));
  const double dot = R(c, R(c, ux * wx) + R(c, uy * wy));
  const double lu = std::sqrt(R(c, R(c, ux * ux) + R(c, uy * uy)));
  const double lw = std::sqrt(R(c, R(c, wx * wx) + R(c, wy * wy)));
  if (cross >= 0.0) return R(c, R(c, dot / lu) / lw);
  return R(c, R(c, R(c, R(c, kSeidelAngleFactor() * dot) / lu) / lw) - kSeidelAngleOffset());
}
GUEST_ROUTINE(kSeidelGetAngleAt, SeidelGetAngle, Cdecl);

int32_t SeidelTriangulateMonotone(X86Context& c, int32_t n, int32_t count, uint32_t triangles) {
  SeidelTriangleCount = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Goes once round the ring to count its vertices and find the highest and lowest, marking
    // links on the way.
    const int32_t first = int32_t(memory::Load32(SeidelMonotoneTable + 4 * uint32_t(i)));
    const int32_t vfirst = SeidelChain(first).vertex;
    Point ymax = SeidelVertex(vfirst).point, ymin = ymax;
    int32_t posmax = first;
    int32_t vcount = 1;
    bool handled = false;
    SeidelChain(first).marked = 1;
    int32_t at = SeidelChain(first).next;
    for (int32_t v; (v = SeidelChain(at).vertex) != vfirst;) {
      // Two piece numbers can lead to one ring when a diagonal has joined a hole to its outline.
      // Without this test its triangles would be written twice.
      if (SeidelChain(at).marked != 0) {  // a piece met before
        handled = true;
        break;
      }
      SeidelChain(at).marked = 1;
      const Point pt = SeidelVertex(v).point;
      if (Greater(c, pt, ymax)) {
        ymax = pt;
        posmax = at;
      }
      if (Less(c, pt, ymin)) ymin = pt;
      at = SeidelChain(at).next;
      ++vcount;
    }
    if (handled) continue;
    if (vcount == 3) {
      // A triangle takes 12 bytes: three vertex numbers, counted from 1 through the contours in
      // order. An outline of n points needs room for n - 2 triangles, and each hole adds two more.
      const uint32_t out = triangles + 12 * uint32_t(SeidelTriangleCount);
      memory::Store32(out, uint32_t(SeidelChain(at).vertex));
      memory::Store32(out + 4, uint32_t(SeidelChain(SeidelChain(at).next).vertex));
      memory::Store32(out + 8, uint32_t(SeidelChain(SeidelChain(at).prev).vertex));
      SeidelTriangleCount = SeidelTriangleCount + 1;
    } else {
      const int32_t after = SeidelChain(SeidelChain(posmax).next).vertex;
      // One side of such a piece is a single edge. The ring runs down the left side from the top,
      // so if the next vertex is the lowest, that edge is the left one and the other vertices are
      // on the right.
      const int32_t side = Equal(c, SeidelVertex(after).point, ymin) ? kSeidelLeftSingle : kSeidelRightSingle;
      SeidelTriangulateSingle(c, n, posmax, side, triangles);
    }
  }
  return SeidelTriangleCount;
}
GUEST_ROUTINE(kSeidelTriangulateMonotoneAt, SeidelTriangulateMonotone, Cdecl);

// Walks the long side of a monotone piece from the top, keeping the reflex vertices on a
// stack and cutting off each convex corner as a triangle.
void SeidelTriangulateSingle(X86Context& c, int32_t n, int32_t top, int32_t side, uint32_t triangles) {
  int32_t rc[kSeidelSegments];
  int32_t ri = 1;
  int32_t at, endv;
  if (side == kSeidelRightSingle) {
    // The single edge is on the right, so the walk goes down the left side from the top and ends
    // at the bottom, which comes just before the top in the ring.
    rc[0] = SeidelChain(top).vertex;
    const int32_t second = SeidelChain(top).next;
    rc[1] = SeidelChain(second).vertex;
    at = SeidelChain(second).next;
    endv = SeidelChain(SeidelChain(top).prev).vertex;
    if (endv == 0) endv = n;
  } else {
    // The single edge is on the left, so the vertex after the top is the bottom. The walk starts
    // there, climbs the right side and ends at the top.
    const int32_t second = SeidelChain(top).next;
    rc[0] = SeidelChain(second).vertex;
    const int32_t third = SeidelChain(second).next;
    rc[1] = SeidelChain(third).vertex;
    at = SeidelChain(third).next;
    endv = SeidelChain(top).vertex;
  }
  int32_t v = SeidelChain(at).vertex;
  auto emit = [&](int32_t a, int32_t b, int32_t d) {
    const uint32_t out = triangles + 12 * uint32_t(SeidelTriangleCount);
    memory::Store32(out, uint32_t(a));
    memory::Store32(out + 4, uint32_t(b));
    memory::Store32(out + 8, uint32_t(d));
    SeidelTriangleCount = SeidelTriangleCount + 1;
  };
  // A piece never has more vertices than the chain table has places: a walk longer than
  // that is a broken chain, and stops.
  for (int32_t steps = 0; (v != endv || ri > 1) && steps < 2 * int32_t(kSeidelChains); ++steps) {
    // After a corner is cut off, v is tried again against the vertices before it. Take a ring
    // 1-2-3-4 from the top, with 4 as the end: 1 and 2 are on the stack, v = 3 gives the triangle
    // 1-2-3, then 3 is stacked, and the last line adds 1-3-4.
    if (ri > 0 && Cross(c, SeidelVertex(v).point, SeidelVertex(rc[ri - 1]).point, SeidelVertex(rc[ri]).point) > 0.0) {
      emit(rc[ri - 1], rc[ri], v);  // a convex corner
      --ri;
      continue;
    }
    if (ri + 1 >= int32_t(kSeidelSegments)) return;
    // The corner is reflex or straight and cannot be cut yet, so v waits on the stack until a
    // later vertex makes it convex.
    rc[++ri] = v;
    at = SeidelChain(at).next;
    v = SeidelChain(at).vertex;
  }
  // Reached with two vertices on the stack and v at the end of the walk: the piece's last
  // triangle.
  if (ri >= 1) emit(rc[ri - 1], rc[ri], v);
}
GUEST_ROUTINE(kSeidelTriangulateSingleAt, SeidelTriangulateSingle, Cdecl);

}  // namespace frontend
