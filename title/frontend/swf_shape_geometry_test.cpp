/*
 * Drives the shape builder through its guest entry points and checks the geometry it leaves in
 * guest memory. Tests feed parts, styles and paths through the shape's character slots, run
 * prepare and then finish, and follow the part, triangle list and path links to the vertices. The
 * base fixture replaces the random generator and the vertex buffer calls with fakes that record
 * their arguments, so sizes, handles and seeds can be compared exactly. A derived fixture also
 * fakes the drawing calls and logs them as strings, which turns the order of drawing into one list
 * to compare.
 */
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "host/gpu/d3d8_entries.h"
#include "host/runtime/fpu.h"
#include "title/frontend/display_draw.h"
#include "title/frontend/entries.h"
#include "title/frontend/polygon.h"
#include "title/frontend/swf_bitmap.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_shape.h"
#include "title/frontend/swf_testing.h"
#include "title/libs/entries.h"
#include "title/script/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;
using GeoPoints = std::vector<std::pair<float, float>>;

std::string GeoHex(uint32_t v) {
  char b[16];
  snprintf(b, sizeof b, "%X", v);
  return b;
}

// Points start at angle 0 and run with the angle rising, which gives the same turning direction as
// kGeoSquare. The first point is not repeated at the end because Closed adds the closing line
// itself. With n = 126 and r = 200 neighbours are about 10 units apart, far more than the 0.5 gap
// that the square test shows being merged, so no point is lost.
GeoPoints GeoRegular(int n, float r, float cx, float cy) {
  GeoPoints p;
  for (int i = 0; i < n; ++i)
    p.push_back({cx + r * float(std::cos(2 * 3.14159265358979 * i / n)), cy + r * float(std::sin(2 * 3.14159265358979 * i / n))});
  return p;
}

// Holds one shape under test and the record of what the fakes saw. Tests may point shape at
// another character, and the helpers then work on that one, because they read the member on each
// call.
class SwfShapeGeometryTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    // With a unit of 1 and both scaling calls returning their argument, coordinates reach the
    // vertex buffer unchanged, so tests can compare them without a tolerance.
    PlantF32(kSwfUnit.kAddress, 1.0f);
    Fake<Cdecl, float(float)>(script::kScreenWidthScaledAt, [](float v) { return v; });
    Fake<Cdecl, float(float)>(0x68CB4, [](float v) { return v; });
    // The C library's generator as the title has it.
    Fake<Cdecl, void(uint32_t)>(libs::kSrandAt, [this](uint32_t seed) {
      seeds.push_back(seed);
      rng = seed;
    });
    // A linear congruential step that returns bits 16 to 30 of the new state, so results lie in
    // 0..32767. From seed 8 the state becomes 8 * 214013 + 2531011 = 4243115, and the first result
    // is 4243115 >> 16 = 64.
    Fake<Cdecl, int32_t()>(0x163467, [this]() {
      rng = rng * 214013u + 2531011u;
      return int32_t((rng >> 16) & 0x7FFF);
    });
    Fake<Cdecl, void()>(0x55648, [this] { ++trims; });
    // The length is recorded before the failure check, so a failed request still shows in created.
    // The block gets 64 spare bytes, and all of it is filled with 0xAB, which lets a test see
    // where writing stopped.
    Fake<Stdcall, uint32_t(uint32_t)>(0x17CCA0, [this](uint32_t length) {
      created.push_back(length);
      if (failCreate) return 0u;
      vbData = Alloc(length + 64);
      memory::FillGuest(vbData, 0xAB, length + 64);
      return kBuffer;
    });
    // The data address is returned whatever handle comes in, so a wrong handle shows up only in
    // locked. The handle kBuffer and the data at vbData are separate values: vertices are read
    // through vbData.
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x17CCF0, [this](uint32_t b, uint32_t flags) {
      locked.push_back({b, flags});
      return vbData;
    });
    Fake<Stdcall, uint32_t(uint32_t)>(0x17F0B0, [this](uint32_t r) {
      released.push_back(r);
      return 0u;
    });
    NewShape();
  }
  // Can be called again within a test to start afresh. It resets trims but not created, seeds or
  // released, which go on growing across shapes.
  void NewShape() {
    shape = Alloc(sizeof(SwfShape));
    // Filled with a non-zero pattern before the constructor runs, so a field that the constructor
    // leaves alone does not pass for a cleared one.
    memory::FillGuest(shape, 0x5C, sizeof(SwfShape));
    Call<Thiscall, uint32_t(uint32_t, int32_t, uint16_t)>(kSwfShapeConstructAt, shape, kSwfShape, 0x77);
    trims = 0;
  }

  SwfShape& S() { return memory::Ref<SwfShape>(shape); }
  SwfShapePart& P(uint32_t part) { return memory::Ref<SwfShapePart>(part); }
  // The routine's address is looked up from the shape for each call. The overloads differ in the
  // guest signature they use: no argument, one integer, or two floats, so coordinates must go
  // through the last.
  void Slot(uint32_t slot) { Call<Thiscall, void(uint32_t)>(SwfCharacterSlotAddress(shape, slot), shape); }
  void Slot(uint32_t slot, int32_t v) {
    Call<Thiscall, void(uint32_t, int32_t)>(SwfCharacterSlotAddress(shape, slot), shape, v);
  }
  void Slot(uint32_t slot, float x, float y) {
    Call<Thiscall, void(uint32_t, float, float)>(SwfCharacterSlotAddress(shape, slot), shape, x, y);
  }
  // A part with one solid fill colour.
  void SolidPart(uint32_t colour) {
    // The part must exist before its table is sized, and the table is sized before the colour goes
    // in. SwfReadStyles uses the same order.
    Slot(kSwfSlotNewPart);
    Slot(kSwfShapeSlotFillColorCount, 1);
    Slot(kSwfShapeSlotAddFillColor, int32_t(colour));
  }
  // A closed path with the given fill styles on its left (0) and right (1).
  void Closed(const GeoPoints& pts, int32_t fill0, int32_t fill1) {
    // The move comes before the styles, so that the first point of the path gets them too. The
    // points must not be empty, since pts[0] is read at once. Four points give one move and four
    // lines, the last one back to the start.
    Slot(kSwfSlotMoveTo, pts[0].first, pts[0].second);
    Slot(kSwfShapeSlotFillStyle0, fill0);
    Slot(kSwfShapeSlotFillStyle1, fill1);
    for (size_t i = 1; i < pts.size(); ++i) Slot(kSwfSlotLineTo, pts[i].first, pts[i].second);
    Slot(kSwfSlotLineTo, pts[0].first, pts[0].second);
  }
  void Build() {
    // Prepare has to come first: the triangle lists exist after it alone, which the outline test
    // relies on. Tests that read vertices run both steps.
    Slot(kSwfSlotPrepare, 0);
    Slot(kSwfSlotFinish);
  }
  std::vector<uint32_t> Parts() {
    std::vector<uint32_t> out;
    // Follows the next links, and the tests count on that order being the order in which the parts
    // were added.
    for (uint32_t p = S().parts; p != 0; p = P(p).next) out.push_back(p);
    return out;
  }
  std::vector<uint32_t> Lists(uint32_t part) {
    std::vector<uint32_t> out;
    // A part can hold several lists: two separate squares give two, while a square with a hole in
    // it gives one.
    for (uint32_t l = P(part).triangles; l != 0; l = memory::Ref<SwfTriangleList>(l).next) out.push_back(l);
    return out;
  }
  // Sum of the absolute areas of the triangles of a list, read from the vertex buffer.
  double BufferArea(uint32_t list) {
    const SwfTriangleList& l = memory::Ref<SwfTriangleList>(list);
    double sum = 0;
    // Takes half the cross product of two edges for each triangle, so the winding does not matter.
    // Because absolute areas are added, an overlap raises the sum and a gap lowers it. The 30 by
    // 30 square gives 450 + 450 = 900.
    for (int32_t t = 0; t < l.vertexCount / 3; ++t) {
      float v[6];
      for (int k = 0; k < 3; ++k) {
        // Counts from the list's own first vertex, so the sum is also right for a list that does
        // not start the buffer.
        const uint32_t at = vbData + kSwfVertexStride * uint32_t(l.firstVertex + 3 * t + k);
        v[2 * k] = memory::LoadF32(at);
        v[2 * k + 1] = memory::LoadF32(at + 4);
      }
      sum += std::fabs((v[2] - v[0]) * (v[5] - v[1]) - (v[4] - v[0]) * (v[3] - v[1])) / 2;
    }
    return sum;
  }

  static constexpr uint32_t kBuffer = 0x00E0B000;
  uint32_t shape = 0, vbData = 0, rng = 0;
  int trims = 0;
  // Must be set before Build, as the fake looks at it when the buffer is requested.
  bool failCreate = false;
  std::vector<uint32_t> seeds, created, released;
  std::vector<std::pair<uint32_t, uint32_t>> locked;
};

// The hole runs in the same direction as the outer square. What makes it a hole is that Closed
// receives the two fill styles swapped.
const GeoPoints kGeoSquare{{0, 0}, {30, 0}, {30, 30}, {0, 30}};
const GeoPoints kGeoHole{{10, 10}, {20, 10}, {20, 20}, {10, 20}};

TEST_F(SwfShapeGeometryTest, SquareGivesTwoTrianglesOfItsColourAndItsArea) {
  SolidPart(0xC0112233u);
  // (30.5, 0) lies within the merge distance of (30, 0) and is dropped.
  Closed({{0, 0}, {30, 0}, {30.5f, 0}, {30, 30}, {0, 30}}, 0, 1);
  Build();
  const uint32_t part = Parts().at(0);
  ASSERT_EQ(Lists(part).size(), 1u);
  const SwfTriangleList& l = memory::Ref<SwfTriangleList>(Lists(part)[0]);
  // Four points remain once the near duplicate is dropped, and a simple outline of n points gives
  // n - 2 triangles. So 2 triangles, 6 vertices and 6 * 20 = 120 bytes are expected.
  EXPECT_EQ(l.triangleCount, 2);
  EXPECT_EQ(l.vertexCount, 6);
  EXPECT_EQ(l.firstVertex, 0);
  EXPECT_EQ(l.vertexBuffer, kBuffer);
  EXPECT_EQ(created, (std::vector<uint32_t>{6 * 20}));
  ASSERT_EQ(locked.size(), 1u);
  EXPECT_EQ(locked[0], (std::pair<uint32_t, uint32_t>{kBuffer, 0}));
  EXPECT_DOUBLE_EQ(BufferArea(Lists(part)[0]), 900.0);
  // A vertex takes 20 bytes: x and y at 0 and 4, the colour at 8, and two floats at 12 and 16 that
  // stay zero for a solid fill. The coordinate check accepts corners in whatever order the
  // triangulator produced them, but no new points.
  for (uint32_t v = 0; v < 6; ++v) {
    const uint32_t at = vbData + 20 * v;
    const float x = memory::LoadF32(at), y = memory::LoadF32(at + 4);
    EXPECT_TRUE((x == 0 || x == 30) && (y == 0 || y == 30)) << x << "," << y;
    EXPECT_EQ(memory::Load32(at + 8), 0xC0112233u);
    EXPECT_EQ(memory::LoadF32(at + 12), 0.0f);
    EXPECT_EQ(memory::LoadF32(at + 16), 0.0f);
  }
  // Both fields hold the same handle from a single creation.
  EXPECT_EQ(S().vertexBuffer, kBuffer);
  EXPECT_EQ(S().vertexBuffer2, kBuffer);
  EXPECT_EQ(S().fillVertexCount, 6);
  EXPECT_EQ(S().lineVertexCount, 0);
  // Tables, paths and contours are gone; the heap was trimmed once.
  EXPECT_EQ(P(part).paths, 0u);
  EXPECT_EQ(P(part).contours, 0u);
  EXPECT_EQ(P(part).fillColors, 0u);
  EXPECT_EQ(trims, 1);
  // One seeding with 8 per outline makes the generator's sequence, and with it the triangulation,
  // repeatable.
  EXPECT_EQ(seeds, (std::vector<uint32_t>{8}));
}

TEST_F(SwfShapeGeometryTest, SquareWithASquareHoleGivesEightTriangles) {
  SolidPart(0xFF00FF00u);
  // The fill lies on side 1 of the outer path and on side 0 of the inner one, so the ring between
  // them is filled and the middle is not.
  Closed(kGeoSquare, 0, 1);
  Closed(kGeoHole, 1, 0);
  Build();
  const uint32_t part = Parts().at(0);
  ASSERT_EQ(Lists(part).size(), 1u);
  // A polygon of n points with h holes splits into n + 2h - 2 triangles. Here that is 8 + 2 - 2 =
  // 8, hence 24 vertices, and the area is 900 - 100 = 800.
  EXPECT_EQ(memory::Ref<SwfTriangleList>(Lists(part)[0]).triangleCount, 8);
  EXPECT_EQ(created, (std::vector<uint32_t>{24 * 20}));
  EXPECT_DOUBLE_EQ(BufferArea(Lists(part)[0]), 800.0);
}

TEST_F(SwfShapeGeometryTest, TriangleIsStoredWithoutTheTriangulator) {
  SolidPart(0xFF445566u);
  Closed({{0, 0}, {40, 0}, {0, 20}}, 0, 1);
  Build();
  const uint32_t list = Lists(Parts().at(0)).at(0);
  EXPECT_EQ(memory::Ref<SwfTriangleList>(list).triangleCount, 1);
  // No seeding took place, which shows that three points bypass the random triangulation.
  EXPECT_TRUE(seeds.empty());
  EXPECT_DOUBLE_EQ(BufferArea(list), 400.0);
  // Slots 1, 2, 3 in the order of the (counter-clockwise) contour.
  const float expect[6] = {0, 0, 40, 0, 0, 20};
  // k / 2 picks the vertex and k % 2 picks x or y. For k = 5 the offset is 20 * 2 + 4 = 44, the y
  // of the third vertex, expected to be 20.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(memory::LoadF32(vbData + 20 * uint32_t(k / 2) + 4 * uint32_t(k % 2)), expect[k]);
}

// An outline of 126 points fills the work arrays; one of 127 ends the shape's build: earlier
// parts keep their triangles, later ones get none and nothing is freed or trimmed.
TEST_F(SwfShapeGeometryTest, OutlineOf126PointsIsBuiltAnd127StopsTheShape) {
  // Each size gets a new shape with the large outline between two plain squares, so the effect on
  // the parts before and after it can be told apart.
  for (const int n : {126, 127}) {
    SCOPED_TRACE(n);
    NewShape();
    SolidPart(0xFF000001u);
    Closed(kGeoSquare, 0, 1);
    SolidPart(0xFF000002u);
    Closed(GeoRegular(n, 200, 300, 300), 0, 1);
    SolidPart(0xFF000003u);
    Closed(kGeoSquare, 0, 1);
    // Finish is left out because the checks concern the triangle lists, the kept paths and the
    // trim count, which prepare settles.
    Slot(kSwfSlotPrepare, 0);
    const std::vector<uint32_t> parts = Parts();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(Lists(parts[0]).size(), 1u);
    // 126 points give 126 - 2 = 124 triangles.
    if (n == 126) {
      ASSERT_EQ(Lists(parts[1]).size(), 1u);
      EXPECT_EQ(memory::Ref<SwfTriangleList>(Lists(parts[1])[0]).triangleCount, 124);
      EXPECT_EQ(Lists(parts[2]).size(), 1u);
      EXPECT_EQ(trims, 1);
    } else {
      EXPECT_TRUE(Lists(parts[1]).empty());
      EXPECT_TRUE(Lists(parts[2]).empty());
      // The paths of the part after the failing one are still linked, as the cleaning step was not
      // reached.
      EXPECT_NE(P(parts[2]).paths, 0u);
      EXPECT_EQ(trims, 0);
    }
  }
}

// Gradient and bitmap parts are not tessellated and keep their paths; lines are written after
// all triangles, two vertices a segment with each end's line colour, only for parts with line
// styles.
TEST_F(SwfShapeGeometryTest, GradientAndBitmapPartsGiveNoTrianglesAndLinesFollowTheFills) {
  // This triangle puts three vertices at the front of the buffer, so the lines have to start at a
  // non-zero index.
  SolidPart(0xFF0000AAu);
  Closed({{0, 0}, {40, 0}, {0, 20}}, 0, 1);
  Slot(kSwfSlotNewPart);
  Call<Thiscall, void(uint32_t, int32_t)>(kSwfShapeSetFillTypeAt, shape, kSwfFillLinearGradient);
  Slot(kSwfShapeSlotLineStyleCount, 2);
  // Line style entries are numbered from 1, as in SwfReadStyles, so the two styles take indexes 1
  // and 2.
  for (const auto& [i, colour] : {std::pair<int32_t, uint32_t>{1, 0x80FEDCBAu}, {2, 0xFF13579Bu}})
    Call<Thiscall, void(uint32_t, int32_t, int32_t, uint32_t)>(
        SwfCharacterSlotAddress(shape, kSwfShapeSlotLineStyleEntry), shape, i, 60, colour);
  Slot(kSwfSlotMoveTo, 5.0f, 6.0f);
  Slot(kSwfShapeSlotFillStyle1, 1);
  Slot(kSwfShapeSlotLineStyle, 1);
  Slot(kSwfSlotLineTo, 7.0f, 8.0f);
  // The style changes between the two segments, so the second one starts with colour 1 and ends
  // with colour 2.
  Slot(kSwfShapeSlotLineStyle, 2);
  Slot(kSwfSlotLineTo, 9.0f, 10.0f);
  Slot(kSwfSlotNewPart);
  const uint32_t matrix = Alloc(sizeof(SwfMatrix));
  memory::Ref<SwfMatrix>(matrix) = {1, 0, 0, 1, 0, 0};
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(SwfCharacterSlotAddress(shape, kSwfShapeSlotBitmapFill), shape,
                                                     0xB17B17u, matrix);
  Closed(kGeoSquare, 0, 1);
  Build();
  const std::vector<uint32_t> parts = Parts();
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(Lists(parts[0]).size(), 1u);
  EXPECT_TRUE(Lists(parts[1]).empty());
  EXPECT_TRUE(Lists(parts[2]).empty());
  EXPECT_NE(P(parts[1]).paths, 0u);
  EXPECT_NE(P(parts[2]).paths, 0u);
  // Two segments give 4 line vertices after the 3 fill vertices, so one buffer of 7 * 20 = 140
  // bytes serves both.
  EXPECT_EQ(created, (std::vector<uint32_t>{(3 + 4) * 20}));
  EXPECT_EQ(S().firstLineVertex, 3);
  EXPECT_EQ(S().lineVertexCount, 4);
  const SwfPath& path = memory::Ref<SwfPath>(P(parts[1]).paths);
  EXPECT_EQ(path.lineResource, kBuffer);
  EXPECT_EQ(path.firstLineVertex, 3);
  EXPECT_EQ(path.lineVertexCount, 4);
  // The first point was given the line style after the move: it carries the line colour too.
  const float xy[8] = {5, 6, 7, 8, 7, 8, 9, 10};
  const uint32_t colours[4] = {0x80FEDCBAu, 0x80FEDCBAu, 0x80FEDCBAu, 0xFF13579Bu};
  for (uint32_t v = 0; v < 4; ++v) {
    // Line vertices begin at 20 * 3 = 60 bytes, directly behind the triangle.
    const uint32_t at = vbData + 20 * (3 + v);
    EXPECT_EQ(memory::LoadF32(at), xy[2 * v]);
    EXPECT_EQ(memory::LoadF32(at + 4), xy[2 * v + 1]);
    EXPECT_EQ(memory::Load32(at + 8), colours[v]);
  }
  // Nothing is written past the counted vertices.
  EXPECT_EQ(memory::Load32(vbData + 20 * 7), 0xABABABABu);
}

TEST_F(SwfShapeGeometryTest, PartWithoutLineStylesWritesNoLines) {
  Slot(kSwfSlotNewPart);
  Call<Thiscall, void(uint32_t, int32_t)>(kSwfShapeSetFillTypeAt, shape, kSwfFillRadialGradient);
  Slot(kSwfSlotMoveTo, 1.0f, 2.0f);
  Slot(kSwfSlotLineTo, 3.0f, 4.0f);
  // The points are marked as active lines by hand, so the absence of line styles on the part is
  // the one thing left that can hold the lines back.
  for (uint32_t p = memory::Ref<SwfPath>(P(Parts()[0]).paths).firstPoint; p != 0; p = memory::Ref<SwfPoint>(p).next)
    memory::Ref<SwfPoint>(p).styleFlags = kSwfLineActive;
  Build();
  // With neither triangles nor lines to store, no buffer is requested at all.
  EXPECT_TRUE(created.empty());
  EXPECT_EQ(S().vertexBuffer, 0u);
}

TEST_F(SwfShapeGeometryTest, FailedVertexBufferLeavesTheShapeWithoutGeometry) {
  failCreate = true;
  SolidPart(0xFF0000AAu);
  Closed(kGeoSquare, 0, 1);
  Build();
  // The buffer is asked for once, with no second try, and a zero handle is never locked. The
  // triangle list survives, but its vertexCount of 0 means there is nothing to read from a buffer.
  EXPECT_EQ(created.size(), 1u);
  EXPECT_TRUE(locked.empty());
  EXPECT_EQ(S().vertexBuffer, 0u);
  EXPECT_EQ(memory::Ref<SwfTriangleList>(Lists(Parts()[0])[0]).vertexCount, 0);
}

// Side 0 contours end counter-clockwise, side 1 contours clockwise; the fill indexes say which.
TEST_F(SwfShapeGeometryTest, NormaliseContourOrientsBySide) {
  // The first three fields describe the input contour, the last two what the routine must make of
  // it.
  struct Case {
    bool ccw;
    int32_t fill0, fill1;
    uint8_t side;
    bool reversed;
  };
  // Side 1 is expected when the fill index facing away from the turning direction is the only one
  // set: fill1 is 0 for a counter-clockwise contour, or fill0 is 0 for a clockwise one. Otherwise
  // side 0 is expected. The first case is counter-clockwise with fills 2 and 0, so it gets side 1,
  // which has to be clockwise, and is reversed.
  const Case cases[] = {{true, 2, 0, 1, true},  {true, 0, 2, 0, false}, {true, 2, 3, 0, false},
                        {false, 0, 2, 1, false}, {false, 2, 0, 0, true}, {false, 2, 3, 0, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.ccw) + " " + std::to_string(k.fill0) + " " + std::to_string(k.fill1));
    const GeoPoints pts = k.ccw ? GeoPoints{{0, 0}, {10, 0}, {10, 10}} : GeoPoints{{0, 0}, {10, 10}, {10, 0}};
    std::vector<uint32_t> nodes;
    for (const auto& [x, y] : pts) {
      const uint32_t n = Alloc(sizeof(SwfPoint));
      // Clearing the node ends the chain, since the last node's next stays 0.
      memory::FillGuest(n, 0, sizeof(SwfPoint));
      memory::Ref<SwfPoint>(n).x = x;
      memory::Ref<SwfPoint>(n).y = y;
      if (!nodes.empty()) memory::Ref<SwfPoint>(nodes.back()).next = n;
      nodes.push_back(n);
    }
    const uint32_t contour = Alloc(sizeof(SwfPath));
    memory::FillGuest(contour, 0, sizeof(SwfPath));
    SwfPath& a = memory::Ref<SwfPath>(contour);
    // Starts as a value that no case expects, so the routine has to write the side itself.
    a.side = 7;
    a.fillStyle0 = k.fill0;
    a.fillStyle1 = k.fill1;
    a.firstPoint = nodes[0];
    a.pointCount = 3;
    Call<Thiscall, void(uint32_t, uint32_t, int32_t)>(kSwfShapeNormaliseContourAt, shape, contour, 0);
    EXPECT_EQ(a.side, k.side);
    // Reversing relinks the same nodes: the former last node becomes the first, at its old
    // address.
    EXPECT_EQ(a.firstPoint, k.reversed ? nodes[2] : nodes[0]);
  }
}

// A shape record of a movie is read, then prepared and finished as a loaded movie's characters
// are: a square filled on its right side gives its two triangles in the vertex buffer.
TEST_F(SwfShapeGeometryTest, AShapeRecordOfAMovieBecomesTriangles) {
  // The 16-bit value is the character id that SwfDefineShape reads first. A rectangle with a field
  // width of 0 carries no further bits for its four sides.
  swf_testing::SwfWriter w;
  w.U16(0x50).Bits(5, 0).Align();                 // bounds
  // The colour has three bytes because the record is read without alpha. The vertices are later
  // expected to carry 0xFF on top of it.
  w.U8(1).U8(0x00).U8(0x11).U8(0x22).U8(0x33);   // one solid fill style
  w.U8(0);                                        // no line styles
  w.Bits(4, 1).Bits(4, 0);                        // index widths
  // Flags 0x05 combine a move (0x01) with a fill style 1 index (0x04), which is one bit wide as
  // announced just before. The position 200 becomes 10, so 20 stream units make one coordinate
  // unit.
  w.Bits(1, 0).Bits(5, 0x05).Bits(5, 10).Bits(10, 200).Bits(10, 200).Bits(1, 1);  // move to (10, 10), fill 1
  // The width field 9 means 9 + 2 = 11 bits, which hold -1024..1023. The mask keeps the low 11
  // bits of a negative step: -400 is written as 2048 - 400 = 1648. Each side is 400 / 20 = 20
  // long, so the square spans 10 to 30.
  for (const auto& [dx, dy] : {std::pair<int32_t, int32_t>{400, 0}, {0, 400}, {-400, 0}, {0, -400}})
    w.Bits(1, 1).Bits(1, 1).Bits(4, 9).Bits(1, 1).Bits(11, uint32_t(dx) & 0x7FF).Bits(11, uint32_t(dy) & 0x7FF);
  w.Bits(1, 0).Bits(5, 0).Align();
  const uint32_t movie = Reader(w.bytes());
  Call<Cdecl, void(uint32_t, uint8_t)>(kSwfDefineShapeAt, movie, 0);
  // Replaces the fixture's own shape, so that Parts and Lists walk the one just loaded.
  shape = memory::Ref<SwfMovie>(movie).definingCharacter;
  ASSERT_NE(shape, 0u);
  Call<Thiscall, void(uint32_t)>(kSwfPrepareCharactersAt, movie);
  Call<Thiscall, void(uint32_t)>(kSwfFinishCharactersAt, movie);
  const uint32_t list = Lists(Parts().at(0)).at(0);
  EXPECT_EQ(memory::Ref<SwfTriangleList>(list).triangleCount, 2);
  EXPECT_EQ(created, (std::vector<uint32_t>{6 * 20}));
  EXPECT_DOUBLE_EQ(BufferArea(list), 400.0);
  for (uint32_t v = 0; v < 6; ++v) {
    const float x = memory::LoadF32(vbData + 20 * v), y = memory::LoadF32(vbData + 20 * v + 4);
    EXPECT_TRUE((x == 10 || x == 30) && (y == 10 || y == 30)) << x << "," << y;
    EXPECT_EQ(memory::Load32(vbData + 20 * v + 8), 0xFF112233u);
  }
}

// Draws one fixed shape with two parts, a solid one holding two squares and a bitmap one, and
// records the calls that drawing makes.
class SwfShapeDrawTest : public SwfShapeGeometryTest {
 protected:
  void SetUp() override {
    SwfShapeGeometryTest::SetUp();
    Fake<Cdecl, void(uint32_t)>(kSwfClipMaskBuildAt, [this](uint32_t e) { calls.push_back("mask " + GeoHex(e)); });
    // Logs just the x scale and the offsets, cut to integers. The other matrix fields are not
    // checked.
    Fake<Cdecl, void(uint32_t)>(kSetDrawMatrixAt, [this](uint32_t m) {
      const SwfMatrix& x = memory::Ref<SwfMatrix>(m);
      calls.push_back("matrix " + std::to_string(int(x.a)) + " " + std::to_string(int(x.tx)) + " " +
                      std::to_string(int(x.ty)));
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint8_t)>(kSetColorTransformConstantsAt,
                                                        [this](uint32_t t, uint32_t colour, uint8_t f) {
                                                          calls.push_back("cxform " + GeoHex(t) + " " + GeoHex(colour) +
                                                                          " " + std::to_string(f));
                                                          return 0u;
                                                        });
    Fake<Cdecl, void(uint32_t)>(kDrawPartTrianglesAt, [this](uint32_t l) { calls.push_back("triangles " + GeoHex(l)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kSwfBitmapDrawAt, [this](uint32_t b, uint32_t t) {
      calls.push_back("bitmap " + GeoHex(b) + " " + GeoHex(t));
    });
    Fake<Stdcall, void(uint32_t)>(d3d::kSetRenderState144At, [this](uint32_t v) { calls.push_back("rs144 " + std::to_string(v)); });
    Fake<Stdcall, void(uint32_t)>(d3d::kSetRenderState145At, [this](uint32_t v) { calls.push_back("rs145 " + GeoHex(v)); });
    Fake<guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>, void(uint32_t, uint32_t)>(
        d3d::kWriteRegisterImageAt, [this](uint32_t m, uint32_t v) { calls.push_back("reg " + GeoHex(m) + "=" + GeoHex(v)); });
    SolidPart(0xFF0000AAu);
    Closed(kGeoSquare, 0, 1);
    // Lies apart from the first square, so it becomes a second triangle list of the same part.
    Closed({{100, 100}, {130, 100}, {130, 130}, {100, 130}}, 0, 1);
    Slot(kSwfSlotNewPart);
    const uint32_t bm = Alloc(sizeof(SwfMatrix));
    memory::Ref<SwfMatrix>(bm) = {2, 0, 0, 2, 10, 20};
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(SwfCharacterSlotAddress(shape, kSwfShapeSlotBitmapFill), shape,
                                                       0xB17B17u, bm);
    Build();
    matrix = Alloc(sizeof(SwfMatrix));
    memory::Ref<SwfMatrix>(matrix) = {3, 0, 0, 3, 5, 7};
  }
  void Draw() {
    // Cleared first, so that neither setup nor an earlier draw leaves entries in the log.
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(SwfCharacterSlotAddress(shape, kSwfSlotDraw), shape,
                                                                 kEntry, matrix, kTransform);
  }
  // Plain markers that the fakes print but never read through.
  static constexpr uint32_t kEntry = 0xE7E7E0, kTransform = 0xC7C7C0;
  uint32_t matrix = 0;
  std::vector<std::string> calls;
};

TEST_F(SwfShapeDrawTest, PartsDrawInOrderInsideTheMaskWhenOneIsSet) {
  SwfMaskCount = 2;
  SwfBuildingMask = 0;
  Draw();
  const std::vector<uint32_t> lists = Lists(Parts()[0]);
  ASSERT_EQ(lists.size(), 2u);
  // The calls that limit drawing to the mask. They are expected once for each part, after the mask
  // was built once for the whole shape, and "rs144 0" lifts the limit after each part.
  const std::vector<std::string> restrict = {"rs144 1", "reg 4036C=1", "reg 40364=202", "reg 40368=0",
                                             "reg 40378=1E00", "rs145 1E00"};
  std::vector<std::string> expected = {"mask E7E7E0"};
  expected.insert(expected.end(), restrict.begin(), restrict.end());
  expected.insert(expected.end(), {"matrix 3 5 7", "cxform C7C7C0 0 0", "triangles " + GeoHex(lists[0]),
                                   "triangles " + GeoHex(lists[1]), "rs144 0"});
  expected.insert(expected.end(), restrict.begin(), restrict.end());
  // The bitmap's matrix applied first, then the placed one: 3 * (2 x + 10) + 5.
  expected.insert(expected.end(), {"matrix 6 35 67", "bitmap B17B17 C7C7C0", "rs144 0"});
  EXPECT_EQ(calls, expected);
}

TEST_F(SwfShapeDrawTest, WhileTheMaskIsBuiltNoMaskIsBuiltOrRestricted) {
  // With building at 1 neither the mask call nor the limit appears, although the count is 3. With
  // building at 0 and a count of 0 the mask routine is still called, but nothing is limited.
  for (const auto& [building, count] : {std::pair<uint8_t, int32_t>{1, 3}, {0, 0}}) {
    SwfBuildingMask = building;
    SwfMaskCount = count;
    Draw();
    const std::vector<uint32_t> lists = Lists(Parts()[0]);
    std::vector<std::string> expected;
    if (building == 0) expected.push_back("mask E7E7E0");
    expected.insert(expected.end(), {"matrix 3 5 7", "cxform C7C7C0 0 0", "triangles " + GeoHex(lists[0]),
                                     "triangles " + GeoHex(lists[1]), "matrix 6 35 67", "bitmap B17B17 C7C7C0"});
    EXPECT_EQ(calls, expected);
  }
}

TEST_F(SwfShapeGeometryTest, BoundsSizeTruncatesWidthAndHeight) {
  // Bounds hold the two x limits, then the two y limits. 12.9 - 1.5 = 11.4 gives 11, and 4.99 + 3
  // = 7.99 gives 7, where rounding would have given 8.
  S().bounds[0] = 1.5f;
  S().bounds[1] = 12.9f;
  S().bounds[2] = -3.0f;
  S().bounds[3] = 4.99f;
  const uint32_t w = Alloc(4), h = Alloc(4);
  // A pattern in both outputs shows whether the routine wrote them. Its return value is the
  // address of the height.
  PlantU32(w, 0xCCCCCCCC);
  PlantU32(h, 0xCCCCCCCC);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(SwfCharacterSlotAddress(shape, kSwfSlotGetSize),
                                                                    shape, w, h)),
            h);
  EXPECT_EQ(memory::Load32(w), 11u);
  EXPECT_EQ(memory::Load32(h), 7u);
}

TEST_F(SwfShapeGeometryTest, SquaredDistanceSplitColorAndTheHeldResource) {
  // (4 - 1)^2 + (9 - 5)^2 = 9 + 16 = 25, with no square root taken.
  EXPECT_EQ((Call<Cdecl, float(float, float, float, float)>(kSquaredDistanceAt, 4.0f, 9.0f, 1.0f, 5.0f)), 25.0f);
  const uint32_t out = Alloc(4);
  PlantU32(out, 0xCCCCCCCC);
  // The outputs are passed from the highest byte to the lowest, so in little-endian memory the
  // four bytes join up to the original colour.
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kSplitColorAt, 0x80402010u, out + 3, out + 2,
                                                                      out + 1, out);
  EXPECT_EQ(memory::Load32(out), 0x80402010u);
  // A held resource is released once and its slot cleared. An empty slot causes no release call.
  for (const uint32_t held : {0x00C0FFEEu, 0u}) {
    released.clear();
    FrontEndDrawResource = held;
    Call<Thiscall, void(uint32_t)>(kReleaseHeldResourceAt, FrontEndDrawResource.kAddress);
    EXPECT_EQ(released, held ? std::vector<uint32_t>{held} : std::vector<uint32_t>{});
    EXPECT_EQ(FrontEndDrawResource, 0u);
  }
}

}  // namespace
}  // namespace frontend
