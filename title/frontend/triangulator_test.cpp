#include "title/frontend/triangulator.h"

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "host/runtime/fpu.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_testing.h"
#include "title/libs/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;

using Points = std::vector<std::pair<double, double>>;
using Triangle = std::array<int32_t, 3>;

constexpr double kPi = 3.14159265358979323846;

// Corners as the shapes hand them over: float coordinates widened to double.
Points RegularPolygon(int n, double r, double cx = 0, double cy = 0) {
  Points p;
  for (int i = 0; i < n; ++i)
    p.push_back({double(float(cx + r * std::cos(2 * kPi * i / n))), double(float(cy + r * std::sin(2 * kPi * i / n)))});
  return p;
}

double SignedArea(const Points& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& [x1, y1] = p[i];
    const auto& [x2, y2] = p[(i + 1) % p.size()];
    a += x1 * y2 - x2 * y1;
  }
  return a / 2;
}

// A comb: a base along the bottom and teeth rising from it, counter-clockwise.
Points Comb(int teeth) {
  Points p{{0, 0}, {double(2 * teeth), 0}};
  for (int k = teeth; k-- > 0;) {
    p.push_back({2.0 * k + 2, 5});
    p.push_back({2.0 * k + 1, 10});
    p.push_back({2.0 * k + 1 - 0.5, 5});
  }
  p.back().first = 0;
  return p;
}

class TriangulatorTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    swf_testing::SwfTest::SetUp();
    // The C library's generator as the title has it, recording the seeds and counting draws.
    Fake<Cdecl, void(uint32_t)>(libs::kSrandAt, [this](uint32_t seed) {
      seeds.push_back(seed);
      drawsAtSeed.push_back(draws);
      state = seed;
    });
    Fake<Cdecl, int32_t()>(0x163467, [this]() {
      ++draws;
      state = state * 214013u + 2531011u;
      return int32_t((state >> 16) & 0x7FFF);
    });
  }

  uint32_t Polygon(const std::vector<Points>& contours) {
    size_t total = 0;
    for (const Points& c : contours) total += c.size();
    const uint32_t at = Alloc(uint32_t(total + 1) * sizeof(SwfPolygonPoint));
    memory::Store<SwfPolygonPoint>(at, {-7.5e8, 9.25e8});  // element 0 is never read
    uint32_t i = 1;
    for (const Points& c : contours)
      for (const auto& [x, y] : c) memory::Store<SwfPolygonPoint>(at + i++ * sizeof(SwfPolygonPoint), {x, y});
    return at;
  }
  uint32_t Output(uint32_t triangles) {
    const uint32_t out = Alloc(triangles * 12 + 64);
    memory::FillGuest(out, 0xAB, triangles * 12 + 64);
    return out;
  }
  std::vector<Triangle> Read(uint32_t out, uint32_t count) {
    std::vector<Triangle> t(count);
    for (uint32_t i = 0; i < count; ++i)
      for (uint32_t k = 0; k < 3; ++k) t[i][k] = int32_t(memory::Load32(out + 12 * i + 4 * k));
    return t;
  }
  int32_t Polygon1(const Points& p, uint32_t out) {
    return Call<Cdecl, int32_t(int32_t, uint32_t, uint32_t)>(kTriangulatePolygonAt, int32_t(p.size()), Polygon({p}),
                                                              out);
  }
  int32_t Contours(const std::vector<Points>& contours, uint32_t out) {
    const uint32_t sizes = Alloc(4 * uint32_t(contours.size()));
    for (size_t k = 0; k < contours.size(); ++k) memory::Store32(sizes + 4 * uint32_t(k), uint32_t(contours[k].size()));
    return Call<Cdecl, int32_t(int32_t, uint32_t, uint32_t, uint32_t)>(
        kTriangulateContoursAt, int32_t(contours.size()), sizes, Polygon(contours), out);
  }

  // Every triangle names vertices 1..n, three distinct ones, and the triangles' areas add up
  // to the polygon's (holes taken away): they cover it without overlap or gap.
  void ExpectCovers(const std::vector<Points>& contours, const std::vector<Triangle>& tris) {
    Points all;
    double area = 0;
    for (const Points& c : contours) {
      all.insert(all.end(), c.begin(), c.end());
      area += SignedArea(c);
    }
    double sum = 0;
    for (const Triangle& t : tris) {
      for (int32_t v : t) ASSERT_TRUE(v >= 1 && v <= int32_t(all.size())) << v;
      ASSERT_EQ(std::set<int32_t>(t.begin(), t.end()).size(), 3u);
      sum += std::fabs(SignedArea({all[size_t(t[0] - 1)], all[size_t(t[1] - 1)], all[size_t(t[2] - 1)]}));
    }
    EXPECT_NEAR(sum, area, 1e-6 * std::fabs(area));
  }

  uint32_t state = 0;
  int draws = 0;
  std::vector<uint32_t> seeds;
  std::vector<int> drawsAtSeed;
};

TEST_F(TriangulatorTest, SimplePolygonsGiveNMinusTwoTrianglesCoveringThemAtBothPrecisions) {
  const std::vector<Points> polygons = {
      {{0, 0}, {4, 0}, {2, 3}},                                       // a triangle, through the general path
      {{0, 0}, {1, 0}, {1, 1}, {0, 1}},                               // a square
      {{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}},               // an L
      {{0, 0}, {10, 0}, {10, 10}, {5, 4}, {0, 10}},                   // a notch from the top
      {{0, 0}, {5, 6}, {10, 0}, {10, 10}, {0, 10}},                   // a notch from the bottom
      {{0, 0}, {3, 1}, {6, 0}, {5, 3}, {6, 6}, {3, 5}, {0, 6}, {1, 3}},  // notched on every side
      RegularPolygon(7, 50, 320, 240),
      RegularPolygon(40, 100.5, -3, 7),
      Comb(12),
      {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {3, 2}, {3, 0}, {4, 0}, {4, 3}, {0, 3}},  // a spiral arm
  };
  for (const uint16_t word : {uint16_t(0x27F), uint16_t(0x07F)}) {
    c.fpuControl = word;
    for (const Points& p : polygons) {
      SCOPED_TRACE(testing::Message() << "control word " << std::hex << word << std::dec << ", " << p.size() << " points");
      const uint32_t out = Output(uint32_t(p.size()));
      EXPECT_EQ(Polygon1(p, out), 1);
      const auto tris = Read(out, uint32_t(p.size() - 2));
      ExpectCovers({p}, tris);
      EXPECT_EQ(memory::Load32(out + 12 * uint32_t(p.size() - 2)), 0xABABABABu) << "more than n - 2 triangles";
    }
  }
}

TEST_F(TriangulatorTest, ThreeCornersInALineAreNeverCutOffAsATriangle) {
  // A corner whose cross product is 0 is not convex: no triangle of zero area comes out.
  const std::vector<Points> polygons = {
      {{0, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {0, 3}},
      {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 2}, {0, 2}},
      {{0, 0}, {4, 0}, {4, 4}, {3, 4}, {2, 4}, {1, 4}, {0, 4}, {0, 2}},
  };
  for (const Points& p : polygons) {
    const uint32_t out = Output(uint32_t(p.size()));
    EXPECT_EQ(Polygon1(p, out), 1);
    const auto tris = Read(out, uint32_t(p.size() - 2));
    ExpectCovers({p}, tris);
    for (const Triangle& t : tris)
      EXPECT_NE(SignedArea({p[size_t(t[0] - 1)], p[size_t(t[1] - 1)], p[size_t(t[2] - 1)]}), 0.0)
          << t[0] << " " << t[1] << " " << t[2];
  }
}

TEST_F(TriangulatorTest, HolesAddTwoTrianglesEach) {
  const Points outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Points hole = {{3, 3}, {3, 7}, {7, 7}, {7, 3}};         // clockwise
  const Points hole2 = {{1, 1}, {1, 2}, {2, 1.5}};               // clockwise
  struct Case {
    std::vector<Points> contours;
    uint32_t triangles;
  } cases[] = {
      {{outer, hole}, 8},                 // square with a square hole
      {{outer, hole, hole2}, 13},         // 11 points and two holes
      {{RegularPolygon(16, 40), {{-5, -5}, {-5, 5}, {5, 5}, {5, -5}}}, 20},
  };
  for (const Case& k : cases) {
    const uint32_t out = Output(k.triangles);
    EXPECT_EQ(Contours(k.contours, out), 0);
    ExpectCovers(k.contours, Read(out, k.triangles));
    EXPECT_EQ(memory::Load32(out + 12 * k.triangles), 0xABABABABu);
  }
}

TEST_F(TriangulatorTest, EveryCallSeedsEightAndDrawsOncePerSegment) {
  const Points p = Comb(5);
  const uint32_t first = Output(uint32_t(p.size()));
  const uint32_t second = Output(uint32_t(p.size()));
  // Something else of the title draws in between: the next call starts over from seed 8.
  state = 0x1234567;
  EXPECT_EQ(Polygon1(p, first), 1);
  EXPECT_EQ(Polygon1(p, second), 1);
  EXPECT_EQ(seeds, (std::vector<uint32_t>{8, 8}));
  EXPECT_EQ(drawsAtSeed, (std::vector<int>{0, int(p.size())}));
  EXPECT_EQ(draws, 2 * int(p.size()));
  EXPECT_EQ(Read(first, uint32_t(p.size() - 2)), Read(second, uint32_t(p.size() - 2)));
}

TEST_F(TriangulatorTest, TheRandomOrderIsThePermutationOfTheSeededDraws) {
  const int32_t n = 6;
  Call<Cdecl, void(int32_t)>(kSeidelRandomOrderAt, n);
  // By hand from seed 8: the draws mod 6, 5, ..., 1 pick from what is left.
  uint32_t s = 8;
  std::vector<int32_t> st{0, 1, 2, 3, 4, 5, 6}, expected(size_t(n) + 1);
  for (int32_t i = 1; i <= n; ++i) {
    s = s * 214013u + 2531011u;
    const int32_t m = int32_t((s >> 16) & 0x7FFF) % (n + 1 - i) + 1;
    expected[size_t(i)] = st[size_t(i - 1 + m)];
    if (m != 1) st[size_t(i - 1 + m)] = st[size_t(i)];
  }
  std::set<int32_t> seen;
  for (int32_t i = 1; i <= n; ++i) {
    EXPECT_EQ((Call<Cdecl, int32_t()>(kSeidelChooseSegmentAt)), expected[size_t(i)]) << i;
    seen.insert(expected[size_t(i)]);
  }
  EXPECT_EQ(seen, (std::set<int32_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(TriangulatorTest, TwoHundredFiftyFivePointsAreTakenAndTwoHundredFiftySixRefused) {
  const Points big = RegularPolygon(255, 200, 320, 240);
  const uint32_t out = Output(253);
  EXPECT_EQ(Polygon1(big, out), 1);
  ExpectCovers({big}, Read(out, 253));

  const Points bigger = RegularPolygon(256, 200);
  const uint32_t untouched = Output(256);
  const int before = draws;
  EXPECT_EQ(Polygon1(bigger, untouched), 0);
  EXPECT_TRUE(LogContains("256"));
  EXPECT_EQ(draws, before);
  for (uint32_t i = 0; i < 256 * 3; ++i) ASSERT_EQ(memory::Load32(untouched + 4 * i), 0xABABABABu);
}

TEST_F(TriangulatorTest, ADegenerateOutlineIsRefusedWithoutTriangles) {
  struct Case {
    Points points;
  } cases[] = {
      {{{0, 0}, {0, 4}, {3, 0}}},          // clockwise: nothing lies inside
      {{{0, 0}, {0, 4}, {4, 4}, {4, 0}}},
      {{{0, 0}, {5, 0}}},                  // fewer than three points
  };
  for (const Case& k : cases) {
    const uint32_t out = Output(4);
    EXPECT_EQ(Polygon1(k.points, out), 0);
    for (uint32_t i = 0; i < 4 * 3; ++i) ASSERT_EQ(memory::Load32(out + 4 * i), 0xABABABABu);
  }
}

TEST_F(TriangulatorTest, LogStarAndPhaseSizes) {
  struct LogCase {
    int32_t n, logStar;
  } logs[] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {16, 3}, {17, 3}, {255, 3}, {65536, 4}, {65537, 4}};
  for (const LogCase& k : logs) EXPECT_EQ((Call<Cdecl, int32_t(int32_t)>(kSeidelLogStarAt, k.n)), k.logStar) << k.n;
  struct PhaseCase {
    int32_t n, h, size;
  } phases[] = {{16, 0, 1}, {16, 1, 4}, {16, 2, 8}, {16, 3, 16}, {10, 1, 4}, {255, 1, 32}, {255, 2, 86}};
  for (const PhaseCase& k : phases)
    EXPECT_EQ((Call<Cdecl, int32_t(int32_t, int32_t)>(kSeidelPhaseSizeAt, k.n, k.h)), k.size) << k.n << " " << k.h;
}

TEST_F(TriangulatorTest, PointsWithinTheEpsilonInYAreOrderedByX) {
  // The first segment's ends: the upper one goes into the root point node.
  struct Case {
    SwfPolygonPoint start, end, upper;
  } cases[] = {
      {{3, 1.00000001}, {5, 1.0}, {5, 1.0}},  // y within the epsilon: the larger x is above
      {{5, 1.0}, {3, 1.00000001}, {5, 1.0}},
      {{3, 1.001}, {5, 1.0}, {3, 1.001}},     // beyond it, y decides
      {{2, -4}, {-6, 9}, {-6, 9}},
  };
  for (const Case& k : cases) {
    SeidelSeg(1).start = k.start;
    SeidelSeg(1).end = k.end;
    const int32_t root = Call<Cdecl, int32_t(int32_t)>(kSeidelInitQueryStructureAt, 1);
    EXPECT_EQ(root, 1);
    EXPECT_EQ(SeidelQuery(root).type, kSeidelPointNode);
    EXPECT_EQ(SeidelQuery(root).point.x, k.upper.x);
    EXPECT_EQ(SeidelQuery(root).point.y, k.upper.y);
    // The four first trapezoids: left and right of the segment, below and above it.
    EXPECT_EQ(SeidelTrap(1).rseg, 1);
    EXPECT_EQ(SeidelTrap(2).lseg, 1);
    EXPECT_EQ(SeidelTrap(1).lseg, -1);
    EXPECT_EQ(SeidelTrap(2).rseg, -1);
    EXPECT_EQ(SeidelTrap(3).u0, 1);
    EXPECT_EQ(SeidelTrap(3).u1, 2);
    EXPECT_EQ(SeidelTrap(4).d0, 1);
    EXPECT_EQ(SeidelTrap(4).d1, 2);
    EXPECT_EQ(SeidelTrap(4).hi.y, 1073741824.0);
    EXPECT_EQ(SeidelTrap(3).lo.x, -1073741824.0);
    EXPECT_EQ(SeidelSeg(1).isInserted, 1);
  }
}

TEST_F(TriangulatorTest, IsLeftOfAndLocate) {
  SeidelSeg(1).start = {0, 0};
  SeidelSeg(1).end = {4, 8};
  const uint32_t point = Alloc(16);
  struct Case {
    SwfPolygonPoint v;
    int32_t left;
  } cases[] = {
      {{0, 4}, 1}, {{3, 4}, 0},          // either side of the segment
      {{3.9, 8}, 1}, {{4.1, 8}, 0},      // level with the upper end: by x against it
      {{-0.1, 0}, 1}, {{0.1, 0}, 0},     // level with the lower end
      {{2, 4}, 0},                       // on the segment: not left
      {{4, 8}, 0}, {{0, 0}, 0},          // the ends themselves
  };
  for (const Case& k : cases) {
    memory::Store<SwfPolygonPoint>(point, k.v);
    EXPECT_EQ((Call<Cdecl, int32_t(int32_t, uint32_t)>(kSeidelIsLeftOfAt, 1, point)), k.left) << k.v.x << "," << k.v.y;
  }
  // The same segment running downward gives the same answers.
  std::swap(SeidelSeg(1).start, SeidelSeg(1).end);
  for (const Case& k : cases) {
    memory::Store<SwfPolygonPoint>(point, k.v);
    EXPECT_EQ((Call<Cdecl, int32_t(int32_t, uint32_t)>(kSeidelIsLeftOfAt, 1, point)), k.left) << k.v.x << "," << k.v.y;
  }

  const int32_t root = Call<Cdecl, int32_t(int32_t)>(kSeidelInitQueryStructureAt, 1);
  const uint32_t other = Alloc(16);
  struct Where {
    SwfPolygonPoint v, vo;
    int32_t trapezoid;
  } where[] = {
      {{1, 9}, {0, 20}, 4},    // above
      {{1, -1}, {0, -5}, 3},   // below
      {{0, 4}, {0, 5}, 1},     // left of the segment
      {{3, 4}, {3, 5}, 2},     // right of it
      {{4, 8}, {9, 12}, 4},    // at the upper end, going up
      {{4, 8}, {0, 7}, 1},     // at the upper end, going down on the left
      {{4, 8}, {9, 7}, 2},     // ... on the right
      {{0, 0}, {-3, 0}, 3},    // at the lower end, a horizontal edge: below both
  };
  for (const Where& k : where) {
    memory::Store<SwfPolygonPoint>(point, k.v);
    memory::Store<SwfPolygonPoint>(other, k.vo);
    EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(kSeidelLocateEndpointAt, point, other, root)),
              k.trapezoid)
        << k.v.x << "," << k.v.y;
  }
}

TEST_F(TriangulatorTest, AngleKeysOrderTurnsCounterClockwise) {
  SeidelVertex(1).point = {2, 3};
  SeidelVertex(2).point = {4, 3};  // along +x from vertex 1
  struct Case {
    SwfPolygonPoint other;
    double key;
  } cases[] = {
      {{7, 3}, 1.0},                    // no turn
      {{2, 5}, 0.0},                    // a quarter turn counter-clockwise
      {{0, 3}, -1.0},                   // a half turn (cross product 0 counts as counter-clockwise)
      {{2, 1}, -2.0},                   // a quarter turn clockwise
      {{4, 1}, -2.0 - std::sqrt(0.5)},  // an eighth clockwise
      {{4, 5}, std::sqrt(0.5)},         // an eighth counter-clockwise
  };
  for (const Case& k : cases) {
    SeidelVertex(3).point = k.other;
    EXPECT_NEAR((Call<Cdecl, double(int32_t, int32_t, int32_t)>(kSeidelGetAngleAt, 1, 2, 3)), k.key, 1e-12)
        << k.other.x << "," << k.other.y;
  }
}

TEST_F(TriangulatorTest, ADeepWalkOfTrapezoidsStaysOnItsOwnStack) {
  // A comb of 80 teeth has hundreds of trapezoids in one chain of neighbours.
  const Points p = Comb(80);
  ASSERT_LT(p.size(), 256u);
  const uint32_t out = Output(uint32_t(p.size()));
  EXPECT_EQ(Polygon1(p, out), 1);
  ExpectCovers({p}, Read(out, uint32_t(p.size() - 2)));
}

// The chain of each end on which a diagonal lies: of the chains a vertex uses (a positive next
// vertex), the one whose turn towards the other end has the largest key.
TEST_F(TriangulatorTest, VertexPositionsPickTheChainTurningLeastTowardTheOtherEnd) {
  const auto vertex = [](int32_t i, SwfPolygonPoint at, std::array<int32_t, 4> next) {
    SeidelVertex(i).point = at;
    for (int k = 0; k < 4; ++k) SeidelVertex(i).next[k] = next[k];
  };
  // a = 1 at the origin, b = 5 at (1, 1).
  vertex(1, {0, 0}, {2, 3, 4, 0});   // keys: up -2.71, left -1.29, right 0.71: chain 2
  vertex(2, {0, 1}, {0, 0, 0, 0});
  vertex(3, {-1, 0}, {0, 0, 0, 0});
  vertex(4, {1, 0}, {0, 0, 0, 0});
  vertex(5, {1, 1}, {6, 7, -3, 8});  // keys: right -1.29, left 0.71, up -0.71: chain 1
  vertex(6, {2, 1}, {0, 0, 0, 0});
  vertex(7, {0, 1}, {0, 0, 0, 0});
  vertex(8, {1, 2}, {0, 0, 0, 0});
  const uint32_t out = Alloc(8);
  memory::Store32(out, 0xEEEE);
  memory::Store32(out + 4, 0xEEEE);
  Call<Cdecl, void(int32_t, int32_t, uint32_t, uint32_t)>(kSeidelGetVertexPositionsAt, 1, 5, out, out + 4);
  EXPECT_EQ(memory::Load32(out), 2u);
  EXPECT_EQ(memory::Load32(out + 4), 1u);
  // With the ends swapped the answers swap too; a vertex with no chain in use answers chain 0.
  Call<Cdecl, void(int32_t, int32_t, uint32_t, uint32_t)>(kSeidelGetVertexPositionsAt, 5, 1, out, out + 4);
  EXPECT_EQ(memory::Load32(out), 1u);
  EXPECT_EQ(memory::Load32(out + 4), 2u);
  Call<Cdecl, void(int32_t, int32_t, uint32_t, uint32_t)>(kSeidelGetVertexPositionsAt, 3, 1, out, out + 4);
  EXPECT_EQ(memory::Load32(out), 0u);
  EXPECT_EQ(memory::Load32(out + 4), 1u) << "from the origin towards (-1, 0): the left chain";
}

}  // namespace
}  // namespace frontend
