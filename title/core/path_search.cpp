/*
 * Runs an A* search over the loaded level's grid, expanding at most one node per Step, with nodes
 * and stack entries taken from two block pools. Begin sizes the footprint, returns old nodes to
 * the pool and opens a start node; Step then moves the cheapest open node to the closed list and
 * Expand offers its passable neighbours to ConsiderNeighbour. A cheaper route to a closed node
 * spreads to its descendants through a stack of pending nodes. The footprint settings
 * (NavAreaWidth, NavAreaRadius2, NavGoalWindow) are shared by all searches, so a Begin on one also
 * changes those still running.
 */
#include <cmath>
#include <cstdlib>

#include "host/runtime/fpu.h"
#include "title/core/object_system.h"
#include "title/core/paths.h"
#include "title/math/constants.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// The integer form writes x and y through two separate addresses, while the float form below
// writes them side by side at result, so its callers reserve eight bytes there.
constexpr Entry<0x61F16, Cdecl, int32_t(int32_t index, uint32_t x, uint32_t y)> kSearchCellToPointInt;
constexpr Entry<0x61F51, Cdecl, uint32_t(uint32_t result, int32_t index)> kSearchCellToPoint;

// The loaded level's grid, or null while none is loaded or its size is not sound: a search
// then finds nothing rather than dividing by a zero width.
const NavGrid* SearchGrid() {
  const uint32_t level = memory::Load32(kCurrentLevel);
  if (level == 0) return nullptr;
  const NavGrid& g = memory::Ref<NavGrid>(level + kLevelNavGrid);
  // The product is taken in 64 bits so that two large sizes cannot wrap to a small one and pass
  // the limit.
  if (g.width <= 0 || g.height <= 0 || int64_t(g.width) * g.height > 0x1000000) return nullptr;
  return &g;
}

// An index outside the grid reads as 0, which to Expand means a cell with no exits.
uint32_t SearchCellWord(const NavGrid& g, int64_t index) {
  if (index < 0 || index >= int64_t(g.width) * g.height) return 0;
  return memory::Load32(g.cells + 4 * uint32_t(index));
}

// Searches and nodes are named by 32-bit guest addresses, with 0 as the null link. These two
// helpers turn an address into a reference, so a write through it changes the guest's own copy.
PathSearch& S(uint32_t self) { return memory::Ref<PathSearch>(self); }
PathNode& N(uint32_t node) { return memory::Ref<PathNode>(node); }

// The window of a footprint width: offsets lo .. hi around its centre cell.
struct SearchWindow {
  int32_t lo, hi;
};
// An odd width is centred: 3 gives -1 .. 1. An even width reaches one cell further on the low
// side: 4 gives -2 .. 1.
SearchWindow WindowOf(int32_t width) {
  const int32_t half = width / 2;
  return {-half, width - half - 1};
}

void AppendChild(PathNode& parent, uint32_t child) {
  // Each node is expanded once, with at most eight candidates.
  if (parent.childCount >= 0 && parent.childCount < 8) parent.children[parent.childCount] = child;
  // The count rises even when no slot was free, so a reader of children has to cap it at eight, as
  // PropagateCost does.
  ++parent.childCount;
}

void FreeNodeList(X86Context& c, uint32_t head) {
  for (uint32_t n = head; n;) {
    // The link is read before the block goes back, since the pool owns the memory from then on.
    const uint32_t next = N(n).next;
    kBlockPoolFree(c, kPathNodePool, n);
    n = next;
  }
}

}  // namespace

// Forgets the open and closed lists without freeing their nodes, which is why Clear calls
// FreeLists first.
void PathSearch::Reset(uint32_t self) {
  PathSearch& s = S(self);
  s.startCell = s.goalCell = -1;
  s.open = s.closed = s.current = s.stack = 0;
  s.heuristic = kPathEuclidean;
  s.stop = 0;
  s.ignoreMask = 0;
}
GUEST_ROUTINE(0x62371, PathSearch::Reset, Thiscall);

void PathSearch::FreeLists(X86Context& c, uint32_t self) {
  FreeNodeList(c, S(self).open);
  FreeNodeList(c, S(self).closed);
  S(self).open = S(self).closed = 0;
}
GUEST_ROUTINE(0x62393, PathSearch::FreeLists, Thiscall);

void PathSearch::Clear(X86Context& c, uint32_t self) {
  FreeLists(c, self);
  Reset(self);
}
GUEST_ROUTINE(0x63125, PathSearch::Clear, Thiscall);

void PathSearch::FreeOpen(X86Context& c, uint32_t self) {
  FreeNodeList(c, S(self).open);
  S(self).open = 0;
}
GUEST_ROUTINE(0x624D8, PathSearch::FreeOpen, Thiscall);

uint32_t PathSearch::PopOpen(uint32_t self) {
  PathSearch& s = S(self);
  const uint32_t node = s.open;
  if (node == 0) return 0;
  s.open = N(node).next;
  // A node has a single next link and so sits in one list at a time; its old link must be read
  // before this line overwrites it. Once on the closed list, the node is still found by FreeLists.
  N(node).next = s.closed;
  s.closed = node;
  return node;
}
GUEST_ROUTINE(0x623E4, PathSearch::PopOpen, Thiscall);

// A node entering an empty list also loses its parent link: the first neighbour opened after
// the list ran empty starts a path of its own.
void PathSearch::InsertOpen(uint32_t self, uint32_t node) {
  PathSearch& s = S(self);
  PathNode& n = N(node);
  if (s.open == 0) {
    s.open = node;
    n.next = 0;
    n.parent = 0;
    return;
  }
  uint32_t prev = 0, at = s.open;
  // The strict comparison puts a node before older ones of equal cost. Inserting costs 50, 30, 50,
  // 70 gives 30, the later 50, the earlier 50, 70.
  while (at && N(at).f < n.f) {
    prev = at;
    at = N(at).next;
  }
  n.next = at;
  if (prev)
    N(prev).next = node;
  else
    s.open = node;
}
GUEST_ROUTINE(0x62417, PathSearch::InsertOpen, Thiscall);

// Counts the parent chain of the first open node, the one Step would take next, and not the
// longest chain in the list. The count ends at one past the limit, so even a very long chain costs
// a bounded walk. An empty list gives 0, which Expand uses as its test for emptiness.
int32_t PathSearch::OpenDepth(uint32_t self) {
  int32_t depth = 0;
  for (uint32_t n = S(self).open; n && depth < kPathDepthLimit + 1; n = N(n).parent) ++depth;
  return depth;
}
GUEST_ROUTINE(0x62463, PathSearch::OpenDepth, Thiscall);

void PathSearch::PushStack(X86Context& c, uint32_t self, uint32_t node) {
  const uint32_t entry = kBlockPoolAlloc(c, kPathStackPool);
  // With the pool empty the node is dropped without notice: PropagateCost has already lowered its
  // cost, but its descendants keep their old ones.
  if (entry == 0) return;
  memory::Ref<PathStackEntry>(entry) = {node, S(self).stack};
  S(self).stack = entry;
}
GUEST_ROUTINE(0x62478, PathSearch::PushStack, Thiscall);

// Needs a non-empty stack, which both callers check first. The entry is copied out before its
// block is freed.
uint32_t PathSearch::PopStack(X86Context& c, uint32_t self) {
  const uint32_t top = S(self).stack;
  const PathStackEntry e = memory::Ref<PathStackEntry>(top);
  S(self).stack = e.next;
  kBlockPoolFree(c, kPathStackPool, top);
  return e.node;
}
GUEST_ROUTINE(0x624BD, PathSearch::PopStack, Thiscall);

int32_t PathSearch::Heuristic(X86Context& c, uint32_t self, int32_t, int32_t cell, int32_t goal) {
  const uint8_t kind = S(self).heuristic;
  if (kind == kPathEuclidean) {
    guest::StackFrame frame(c);
    const uint32_t p = frame.Alloc(8), q = frame.Alloc(8);
    kSearchCellToPoint(c, p, cell);
    kSearchCellToPoint(c, q, goal);
    const fpu::HeldWord word(c);
    const float px = memory::LoadF32(p), py = memory::LoadF32(p + 4);
    const float qx = memory::LoadF32(q), qy = memory::LoadF32(q + 4);
    double sum;
    // At 24 bits in round-to-nearest, with coordinates that are zeros or within [2^-40, 2^40),
    // every step's result is a zero or lies in float's normal range, where a step done in float
    // gives the bits of the step done in double and rounded to 24 bits.
    if (word.SingleNearest() && fpu::ZeroOrWithin(px, 40) && fpu::ZeroOrWithin(py, 40) &&
        fpu::ZeroOrWithin(qx, 40) && fpu::ZeroOrWithin(qy, 40)) {
      const float dx = px - qx, dy = py - qy;
      sum = dx * dx + dy * dy;
    } else {
      const double dx = fpu::Round(word, double(px) - qx);
      const double dy = fpu::Round(word, double(py) - qy);
      sum = fpu::Round(word, fpu::Round(word, dx * dx) + fpu::Round(word, dy * dy));
    }
    // Adding a half before truncating rounds to the nearest whole number. Points 72 and 24 apart
    // give 75.89 + 0.5, hence 76. The root itself is taken in double and rounded only after the
    // half is added.
    return fpu::Truncate(fpu::Round(word, std::sqrt(sum) + double(math::kHalf())));
  }
  const NavGrid* g = SearchGrid();
  if (g == nullptr) return 0;
  const int32_t dx = std::abs(cell % g->width - goal % g->width);
  const int32_t dy = std::abs(cell / g->width - goal / g->width);
  // Each diagonal step replaces two straight ones and saves 14. For dx = 3 and dy = 1 this is 24 *
  // 4 - 14 = 82, the same as two straight steps at 24 and one diagonal at 34. A kind that is
  // neither Euclidean nor octile falls through to the Manhattan sum.
  if (kind == kPathOctile) return kPathStraightCost * (dx + dy) - 14 * (dx < dy ? dx : dy);
  return kPathStraightCost * (dx + dy);
}
GUEST_ROUTINE(0x63135, PathSearch::Heuristic, Thiscall);

uint8_t PathSearch::CreateStartNode(X86Context& c, uint32_t self) {
  const uint32_t node = kBlockPoolAlloc(c, kPathNodePool);
  PathSearch& s = S(self);
  s.stop = 0;
  if (node == 0) return 0;
  PathNode& n = N(node);
  n.column = int16_t(s.startColumn);
  n.row = int16_t(s.startRow);
  for (uint32_t& child : n.children) child = 0;
  n.childCount = 0;
  n.parent = n.next = 0;
  n.g = 0;
  n.h = Heuristic(c, self, s.startCell, s.startCell, s.goalCell);
  n.f = n.h;
  n.cell = s.startCell;
  // The new node replaces the whole open list, so Begin frees the old lists beforehand. Setting
  // best here gives ConsiderNeighbour a node to compare with from the first neighbour on.
  s.best = s.open = node;
  return 1;
}
GUEST_ROUTINE(0x63220, PathSearch::CreateStartNode, Thiscall);

uint8_t PathSearch::Begin(X86Context& c, uint32_t self, int32_t start, int32_t goal, float radius, float goalRadius,
                          uint32_t ignore, uint32_t kind) {
  PathSearch& s = S(self);
  // Only the low 16 bits of the mask and the low 8 of the kind are kept: 0x12345 becomes 0x2345.
  s.ignoreMask = uint16_t(ignore);
  s.stop = 0;
  s.heuristic = uint8_t(kind);
  s.current = 0;
  while (s.stack) PopStack(c, self);
  // With a factor of -1/24 and a radius of 24, (0.5 + 24) * 2 * -1/24 is -2.04, so m is -2. The
  // width is then 3, r is 2 and the squared radius 4. The goal window is worked out the same way
  // but without the added half.
  const double c1 = math::kTwo(), c2 = kNavRadiusCells();
  const int32_t m =
      fpu::Truncate(fpu::Round(c, fpu::Round(c, fpu::Round(c, double(math::kHalf()) + radius) * c1) * c2));
  // 32-bit arithmetic as the guest does it: the words wrap rather than overflow.
  NavAreaWidth = int32_t(1u - uint32_t(m));
  NavGoalWindow = int32_t(1u - uint32_t(fpu::Truncate(fpu::Round(c, fpu::Round(c, c1 * goalRadius) * c2))));
  const int32_t r = int32_t(2u - uint32_t(m)) / 2;
  NavAreaRadius2 = int32_t(uint32_t(r) * uint32_t(r));
  s.startCell = start;
  s.goalCell = goal;
  const NavGrid* g = SearchGrid();
  if (g == nullptr) {
    FreeLists(c, self);
    return 0;
  }
  s.startColumn = start % g->width;
  s.startRow = start / g->width;
  s.goalColumn = goal % g->width;
  s.goalRow = goal / g->width;
  FreeLists(c, self);
  return CreateStartNode(c, self);
}
GUEST_ROUTINE(0x63877, PathSearch::Begin, Thiscall);

// Finishing leaves both lists in place, so the path can be read from the nodes; running out of
// open nodes, or losing the grid, frees them.
uint8_t PathSearch::Step(X86Context& c, uint32_t self) {
  const uint32_t node = PopOpen(self);
  PathSearch& s = S(self);
  s.current = node;
  const NavGrid* g = SearchGrid();
  if (node == 0 || g == nullptr) {
    FreeLists(c, self);
    return kPathNone;
  }
  const int32_t cell = N(node).cell;
  const int32_t dx = std::abs(cell % g->width - s.goalColumn);
  const int32_t dy = std::abs(cell / g->width - s.goalRow);
  // The goal counts as reached within half a footprint, measured in straight steps: a width of 3
  // accepts a cell directly beside the goal but not one diagonal to it.
  if (NavAreaWidth / 2 >= dx + dy) return kPathFinished;
  // After an early stop the search also reports finished, so best may then lie short of the goal.
  if (s.stop) return kPathFinished;
  Expand(c, self, node);
  return kPathRunning;
}
GUEST_ROUTINE(0x64319, PathSearch::Step, Thiscall);

void PathSearch::Expand(X86Context& c, uint32_t self, uint32_t node) {
  const NavGrid* g = SearchGrid();
  if (g == nullptr) return;
  const PathSearch& s = S(self);
  const PathNode& n = N(node);
  const uint32_t word = SearchCellWord(*g, n.cell);
  const SearchWindow w = WindowOf(NavAreaWidth);
  guest::StackFrame frame(c);
  // The candidates are scratch nodes in the guest stack frame, because the area test and
  // ConsiderNeighbour take guest addresses. Pool blocks are spent only on cells that turn out to
  // be new.
  const uint32_t candidates = frame.Alloc(8 * sizeof(PathNode));
  bool accepted[8] = {};
  int32_t count = 0;
  for (int i = 0; i < 8; ++i) {
    const uint32_t at = candidates + uint32_t(i) * sizeof(PathNode);
    PathNode& k = N(at);
    k.column = int16_t(n.column + kNavStepColumn[i]);
    k.row = int16_t(n.row + kNavStepRow[i]);
    k.cell = int32_t(k.row) * g->width + k.column;
    // Cells under the footprint at the start are accepted whatever their exits or blockers say, so
    // a search that begins against an obstacle can still leave it. With a width of 1 this covers
    // the start cell alone.
    const bool inStart = k.column >= s.startColumn + w.lo && k.column <= s.startColumn + w.hi &&
                         k.row >= s.startRow + w.lo && k.row <= s.startRow + w.hi;
    const bool open = (NavOptions & 0x400) || (word & (1u << i)) || inStart;
    if (!open) continue;
    if (NavIsAreaFree(node, at, s.goalCell, s.ignoreMask) || inStart) {
      accepted[i] = true;
      ++count;
    }
  }
  if (count == 0) return;
  // A diagonal step needs both orthogonal steps beside it.
  for (int side : {1, 3, 5, 7}) {
    // Odd directions are straight and even ones diagonal. A refused 7 removes 6 and, through the
    // wrap, 0.
    if (accepted[side]) continue;
    accepted[side - 1] = false;
    accepted[(side + 1) % 8] = false;
  }
  for (int i = 0; i < 8; ++i) {
    if (!accepted[i]) continue;
    if (!ConsiderNeighbour(c, self, node, candidates + uint32_t(i) * sizeof(PathNode), i)) {
      // A failure here means the node pool is empty. If other nodes are open, the next Step
      // finishes with the best so far; if none are, it finds the list empty and reports no path.
      if (OpenDepth(self) > 0) S(self).stop = 1;
      return;
    }
    if (S(self).stop) return;
  }
}
GUEST_ROUTINE(0x6404B, PathSearch::Expand, Thiscall);

// Returns 0 only when a new node is needed and the pool has none; a cell already known returns 1
// whether or not its cost improved.
uint8_t PathSearch::ConsiderNeighbour(X86Context& c, uint32_t self, uint32_t parent, uint32_t candidate,
                                      int32_t direction) {
  PathSearch& s = S(self);
  PathNode& p = N(parent);
  const int32_t g = p.g + PathStepCost(c, parent, candidate, direction);
  const int32_t cell = N(candidate).cell;
  // A node already known keeps its place in its list; a cheaper way to a closed one spreads on.
  for (const bool closed : {false, true}) {
    const uint32_t n = PathFindNode(closed ? s.closed : s.open, cell);
    if (n == 0) continue;
    // The link is added even when this route is no cheaper, so that a later drop in the parent's
    // cost can still reach the node.
    AppendChild(p, n);
    if (g < N(n).g) {
      N(n).f = N(n).h + g;
      N(n).parent = parent;
      N(n).g = g;
      if (closed) PropagateCost(c, self, n);
    }
    return 1;
  }
  const uint32_t node = kBlockPoolAlloc(c, kPathNodePool);
  if (node == 0) return 0;
  PathNode& n = N(node);
  const PathNode& k = N(candidate);
  n.column = k.column;
  n.row = k.row;
  n.cell = k.cell;
  n.childCount = 0;
  n.parent = parent;
  n.g = g;
  n.h = Heuristic(c, self, s.startCell, n.cell, s.goalCell);
  n.f = g + n.h;
  for (uint32_t& child : n.children) child = 0;
  n.next = 0;
  const PathNode& best = N(s.best);
  // Best is the node with the lowest estimate to the goal, and among equals the one cheaper to
  // reach.
  if (n.h < best.h || (n.h == best.h && n.g < best.g)) s.best = node;
  InsertOpen(self, node);
  AppendChild(N(parent), node);
  // The chain measured belongs to whichever node now heads the open list, which need not be the
  // new one.
  if (OpenDepth(self) >= kPathDepthLimit) s.stop = 1;
  return 1;
}
GUEST_ROUTINE(0x63957, PathSearch::ConsiderNeighbour, Thiscall);

// Open nodes whose cost drops keep their place in the open list.
void PathSearch::PropagateCost(X86Context& c, uint32_t self, uint32_t node) {
  auto lower = [&](uint32_t from) {
    const PathNode& p = N(from);
    const int32_t count = p.childCount < 8 ? p.childCount : 8;
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t child = N(from).children[i];
      PathNode& k = N(child);
      // The direction between the two is not stored, so -1 makes PathStepCost work it out from
      // their positions.
      const int32_t g = N(from).g + PathStepCost(c, from, child, -1);
      if (g < k.g) {
        k.g = g;
        k.f = k.h + g;
        k.parent = from;
        PushStack(c, self, child);
      }
    }
  };
  lower(node);
  while (S(self).stack) lower(PopStack(c, self));
}
GUEST_ROUTINE(0x63293, PathSearch::PropagateCost, Thiscall);

// The walk's next link is read straight from the guest base plus the link (one load after
// another, no addition between them); the cell beside it is read on its own.
uint32_t PathFindNode(uint32_t head, int32_t cell) {
  for (uint32_t n = head; n; n = N(n).next)
    if (int32_t(memory::Load32(n + uint32_t(offsetof(PathNode, cell)))) == cell) return n;
  return 0;
}
GUEST_ROUTINE(0x623FE, PathFindNode, Cdecl);

int32_t PathStepCost(X86Context& c, uint32_t a, uint32_t b, int32_t direction) {
  if (direction != -1) return (direction & 1) ? kPathStraightCost : kPathDiagonalCost;
  guest::StackFrame frame(c);
  const uint32_t pa = frame.Alloc(8), pb = frame.Alloc(8);
  kSearchCellToPointInt(c, N(a).cell, pa, pa + 4);
  kSearchCellToPointInt(c, N(b).cell, pb, pb + 4);
  const int32_t dx = int32_t(memory::Load32(pb) - memory::Load32(pa));
  const int32_t dy = int32_t(memory::Load32(pb + 4) - memory::Load32(pa + 4));
  // Cell points lie 24 apart, so a straight neighbour is at a squared distance of 576 and a
  // diagonal one at 1152. Any other distance is charged as diagonal. The products are widened to
  // 64 bits against overflow.
  return int64_t(dx) * dx + int64_t(dy) * dy == 576 ? kPathStraightCost : kPathDiagonalCost;
}
GUEST_ROUTINE(0x6230D, PathStepCost, Cdecl);

// Tests each cell of a disc around the candidate and refuses at the first that blocks. In a cell
// word the low byte holds the exits, and zero there makes a wall; bits 16 to 23 are blockers that
// the ignore mask or the goal window can excuse; any bit from 24 up blocks regardless.
uint32_t NavIsAreaFree(uint32_t, uint32_t candidate, int32_t goal, uint32_t ignore) {
  const NavGrid* g = SearchGrid();
  if (g == nullptr) return 0;
  const PathNode& k = N(candidate);
  if (k.column < 0 || k.row < 0 || k.column >= g->width || k.row >= g->height) return 0;
  const SearchWindow area = WindowOf(NavAreaWidth), window = WindowOf(NavGoalWindow);
  const int32_t goalColumn = goal % g->width, goalRow = goal / g->width;
  const int32_t column = k.cell % g->width, row = k.cell / g->width;
  const int64_t count = int64_t(g->width) * g->height;
  for (int32_t i = area.lo; i <= area.hi; ++i) {
    for (int32_t j = area.lo; j <= area.hi; ++j) {
      // Trims the square to a disc: with a width of 3 and a squared radius of 1 the four corners,
      // at 2, are skipped.
      if (int64_t(i) * i + int64_t(j) * j > NavAreaRadius2) continue;
      const int64_t x = int64_t(column) + i, y = int64_t(row) + j;
      const int64_t index = y * g->width + x;
      if (index < 0 || index >= count) return 0;
      const uint32_t cell = memory::Load32(g->cells + 4 * uint32_t(index));
      if (!(NavOptions & 0x400) && (cell & 0xFF) == 0) {
        // A wall is let through only as the goal cell itself, and only without any of the top
        // eight bits.
        if (!(index == goal && cell < 0x01000000)) return 0;
      } else if (cell > 0x00FFFFFF) {
        return 0;
      }
      if (((cell >> 16) & ~ignore) == 0) continue;
      // An unignored blocker is tolerated near the goal. For a goal in column 9, a window of 9
      // spans columns 5 to 13 and excuses one in column 6; a window of 5 spans 7 to 11 and does
      // not.
      const bool inGoalWindow = x >= goalColumn + window.lo && x <= goalColumn + window.hi &&
                                y >= goalRow + window.lo && y <= goalRow + window.hi;
      if (!inGoalWindow) return 0;
    }
  }
  return 1;
}
GUEST_ROUTINE(0x621A0, NavIsAreaFree, Cdecl);

}  // namespace core
