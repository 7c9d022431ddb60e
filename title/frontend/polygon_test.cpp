/*
 * Checks the polygon routines by calling them through their guest entries on small outlines placed
 * in guest memory. The fixture turns one list of coordinates into either an array or a linked
 * contour, so both forms can be held to the same expected values. The draw test replaces the two
 * graphics calls with fakes that log their arguments.
 */
#include "title/frontend/polygon.h"

#include <vector>

#include "title/frontend/entries.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Cdecl;

using Points = std::vector<std::pair<double, double>>;

// Builds the guest data for the tests. The helpers return guest addresses, and Area and Outside
// build a fresh polygon on each call, so one check cannot disturb the next.
class PolygonTest : public swf_testing::SwfTest {
 protected:
  // A polygon array used from element 1; element 0 holds a point no routine may read.
  uint32_t Polygon(const Points& p) {
    const uint32_t at = Alloc(uint32_t(p.size() + 1) * sizeof(SwfPolygonPoint));
    // These huge coordinates would visibly upset an area or a crossing count if a routine started
    // at element 0.
    memory::Store<SwfPolygonPoint>(at, {1e9, -1e9});
    for (size_t i = 0; i < p.size(); ++i)
      memory::Store<SwfPolygonPoint>(at + uint32_t(i + 1) * sizeof(SwfPolygonPoint), {p[i].first, p[i].second});
    return at;
  }
  // Returns the first node, or 0 for an empty list. Coordinates are narrowed to float, so expected
  // values shared with the double arrays must be exact in both.
  uint32_t Contour(const Points& p) {
    uint32_t first = 0, last = 0;
    for (const auto& [x, y] : p) {
      const uint32_t node = Alloc(sizeof(SwfPoint));
      // The filler makes fields that are not set below nonzero, so a routine that relied on them
      // being zero would be noticed.
      memory::FillGuest(node, 0x5A, sizeof(SwfPoint));
      memory::Ref<SwfPoint>(node).x = float(x);
      memory::Ref<SwfPoint>(node).y = float(y);
      memory::Ref<SwfPoint>(node).next = 0;
      if (last) memory::Ref<SwfPoint>(last).next = node; else first = node;
      last = node;
    }
    return first;
  }
  // Collects node addresses rather than coordinates, which lets the reversal test tell relinked
  // nodes from copied ones.
  std::vector<uint32_t> Nodes(uint32_t first) {
    std::vector<uint32_t> out;
    for (uint32_t at = first; at != 0; at = memory::Ref<SwfPoint>(at).next) out.push_back(at);
    return out;
  }
  double Area(const Points& p) { return Call<Cdecl, double(int32_t, uint32_t)>(kPolygonArea2At, int32_t(p.size()), Polygon(p)); }
  int32_t Outside(const Points& p, float x, float y) {
    return Call<Cdecl, int32_t(uint32_t, int32_t, float, float)>(kPointOutsidePolygonAt, Polygon(p), int32_t(p.size()), x, y);
  }
};

const Points kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// The same corners as kSquare in opposite order, so only the sign of the area may differ.
const Points kSquareClockwise = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

TEST_F(PolygonTest, AreaAndOrientationOfPolygonsAndContours) {
  struct Case {
    Points points;
    double area2;
    bool counterClockwise;
  } cases[] = {
      {kSquare, 2.0, true},
      {kSquareClockwise, -2.0, false},
      {{{0, 0}, {1, 1}, {3, 3}}, 0.0, true},      // collinear
      {{{0, 0}, {4, 0}, {0, 3}}, 12.0, true},     // a triangle closes back to its first point
      {{{0, 0}, {4, 0}}, 0.0, true},              // under three points
  };
  // The array and the list form of each outline must agree. Exact comparison works because the
  // small whole coordinates give products and sums without rounding.
  for (const Case& k : cases) {
    const int32_t n = int32_t(k.points.size());
    EXPECT_EQ(Area(k.points), k.area2);
    EXPECT_EQ((Call<Cdecl, bool(int32_t, uint32_t)>(kIsPolygonCounterClockwiseAt, n, Polygon(k.points))),
              k.counterClockwise);
    EXPECT_EQ((Call<Cdecl, double(uint32_t)>(kContourArea2At, Contour(k.points))), k.area2);
    EXPECT_EQ((Call<Cdecl, bool(uint32_t)>(kIsContourCounterClockwiseAt, Contour(k.points))), k.counterClockwise);
  }
  // A null contour must give 0 without a node being read.
  EXPECT_EQ((Call<Cdecl, double(uint32_t)>(kContourArea2At, 0)), 0.0);
}

TEST_F(PolygonTest, CrossingNumberWithHalfOpenEdges) {
  struct Case {
    float x, y;
    int32_t outside;
  } cases[] = {
      {0.5f, 0.5f, 0}, {1.5f, 0.5f, 1}, {0.5f, 0.0f, 1},  // the bottom edge counts as outside
      {0.5f, 1.0f, 0},                                    // the top edge as inside
      {-0.5f, 0.5f, 1}, {0.5f, 1.5f, 1},
  };
  // For (0.5, 0.5) only the right side is crossed, which makes 1 and so inside. For (-0.5, 0.5)
  // both upright sides are crossed, which makes 2 and so outside.
  for (const Case& k : cases) EXPECT_EQ(Outside(kSquare, k.x, k.y), k.outside) << k.x << "," << k.y;
  // A slanted edge: the triangle (0,0), (4,0), (0,4) has x + y = 4 on it.
  const Points triangle = {{0, 0}, {4, 0}, {0, 4}};
  // At y = 1 the slanted edge lies at x = 3, so these two points fall just on either side of it.
  EXPECT_EQ(Outside(triangle, 2.9f, 1.0f), 0);
  EXPECT_EQ(Outside(triangle, 3.1f, 1.0f), 1);
}

TEST_F(PolygonTest, ContourInsidePolygonNeedsEveryNode) {
  const uint32_t square = Polygon(kSquare);
  auto inside = [&](const Points& p) {
    return Call<Cdecl, int32_t(uint32_t, int32_t, uint32_t)>(kContourInsidePolygonAt, square, 4, Contour(p));
  };
  EXPECT_EQ(inside({{0.25, 0.25}, {0.75, 0.25}, {0.5, 0.75}}), 1);
  EXPECT_EQ(inside({{0.25, 0.25}, {0.75, 0.25}, {1.5, 0.75}}), 0);  // the last node is out
  EXPECT_EQ(inside({{2.0, 0.25}, {0.75, 0.25}}), 0);               // the first node is out
  // With no nodes there is none outside, so the answer is 1.
  EXPECT_EQ(inside({}), 1);
}

TEST_F(PolygonTest, ReversalOfArraysAndLists) {
  const uint32_t p = Polygon({{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}});
  const uint32_t idx = Alloc(24);
  // Six words are planted for five points, so word 0 shows whether the unused element is left
  // alone.
  for (uint32_t i = 0; i < 6; ++i) PlantU32(idx + 4 * i, 0x100 + i);
  Call<Cdecl, void(int32_t, uint32_t, uint32_t)>(kReversePolygonAt, 5, p, idx);
  const double xs[] = {1e9, 9, 7, 5, 3, 1};
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(memory::Load<SwfPolygonPoint>(p + 16 * i).x, xs[i]);
    // Word 1 must now hold 0x105 and word 5 must hold 0x101.
    EXPECT_EQ(memory::Load32(idx + 4 * i), i == 0 ? 0x100u : 0x100u + 6 - i);
  }
  EXPECT_EQ(memory::Load<SwfPolygonPoint>(p + 16).y, 10.0);
  // Two points stay as they are.
  const uint32_t two = Polygon({{1, 2}, {3, 4}});
  Call<Cdecl, void(int32_t, uint32_t, uint32_t)>(kReversePolygonAt, 2, two, idx);
  EXPECT_EQ(memory::Load<SwfPolygonPoint>(two + 16).x, 1.0);
  // The index array is still reversed from the first call, so 0x105 in word 1 means that the
  // second call changed nothing.
  EXPECT_EQ(memory::Load32(idx + 4), 0x105u);

  const uint32_t first = Contour({{1, 1}, {2, 2}, {3, 3}});
  const std::vector<uint32_t> nodes = Nodes(first);
  const uint32_t reversed = Call<Cdecl, uint32_t(uint32_t)>(kReverseContourAt, first);
  // Comparing addresses proves that the nodes themselves were relinked in place.
  EXPECT_EQ(Nodes(reversed), (std::vector<uint32_t>{nodes[2], nodes[1], nodes[0]}));
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kReverseContourAt, 0)), 0u);
}

TEST_F(PolygonTest, DrawPartTrianglesDrawsItsRangeOfTheBuffer) {
  // Both fakes write to this one log, so the comparison also checks that the stream is set before
  // the draw.
  std::vector<std::vector<uint32_t>> calls;
  Fake<Cdecl, void(uint32_t, uint32_t)>(kSetStreamSourceCachedAt, [&](uint32_t buffer, uint32_t stride) {
    calls.push_back({0xAAAA, buffer, stride});
  });
  Fake<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17CDD0, [&](uint32_t type, uint32_t first, uint32_t count) {
    calls.push_back({type, first, count});
  });
  const uint32_t list = Alloc(sizeof(SwfTriangleList));
  // The field values differ from one another, so passing the wrong field would show in the log.
  memory::Ref<SwfTriangleList>(list) = {2, 0x7000, 0x6123, 9, 6, 0};
  Call<Cdecl, void(uint32_t)>(kDrawPartTrianglesAt, list);
  EXPECT_EQ(calls, (std::vector<std::vector<uint32_t>>{{0xAAAA, 0x6123, 20}, {5, 9, 6}}));
  memory::Ref<SwfTriangleList>(list).vertexData = 0;
  Call<Cdecl, void(uint32_t)>(kDrawPartTrianglesAt, list);
  // Still two entries: with vertexData at zero neither the stream call nor the draw call is made.
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace frontend
