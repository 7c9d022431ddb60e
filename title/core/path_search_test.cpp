#include <cmath>
#include <set>
#include <vector>

#include "host/runtime/fpu.h"
#include "host/testing/guest_test.h"
#include "title/core/object_system.h"
#include "title/core/paths.h"
#include "title/math/constants.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kBeginAt = 0x63877, kPathSearchStepAt = 0x64319, kInsertOpenAt = 0x62417, kPopOpenAt = 0x623E4;
constexpr uint32_t kOpenDepthAt = 0x62463, kHeuristicAt = 0x63135, kExpandAt = 0x6404B, kConsiderAt = 0x63957;
constexpr uint32_t kAreaFreeAt = 0x621A0, kStepCostAt = 0x6230D;

// A grid of 12 x 12 cells, every exit open, with cell 0 at the reference point (0, 0). The
// radius factor is negative as in the image, so footprint widths come out as 1 + cells.
class PathSearchTest : public testing_guest::GuestTest {
 protected:
  static constexpr int32_t kWidth = 12;

  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(math::kHalf.kAddress, 0.5f);
    PlantF32(math::kTwo.kAddress, 2.0f);
    PlantF32(kNavRadiusCells.kAddress, -1.0f / 24);
    const uint32_t level = Alloc(64);
    cells = Alloc(4 * kWidth * kWidth);
    for (int32_t i = 0; i < kWidth * kWidth; ++i) SetCell(i, 0xFF);
    memory::Ref<NavGrid>(level + kLevelNavGrid) = {0, 0, kWidth, kWidth, cells};
    PlantU32(kCurrentLevel, level);
    NavOptions = ~0x400u;  // every option but the one that opens the walls
    // The block pools: a fixed number of blocks each, handed out and taken back.
    Fake<Thiscall, uint32_t(uint32_t)>(0x55CB7, [this](uint32_t pool) -> uint32_t {
      std::vector<uint32_t>& free = pool == kPathNodePool ? freeNodes : freeEntries;
      EXPECT_TRUE(pool == kPathNodePool || pool == kPathStackPool);
      if (free.empty()) return 0;
      const uint32_t block = free.back();
      free.pop_back();
      return block;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x559CB, [this](uint32_t pool, uint32_t block) {
      (pool == kPathNodePool ? freeNodes : freeEntries).push_back(block);
    });
    SetPools(400, 64);
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x61F51, [](uint32_t out, int32_t index) {
      memory::StoreF32(out, float(index % kWidth * 24));
      memory::StoreF32(out + 4, float(index / kWidth * 24));
      return out;
    });
    Fake<Cdecl, int32_t(int32_t, uint32_t, uint32_t)>(0x61F16, [](int32_t index, uint32_t x, uint32_t y) {
      memory::Store32(x, uint32_t(index % kWidth * 24));
      memory::Store32(y, uint32_t(index / kWidth * 24));
      return int32_t(index / kWidth * 24);
    });
    search = Alloc(sizeof(PathSearch));
    Call<Thiscall, void(uint32_t)>(0x62371, search);
  }
  void SetPools(size_t nodes, size_t entries) {
    freeNodes.clear();
    freeEntries.clear();
    for (size_t i = 0; i < nodes; ++i) freeNodes.push_back(Alloc(64));
    for (size_t i = 0; i < entries; ++i) freeEntries.push_back(Alloc(8));
    nodeCount = nodes;
  }
  void SetCell(int32_t index, uint32_t word) { memory::Store32(cells + 4 * uint32_t(index), word); }
  static int32_t At(int32_t column, int32_t row) { return row * kWidth + column; }

  bool Begin(int32_t start, int32_t goal, float radius = 0, float goalRadius = 0, uint32_t ignore = 0,
             uint32_t kind = kPathOctile, uint32_t s = 0) {
    return Call<Thiscall, bool(uint32_t, int32_t, int32_t, float, float, uint32_t, uint32_t)>(
        kBeginAt, s ? s : search, start, goal, radius, goalRadius, ignore, kind);
  }
  int32_t Depth() { return Call<Thiscall, int32_t(uint32_t)>(kOpenDepthAt, search); }
  uint8_t Step(uint32_t s = 0) { return Call<Thiscall, uint8_t(uint32_t)>(kPathSearchStepAt, s ? s : search); }
  PathSearch& Search() { return memory::Ref<PathSearch>(search); }
  static PathNode& Node(uint32_t n) { return memory::Ref<PathNode>(n); }
  std::set<int32_t> OpenCells() {
    std::set<int32_t> s;
    for (uint32_t n = Search().open; n; n = Node(n).next) s.insert(Node(n).cell);
    return s;
  }
  uint32_t NewNode(int32_t f, int32_t cell = 0) {
    const uint32_t n = Alloc(64);
    Node(n).f = f;
    Node(n).cell = cell;
    Node(n).column = int16_t(cell % kWidth);
    Node(n).row = int16_t(cell / kWidth);
    return n;
  }

  uint32_t cells = 0, search = 0;
  size_t nodeCount = 0;
  std::vector<uint32_t> freeNodes, freeEntries;
};

TEST_F(PathSearchTest, HeuristicKinds) {
  Begin(At(0, 0), At(3, 1));
  struct Case {
    uint8_t kind;
    int32_t estimate;
  };
  // dx = 3, dy = 1: octile 24 x 4 - 14, Manhattan 24 x 4, Euclidean trunc(sqrt(72^2 + 24^2) + 0.5).
  for (const Case& k : {Case{kPathManhattan, 96}, Case{kPathOctile, 82}, Case{kPathEuclidean, 76}, Case{7, 96}}) {
    Search().heuristic = k.kind;
    EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, int32_t, int32_t, int32_t)>(kHeuristicAt, search, 0, At(3, 1),
                                                                            At(0, 0))),
              k.estimate)
        << int(k.kind);
  }
  fpu::ScopedControlWord single(0x07F);
  Search().heuristic = kPathEuclidean;
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, int32_t, int32_t, int32_t)>(kHeuristicAt, search, 0, At(5, 5),
                                                                          At(0, 0))),
            170);  // 169.7 + 0.5
}

// At 24 bits every x87 step of the Euclidean estimate rounds to 24 bits with the double's
// exponent range; the square root is the C runtime's, in double. The points are planted per
// cell: differences whose squares and sums need rounding, coordinates past 2^40 and below 2^-40,
// zeros of both signs.
TEST_F(PathSearchTest, EuclideanEstimateRoundsEveryStepAt24Bits) {
  struct Point {
    float x, y;
  };
  struct Case {
    Point p, q;
  };
  const Case cases[] = {{{3.3f, -7.1f}, {1000.7f, 2e3f}},
                        {{16777215.0f, 3.0f}, {-16777213.0f, 5.0f}},
                        {{4097.25f, -8191.5f}, {-12289.75f, 3.125f}},
                        {{1.5e12f, 1.0f}, {0.0f, 0.0f}},
                        {{1e-13f, 2e-13f}, {3e-13f, -0.0f}},
                        {{0.0f, -0.0f}, {5.0f, 0.0f}},
                        {{1e19f, -3e18f}, {-2e19f, 7e18f}},
                        // Rounding the squares and their sum moves the estimate by one.
                        {{2730.66748046875f, 1547.13818359375f}, {0.0f, 0.0f}},
                        {{127.54803466796875f, -2332.014404296875f}, {0.0f, -0.0f}}};
  static Case planted;
  Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x61F51, [](uint32_t out, int32_t index) {
    const Point point = index == 1 ? planted.p : planted.q;
    memory::StoreF32(out, point.x);
    memory::StoreF32(out + 4, point.y);
    return out;
  });
  Search().heuristic = kPathEuclidean;
  // Nearest, and upwards (which moves the estimates of the points that need rounding).
  for (const uint16_t rounding : {fpu::kRoundNearest, fpu::kRoundUp}) {
    auto r = [rounding](double v) { return fpu::RoundTo24Bits(v, rounding); };
    fpu::ScopedControlWord single(uint16_t(0x07F | rounding));
    for (const Case& k : cases) {
      planted = k;
      const double dx = r(double(k.p.x) - k.q.x), dy = r(double(k.p.y) - k.q.y);
      const int32_t want = fpu::Truncate(r(std::sqrt(r(r(dx * dx) + r(dy * dy))) + 0.5));
      // Twice: the routine gives the same from the same points.
      for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, int32_t, int32_t, int32_t)>(kHeuristicAt, search, 0, 1, 2)), want)
            << "rounding " << rounding << ": " << k.p.x << ", " << k.p.y << " to " << k.q.x << ", " << k.q.y;
    }
  }
}

TEST_F(PathSearchTest, OpenListRunsByAscendingCostLaterEqualsFirst) {
  const uint32_t a = NewNode(50), b = NewNode(30), c2 = NewNode(50), d = NewNode(70), parent = NewNode(0);
  Node(a).parent = parent;
  for (uint32_t n : {a, b, c2, d}) {
    Node(n).parent = parent;
    Call<Thiscall, void(uint32_t, uint32_t)>(kInsertOpenAt, search, n);
  }
  // The first node entered an empty list and lost its parent; the others kept theirs.
  EXPECT_EQ(Node(a).parent, 0u);
  EXPECT_EQ(Node(b).parent, parent);
  std::vector<uint32_t> order;
  while (uint32_t n = Call<Thiscall, uint32_t(uint32_t)>(kPopOpenAt, search)) order.push_back(n);
  EXPECT_EQ(order, (std::vector<uint32_t>{b, c2, a, d}));
  EXPECT_EQ(Search().closed, d);  // most recently closed first
  EXPECT_EQ(Node(d).next, a);

  // The depth follows the parent links from the first open node and stops at 17.
  EXPECT_EQ(Depth(), 0);
  uint32_t chain = 0;
  for (int i = 0; i < 20; ++i) {
    const uint32_t n = NewNode(0);
    Node(n).parent = chain;
    chain = n;
  }
  Search().open = chain;
  EXPECT_EQ(Depth(), 17);
}

TEST_F(PathSearchTest, BeginSetsTheFootprintWindowsAndOpensTheStart) {
  struct Case {
    float radius, goalRadius;
    int32_t width, goalWindow, radius2;
  };
  // m = trunc((0.5 + r) x 2 x -1/24); width 1 - m; radius2 ((2 - m) / 2)^2.
  for (const Case& k : {Case{0, 0, 1, 1, 1}, Case{11.5f, 12, 2, 2, 1}, Case{24, 24, 3, 3, 4},
                        Case{40, 50, 4, 5, 4}}) {
    ASSERT_TRUE(Begin(At(2, 3), At(9, 7), k.radius, k.goalRadius, 0x12345, 0x101));
    EXPECT_EQ(int32_t(NavAreaWidth), k.width) << k.radius;
    EXPECT_EQ(int32_t(NavGoalWindow), k.goalWindow) << k.goalRadius;
    EXPECT_EQ(int32_t(NavAreaRadius2), k.radius2) << k.radius;
  }
  const PathSearch& s = Search();
  EXPECT_EQ(s.startColumn, 2);
  EXPECT_EQ(s.startRow, 3);
  EXPECT_EQ(s.goalColumn, 9);
  EXPECT_EQ(s.goalRow, 7);
  EXPECT_EQ(s.ignoreMask, 0x2345);
  EXPECT_EQ(s.heuristic, 1);
  ASSERT_NE(s.open, 0u);
  EXPECT_EQ(s.best, s.open);
  const PathNode& start = Node(s.open);
  EXPECT_EQ(start.cell, At(2, 3));
  EXPECT_EQ(start.g, 0);
  EXPECT_EQ(start.h, 24 * 11 - 14 * 4);
  EXPECT_EQ(start.f, start.h);
  EXPECT_EQ(freeNodes.size(), nodeCount - 1);  // each Begin gave the earlier start node back

  Call<Thiscall, void(uint32_t)>(0x63125, search);  // Clear: the start node goes back first
  EXPECT_EQ(Search().startCell, -1);
  EXPECT_EQ(Search().heuristic, kPathEuclidean);
  SetPools(0, 4);
  EXPECT_FALSE(Begin(At(2, 3), At(9, 7)));
  EXPECT_EQ(Search().open, 0u);
}

TEST_F(PathSearchTest, AreaTestCoversTheFootprintDisc) {
  // Candidate (5, 5); goal (9, 5). Soft bit 0x4 at (6, 5), hard bit at (4, 4), wall at (9, 5).
  SetCell(At(6, 5), 0x000400FF);
  SetCell(At(4, 4), 0x010000FF);
  SetCell(At(9, 5), 0x00000000);
  struct Case {
    int32_t column, width, radius2, goalWindow;
    uint32_t ignore, options;
    uint32_t free;
  };
  for (const Case& k : {
           Case{5, 1, 0, 1, 0, 0, 1},      // only the candidate's own cell
           Case{5, 3, 1, 1, 0, 0, 0},      // the disc reaches the soft bit at (6, 5)
           Case{5, 3, 1, 1, 0x4, 0, 1},    // ignored
           Case{5, 3, 1, 5, 0, 0, 0},      // (6, 5) is outside a goal window of 5 around (9, 5)
           Case{5, 3, 1, 9, 0, 0, 1},      // inside a window of 9
           Case{5, 3, 2, 1, 0x4, 0, 0},    // the corners reach the hard bit at (4, 4)
           Case{5, 3, 2, 9, 0x4, 0, 0},    // which no window accepts
           Case{10, 3, 1, 1, 0, 0, 1},     // the wall at (9, 5) is the goal cell
           Case{8, 3, 1, 1, 0, 0, 1},      // ... from either side
           Case{-1, 1, 0, 1, 0, 0, 0},     // off the grid
           Case{12, 1, 0, 1, 0, 0, 0},
       }) {
    NavAreaWidth = k.width;
    NavAreaRadius2 = k.radius2;
    NavGoalWindow = k.goalWindow;
    const uint32_t candidate = NewNode(0, At(5, 5));
    Node(candidate).column = int16_t(k.column);
    Node(candidate).cell = At(5, 5) + (k.column - 5);
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, int32_t, uint32_t)>(kAreaFreeAt, 0u, candidate, At(9, 5),
                                                                           k.ignore)),
              k.free)
        << "column " << k.column << " width " << k.width << " r2 " << k.radius2 << " window " << k.goalWindow;
  }
  // A wall that is not the goal blocks, unless every wall is opened; a hard bit blocks the goal too.
  NavAreaWidth = 1;
  NavAreaRadius2 = 0;
  const uint32_t candidate = NewNode(0, At(2, 2));
  SetCell(At(2, 2), 0);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, int32_t, uint32_t)>(kAreaFreeAt, 0u, candidate, 0, 0u)), 0u);
  NavOptions = 0x400;
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, int32_t, uint32_t)>(kAreaFreeAt, 0u, candidate, 0, 0u)), 1u);
  NavOptions = ~0x400u;
  SetCell(At(2, 2), 0x01000000);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, int32_t, uint32_t)>(kAreaFreeAt, 0u, candidate, At(2, 2), 0u)),
            0u);
}

TEST_F(PathSearchTest, StepCosts) {
  const uint32_t a = NewNode(0, At(3, 3));
  struct Case {
    int32_t cell, direction, cost;
  };
  for (const Case& k : {Case{At(4, 3), -1, 24}, Case{At(3, 2), -1, 24}, Case{At(4, 4), -1, 34},
                        Case{At(5, 3), -1, 34}, Case{At(3, 3), 3, 24}, Case{At(3, 3), 0, 34}, Case{At(3, 3), 7, 24},
                        Case{At(3, 3), 6, 34}}) {
    const uint32_t b = NewNode(0, k.cell);
    EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(kStepCostAt, a, b, k.direction)), k.cost)
        << k.cell << " " << k.direction;
  }
}

TEST_F(PathSearchTest, StartWithinHalfTheFootprintFinishesAtOnce) {
  ASSERT_TRUE(Begin(At(4, 4), At(5, 5), 24));  // width 3: half 1 < Manhattan 2
  EXPECT_EQ(Step(), kPathRunning);
  ASSERT_TRUE(Begin(At(4, 4), At(5, 4), 24));  // Manhattan 1
  const uint32_t start = Search().open;
  EXPECT_EQ(Step(), kPathFinished);
  EXPECT_EQ(Search().best, start);
  EXPECT_EQ(Search().current, start);
}

TEST_F(PathSearchTest, StartWithoutExitsOpensNothingAndThenReportsNoPath) {
  SetCell(At(4, 4), 0x00);  // no exit bits; the neighbours are open but unreachable
  ASSERT_TRUE(Begin(At(4, 4), At(9, 9)));
  EXPECT_EQ(Step(), kPathRunning);
  EXPECT_EQ(Search().open, 0u);
  EXPECT_EQ(Step(), kPathNone);
  EXPECT_EQ(Search().closed, 0u);
  EXPECT_EQ(freeNodes.size(), nodeCount);
  // With option bit 0x400 every exit counts as open: the first step opens all eight neighbours.
  NavOptions = 0x400;
  ASSERT_TRUE(Begin(At(4, 4), At(9, 9)));
  EXPECT_EQ(Step(), kPathRunning);
  EXPECT_EQ(OpenCells(), (std::set<int32_t>{At(3, 3), At(4, 3), At(5, 3), At(3, 4), At(5, 4), At(3, 5), At(4, 5),
                                            At(5, 5)}));
}

TEST_F(PathSearchTest, DiagonalsNeedBothOrthogonalSteps) {
  ASSERT_TRUE(Begin(At(5, 5), At(5, 10)));
  SetCell(At(5, 4), 0);  // direction 1 (up) refused: 0 and 2 go with it
  const uint32_t start = Search().open;
  ASSERT_EQ(Step(), kPathRunning);
  EXPECT_EQ(OpenCells(), (std::set<int32_t>{At(6, 5), At(6, 6), At(5, 6), At(4, 6), At(4, 5)}));
  EXPECT_EQ(Node(start).childCount, 5);
  // The cell down (direction 5) is nearest the goal: it becomes the best node.
  EXPECT_EQ(Node(Search().best).cell, At(5, 6));
}

TEST_F(PathSearchTest, SearchFindsItsWayAroundAWall) {
  // A wall across column 6 from row 0 to row 8; the way round passes below it.
  for (int32_t row = 0; row <= 8; ++row) SetCell(At(6, row), 0);
  ASSERT_TRUE(Begin(At(3, 4), At(9, 4)));
  int steps = 0;
  uint8_t r;
  while ((r = Step()) == kPathRunning) ASSERT_LT(++steps, 200);
  ASSERT_EQ(r, kPathFinished);
  EXPECT_EQ(Node(Search().best).cell, At(9, 4));
  EXPECT_EQ(Node(Search().current).cell, At(9, 4));
  for (uint32_t list : {Search().open, Search().closed})
    for (uint32_t n = list; n; n = Node(n).next)
      EXPECT_FALSE(Node(n).cell % kWidth == 6 && Node(n).cell / kWidth <= 8) << Node(n).cell;
}

TEST_F(PathSearchTest, RunningOutOfNodesEndsWithTheBestSoFar) {
  ASSERT_TRUE(Begin(At(1, 1), At(10, 10)));
  SetPools(3, 8);  // the start node came from the earlier pool
  EXPECT_EQ(Step(), kPathRunning);  // three neighbours opened, the fourth finds no node
  EXPECT_EQ(OpenCells().size(), 3u);
  EXPECT_EQ(Search().stop, 1);
  EXPECT_EQ(Step(), kPathFinished);
  EXPECT_NE(Search().best, 0u);
}

TEST_F(PathSearchTest, SixteenNodesOnTheFirstOpenChainStopTheSearch) {
  for (int32_t chain : {14, 15}) {
    ASSERT_TRUE(Begin(At(0, 0), At(11, 11)));
    uint32_t parent = 0;
    for (int32_t i = 0; i < chain; ++i) {
      const uint32_t n = NewNode(0, At(i % kWidth, 6));
      Node(n).parent = parent;
      parent = n;
    }
    // The new node (f = 34 + 34) goes before the start node (f = 374): its chain is chain + 1 long.
    const uint32_t candidate = NewNode(0, At(10, 10));
    EXPECT_TRUE(
        (Call<Thiscall, bool(uint32_t, uint32_t, uint32_t, int32_t)>(kConsiderAt, search, parent, candidate, 4)));
    const uint32_t opened = Search().open;
    EXPECT_EQ(Node(opened).cell, At(10, 10));
    EXPECT_EQ(Node(opened).f, 68);
    EXPECT_EQ(Node(opened).parent, parent);
    EXPECT_EQ(Search().best, opened);
    EXPECT_EQ(Search().stop, chain == 15 ? 1 : 0);
    EXPECT_EQ(Step(), chain == 15 ? kPathFinished : kPathRunning) << chain;
  }
}

TEST_F(PathSearchTest, ACheaperWayToAClosedNodeSpreadsToItsChildren) {
  ASSERT_TRUE(Begin(At(0, 0), At(11, 11)));
  // Closed nodes A (4, 4) -> B (5, 4) -> C (6, 4) with costs that a new parent beside A lowers.
  const uint32_t a = NewNode(0, At(4, 4)), b = NewNode(0, At(5, 4)), c3 = NewNode(0, At(6, 4));
  Node(a).g = 200;
  Node(b).g = 224;
  Node(c3).g = 248;
  Node(a).children[0] = b;
  Node(a).childCount = 1;
  Node(b).children[0] = c3;
  Node(b).childCount = 1;
  Node(a).next = b;
  Node(b).next = c3;
  Search().closed = a;
  const uint32_t parent = NewNode(0, At(4, 3));
  Node(parent).g = 10;
  const uint32_t candidate = NewNode(0, At(4, 4));
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t, uint32_t, uint32_t, int32_t)>(kConsiderAt, search, parent, candidate, 5)));
  EXPECT_EQ(Node(a).g, 34);
  EXPECT_EQ(Node(a).parent, parent);
  EXPECT_EQ(Node(b).g, 58);
  EXPECT_EQ(Node(b).parent, a);
  EXPECT_EQ(Node(c3).g, 82);
  EXPECT_EQ(Node(c3).f, Node(c3).h + 82);
  EXPECT_EQ(Node(parent).children[0], a);
  EXPECT_EQ(Search().stack, 0u);
  EXPECT_EQ(freeEntries.size(), 64u);

  // Without stack entries the children are still lowered, their descendants not.
  SetPools(8, 0);
  Node(a).g = 200;
  Node(b).g = 224;
  Node(c3).g = 248;
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t, uint32_t, uint32_t, int32_t)>(kConsiderAt, search, parent, candidate, 5)));
  EXPECT_EQ(Node(a).g, 34);
  EXPECT_EQ(Node(b).g, 58);
  EXPECT_EQ(Node(c3).g, 248);
}

TEST_F(PathSearchTest, ALaterBeginWidensTheFootprintOfRunningSearches) {
  // A soft blocker at (5, 6). The search from (2, 5) expands (3, 5) second; a footprint of one
  // cell opens (4, 5) beside the blocker, the three-cell one that another search's Begin sets does not.
  SetCell(At(5, 6), 0x000100FF);
  const uint32_t other = Alloc(sizeof(PathSearch));
  for (bool widened : {false, true}) {
    ASSERT_TRUE(Begin(At(2, 5), At(11, 5), 0));
    ASSERT_EQ(Step(), kPathRunning);
    if (widened) {
      ASSERT_TRUE(Begin(At(1, 1), At(2, 10), 24, 0, 0, kPathOctile, other));
    }
    ASSERT_EQ(Step(), kPathRunning);
    EXPECT_EQ(Node(Search().current).cell, At(3, 5));
    EXPECT_EQ(OpenCells().count(At(4, 5)), widened ? 0u : 1u);
  }
}

TEST_F(PathSearchTest, ExpandStopsOnAFullPoolAndKeepsWhatItOpened) {
  ASSERT_TRUE(Begin(At(5, 5), At(11, 11)));
  const uint32_t start = Search().open;
  Call<Thiscall, uint32_t(uint32_t)>(kPopOpenAt, search);
  SetPools(0, 0);
  Call<Thiscall, void(uint32_t, uint32_t)>(kExpandAt, search, start);
  EXPECT_EQ(Search().open, 0u);
  EXPECT_EQ(Search().stop, 0);  // nothing open: the next step reports no path
  EXPECT_EQ(Step(), kPathNone);
}

// Freeing the open list hands every open node back to the pool and leaves the closed ones.
TEST_F(PathSearchTest, FreeOpenReturnsOnlyTheOpenNodes) {
  freeNodes.clear();
  const uint32_t a = NewNode(10), b = NewNode(20), d = NewNode(30), closed = NewNode(5);
  for (uint32_t n : {a, b, d}) Call<Thiscall, void(uint32_t, uint32_t)>(kInsertOpenAt, search, n);
  Search().closed = closed;
  Call<Thiscall, void(uint32_t)>(0x624D8, search);
  EXPECT_EQ(freeNodes, (std::vector<uint32_t>{a, b, d}));
  EXPECT_EQ(Search().open, 0u);
  EXPECT_EQ(Search().closed, closed);
  Call<Thiscall, void(uint32_t)>(0x624D8, search);  // an empty list frees nothing
  EXPECT_EQ(freeNodes.size(), 3u);
}

}  // namespace
}  // namespace core
