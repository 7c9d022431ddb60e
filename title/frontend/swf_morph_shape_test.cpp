/*
 * Exercises the morph shape against faked graphics and allocation calls. The fixture constructs a
 * morph in guest memory, builds contours through its method table, and records device calls as
 * strings and draws as vertex snapshots. Tests then compare these with values worked out by hand
 * for buffer sizes, blending, triangulation, render states, contour limits, edge dropping and
 * teardown order. Cases normally run Shapes, then Prepare, then Draw, because drawing needs the
 * buffers that Prepare makes.
 */
#include "title/frontend/swf_morph_shape.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "host/gpu/d3d8_entries.h"
#include "title/frontend/display_draw.h"
#include "title/frontend/entries.h"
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
using MorphPoints = std::vector<std::pair<float, float>>;

// Prints upper-case hex without padding or prefix, so zero becomes "0". The expected call strings
// rely on this form.
std::string MorphHex(uint32_t v) {
  char b[16];
  snprintf(b, sizeof b, "%X", v);
  return b;
}

// Holds the first 12 of a vertex's 20 bytes; the two trailing floats are not checked. Comparison
// is exact, which works because the blending test uses coordinates that floats represent exactly.
struct MorphVertex {
  float x, y;
  uint32_t colour;
  bool operator==(const MorphVertex& o) const { return x == o.x && y == o.y && colour == o.colour; }
};

// The vertices are copied when the draw happens, because the outline later overwrites the fill's
// vertices in the same buffer.
struct MorphDrawCall {
  uint32_t primitive, first, count;
  std::vector<MorphVertex> vertices;
};

// Each fake appends to calls in the order it is hit, so comparing the whole vector checks the
// sequence as well as the arguments. Vertices are read back from vbData, the memory that the faked
// lock returns.
class SwfMorphShapeTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    PlantF32(kSwfUnit.kAddress, 1.0f);
    Fake<Cdecl, float(float)>(script::kScreenWidthScaledAt, [](float v) { return v; });
    Fake<Cdecl, float(float)>(0x68CB4, [](float v) { return v; });
    Fake<Cdecl, void(uint32_t)>(libs::kSrandAt, [this](uint32_t seed) { rng = seed; });
    // A linear congruential step with a 15-bit result keeps random numbers repeatable from the
    // seed: seed 1 gives 214013 + 2531011 = 2745024, whose upper half is 41.
    Fake<Cdecl, int32_t()>(0x163467, [this]() {
      rng = rng * 214013u + 2531011u;
      return int32_t((rng >> 16) & 0x7FFF);
    });
    // The length is recorded even when creation is made to fail. The handle kBuffer differs from
    // the memory in vbData, so vertices show up only if the code writes through the locked
    // pointer.
    Fake<Stdcall, uint32_t(uint32_t)>(0x17CCA0, [this](uint32_t length) {
      created.push_back(length);
      if (failCreate) return 0u;
      vbData = Alloc(length);
      return kBuffer;
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x17CCF0, [this](uint32_t b, uint32_t flags) {
      calls.push_back("lock " + MorphHex(b) + " " + std::to_string(flags));
      return vbData;
    });
    // Reads from the start of vbData whatever first says, which fits draws that begin at vertex 0.
    // The step of 20 must match the stream stride.
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17CDD0, [this](uint32_t prim, uint32_t first, uint32_t count) {
      MorphDrawCall d{prim, first, count, {}};
      for (uint32_t v = 0; v < count; ++v) {
        const uint32_t at = vbData + 20 * v;
        d.vertices.push_back({memory::LoadF32(at), memory::LoadF32(at + 4), memory::Load32(at + 8)});
      }
      draws.push_back(d);
      calls.push_back("draw " + std::to_string(prim) + " " + std::to_string(first) + " " + std::to_string(count));
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(kSetStreamSourceCachedAt, [this](uint32_t b, uint32_t stride) {
      calls.push_back("stream " + MorphHex(b) + " " + std::to_string(stride));
    });
    Fake<Cdecl, void(uint32_t)>(kSetDrawMatrixAt, [this](uint32_t m) { calls.push_back("matrix " + MorphHex(m)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint8_t)>(kSetColorTransformConstantsAt,
                                                        [this](uint32_t t, uint32_t colour, uint8_t f) {
                                                          calls.push_back("cxform " + MorphHex(t) + " " +
                                                                          MorphHex(memory::Load32(colour)) + " " +
                                                                          std::to_string(f));
                                                          return 0u;
                                                        });
    // Flipping the low half of every byte makes a transformed colour easy to tell from the
    // original: FF0000FF becomes F00F0FF0.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfColorTransformApplyAt, [this](uint32_t t, uint32_t colour) {
      calls.push_back("apply " + MorphHex(t) + " " + MorphHex(colour));
      return colour ^ 0x0F0F0F0Fu;
    });
    Fake<Cdecl, void(uint32_t)>(kSwfClipMaskBuildAt, [this](uint32_t e) { calls.push_back("mask " + MorphHex(e)); });
    Fake<Stdcall, void(uint32_t)>(d3d::kSetRenderState144At, [this](uint32_t v) { calls.push_back("rs144 " + std::to_string(v)); });
    Fake<Stdcall, void(uint32_t)>(d3d::kSetRenderState145At, [this](uint32_t v) { calls.push_back("rs145 " + MorphHex(v)); });
    Fake<guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>, void(uint32_t, uint32_t)>(
        d3d::kWriteRegisterImageAt, [this](uint32_t m, uint32_t v) { calls.push_back("reg " + MorphHex(m) + "=" + MorphHex(v)); });
    morph = Alloc(sizeof(SwfMorphShape));
    // Filled with a non-zero pattern so that a field the constructor forgets to set does not pass
    // for zero by luck.
    memory::FillGuest(morph, 0x6D, sizeof(SwfMorphShape));
    Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfMorphConstructAt, morph, 0x42);
    matrix = Alloc(sizeof(SwfMatrix));
    // Apart from the other entries, the two off-diagonal terms differ (0.5 and 0.25), so swapping
    // them would move the outline and fail the comparison.
    memory::Ref<SwfMatrix>(matrix) = {2, 0.5f, 0.25f, 3, 5, 7};
    SwfBuildingMask = 1;  // plain drawing unless a test says otherwise
    SwfMaskCount = 0;
  }
  // A fresh morph shape and fakes, for the next case of a table.
  void Restart() {
    // Balances the framework's own SetUp and TearDown around the test body. SetUp also resets the
    // mask globals and builds a new morph, so a test must set its special conditions after this
    // call.
    TearDown();
    created.clear();
    calls.clear();
    draws.clear();
    failCreate = false;
    SetUp();
  }
  SwfMorphShape& M() { return memory::Ref<SwfMorphShape>(morph); }
  // Calls go through the morph's method table rather than straight to the functions, so a wrong
  // table entry fails these tests too.
  void Slot(uint32_t slot) { Call<Thiscall, void(uint32_t)>(SwfCharacterSlotAddress(morph, slot), morph); }
  void Slot(uint32_t slot, int32_t v) {
    Call<Thiscall, void(uint32_t, int32_t)>(SwfCharacterSlotAddress(morph, slot), morph, v);
  }
  void Slot(uint32_t slot, float x, float y) {
    Call<Thiscall, void(uint32_t, float, float)>(SwfCharacterSlotAddress(morph, slot), morph, x, y);
  }
  // One contour each way; closed contours repeat their first point.
  void Shapes(const MorphPoints& start, const MorphPoints& end, bool close = true) {
    // Builds the start shape first and the end shape second, and leaves builderTarget on the end
    // shape. Both lists need at least one point, since the first is used for the move.
    for (const bool first : {true, false}) {
      const MorphPoints* pts = first ? &start : &end;
      M().builderTarget = morph + (first ? kSwfMorphStartShape : kSwfMorphEndShape);
      Slot(kSwfSlotNewPart);
      Slot(kSwfSlotMoveTo, (*pts)[0].first, (*pts)[0].second);
      for (size_t i = 1; i < pts->size(); ++i) Slot(kSwfSlotLineTo, (*pts)[i].first, (*pts)[i].second);
      if (close) Slot(kSwfSlotLineTo, (*pts)[0].first, (*pts)[0].second);
    }
  }
  uint32_t Prepare() { return Call<Thiscall, uint32_t(uint32_t)>(SwfCharacterSlotAddress(morph, kSwfSlotFinish), morph); }
  // The logs are emptied just before the call, so what a test sees afterwards comes from this one
  // draw.
  void Draw(float ratio, uint32_t transform = 0) {
    M().ratio = ratio;
    calls.clear();
    draws.clear();
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(SwfCharacterSlotAddress(morph, kSwfSlotDraw), morph,
                                                                 kEntry, matrix, transform);
  }

  static constexpr uint32_t kBuffer = 0x00D0B000, kEntry = 0xE4E4E0, kTransform = 0xC5C5C0;
  uint32_t morph = 0, matrix = 0, vbData = 0, rng = 0;
  bool failCreate = false;
  std::vector<uint32_t> created;
  std::vector<std::string> calls;
  std::vector<MorphDrawCall> draws;
};

const MorphPoints kMorphSmall{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// Each point is twice the small square's point plus (2, 4), so position and size both change and
// the half-way square is (1, 2) to (16, 17).
const MorphPoints kMorphLarge{{2, 4}, {22, 4}, {22, 24}, {2, 24}};

// The buffers hold a contour's triangles or its closed outline, whichever is larger.
TEST_F(SwfMorphShapeTest, PrepareSizesTheBuffersForTrianglesAndTheOutline) {
  struct Case {
    MorphPoints pts;
    bool close;
    int32_t count;
    uint32_t bytes;
  };
  // With 20-byte vertices, three points need 80 bytes for the outline against 60 for the triangle.
  // The closed square has five points and needs 180 for triangles, and two points need 60 for the
  // outline alone.
  const Case cases[] = {{{{0, 0}, {10, 0}, {0, 10}}, false, 3, 80},
                        {kMorphSmall, true, 5, 180},
                        {{{0, 0}, {10, 0}}, false, 2, 60}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.count);
    Restart();
    Shapes(k.pts, k.pts, k.close);
    // Drops the allocations made while the contours were built, leaving only the scratch block
    // that Prepare requests.
    allocatedB.clear();
    EXPECT_EQ(Prepare(), 0u);
    EXPECT_EQ(M().pointCount, k.count);
    EXPECT_EQ(created, (std::vector<uint32_t>{k.bytes}));
    EXPECT_EQ(allocatedB, (std::vector<uint32_t>{k.bytes}));
    EXPECT_EQ(M().vertexBuffer, kBuffer);
    EXPECT_NE(M().scratch, 0u);
  }
}

TEST_F(SwfMorphShapeTest, PrepareRefusesAOnePointShapeAndReportsAFailedBuffer) {
  Shapes({{3, 4}}, {{3, 4}}, false);
  // One point is not an error: the result is 0, yet no buffer is created. Draw then returns before
  // its first render state call, so even that call is absent from the log.
  EXPECT_EQ(Prepare(), 0u);
  EXPECT_EQ(M().pointCount, 1);
  EXPECT_TRUE(created.empty());
  EXPECT_EQ(M().scratch, 0u);
  Draw(0.0f);
  EXPECT_TRUE(calls.empty());

  Restart();
  // Set after Restart, which clears it. When the vertex buffer fails, Prepare returns before
  // asking for the scratch block.
  failCreate = true;
  Shapes(kMorphSmall, kMorphLarge);
  allocatedB.clear();
  EXPECT_EQ(Prepare(), kSwfOutOfMemory);
  EXPECT_TRUE(allocatedB.empty());
  Draw(0.0f);
  EXPECT_TRUE(calls.empty());
}

// Four points fill as (0, 1, 2), (2, 3, 0); the outline is a strip of n + 1 vertices through
// the matrix. Ratio 0 gives the start shape, the unit ratio the end shape, colours included.
TEST_F(SwfMorphShapeTest, RatioSelectsPointsAndColoursBetweenStartAndEnd) {
  Shapes(kMorphSmall, kMorphLarge);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfMorphSetFillColorsAt, morph, 0xFF102030u, 0x80305070u);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfMorphSetLineColorsAt, morph, 0x11223344u, 0x55667788u);
  Slot(kSwfShapeSlotFillColorCount, 1);
  Slot(kSwfShapeSlotLineStyleCount, 1);
  ASSERT_EQ(Prepare(), 0u);
  struct Case {
    float ratio;
    MorphPoints pts;
    uint32_t fill, line;
  };
  const Case cases[] = {{0.0f, kMorphSmall, 0xFF102030u, 0x11223344u},
                        {1.0f, kMorphLarge, 0x80305070u, 0x55667788u},
                        {0.5f, {{1, 2}, {16, 2}, {16, 17}, {1, 17}}, 0xBF203850u, 0x33445566u}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.ratio);
    Draw(k.ratio);
    ASSERT_EQ(draws.size(), 2u);
    const auto& p = k.pts;
    const int order[6] = {0, 1, 2, 2, 3, 0};
    std::vector<MorphVertex> fill, line;
    for (int v : order) fill.push_back({p[v].first, p[v].second, k.fill});
    for (int v : {0, 1, 2, 3, 0})
      line.push_back({2 * p[v].first + 0.25f * p[v].second + 5, 0.5f * p[v].first + 3 * p[v].second + 7, k.line});
    EXPECT_EQ(draws[0].primitive, 5u);
    EXPECT_EQ(draws[0].first, 0u);
    EXPECT_EQ(draws[0].vertices, fill);
    EXPECT_EQ(draws[1].primitive, 4u);
    EXPECT_EQ(draws[1].vertices, line);
    // No mask, stencil or blend writes and no closing "rs144 0" appear, because SetUp left
    // SwfBuildingMask at 1.
    const std::vector<std::string> expected = {"rs144 1",     "lock D0B000 0",  "matrix " + MorphHex(matrix),
                                               "stream D0B000 20", "draw 5 0 6", "lock D0B000 0",
                                               "stream D0B000 20", "draw 4 0 5"};
    EXPECT_EQ(calls, expected);
  }
}

TEST_F(SwfMorphShapeTest, LineColoursOfZeroAndZeroDrawNoOutline) {
  Shapes(kMorphSmall, kMorphLarge);
  Slot(kSwfShapeSlotFillColorCount, 1);
  Slot(kSwfShapeSlotLineStyleCount, 1);
  // The colours come after the line count on purpose: setting both to zero resets the count, and
  // the reverse order would bring the outline back.
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfMorphSetLineColorsAt, morph, 0u, 0u);
  ASSERT_EQ(Prepare(), 0u);
  Draw(0.0f);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].primitive, 5u);
}

// From five points on the contour is triangulated, after a reversal when it runs clockwise;
// the triangles cover it exactly. A colour transform loads its constants with the fill colour
// and transforms both colours.
TEST_F(SwfMorphShapeTest, LongerContoursAreTriangulatedInEitherOrientation) {
  for (const bool clockwise : {false, true}) {
    SCOPED_TRACE(clockwise);
    Restart();
    MorphPoints pentagon{{0, 0}, {20, 0}, {30, 10}, {10, 30}, {-10, 10}};
    // The same five corners listed the other way round from the same first point, so both passes
    // must cover the same area.
    if (clockwise) pentagon = {{0, 0}, {-10, 10}, {10, 30}, {30, 10}, {20, 0}};
    Shapes(pentagon, pentagon);
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfMorphSetFillColorsAt, morph, 0xFF0000FFu, 0xFF0000FFu);
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfMorphSetLineColorsAt, morph, 0xFF00FF00u, 0xFF00FF00u);
    Slot(kSwfShapeSlotFillColorCount, 1);
    Slot(kSwfShapeSlotLineStyleCount, 1);
    ASSERT_EQ(Prepare(), 0u);
    Draw(0.0f, kTransform);
    ASSERT_EQ(draws.size(), 2u);
    // Five distinct points give 5 - 2 = 3 triangles, hence 9 vertices; the outline below has 5 + 1
    // = 6.
    ASSERT_EQ(draws[0].count, 9u);
    double area = 0;
    for (int t = 0; t < 3; ++t) {
      const auto& v = draws[0].vertices;
      // Half the absolute cross product of two sides is a triangle's area, whichever way it winds.
      // The shoelace sum over the pentagon's corners is 0 + 200 + 800 + 400 + 0 = 1400, half of
      // which is 700.
      area += std::fabs((v[3 * t + 1].x - v[3 * t].x) * (v[3 * t + 2].y - v[3 * t].y) -
                        (v[3 * t + 2].x - v[3 * t].x) * (v[3 * t + 1].y - v[3 * t].y)) / 2;
      for (int k = 0; k < 3; ++k) EXPECT_EQ(v[3 * t + k].colour, 0xF00F0FF0u);
    }
    EXPECT_DOUBLE_EQ(area, 700.0);  // the pentagon's area
    EXPECT_EQ(draws[1].count, 6u);
    EXPECT_EQ(draws[1].vertices[0].colour, 0xF00FF00Fu);
    // Entry 0 is the opening "rs144 1". The constants receive the fill colour as it was before the
    // transform, which is applied in the call after it.
    EXPECT_EQ(calls[1], "cxform C5C5C0 FF0000FF 0");
    EXPECT_EQ(calls[2], "apply C5C5C0 FF0000FF");
  }
}

TEST_F(SwfMorphShapeTest, RenderStatesAroundTheDraw) {
  Shapes(kMorphSmall, kMorphLarge);
  Slot(kSwfShapeSlotFillColorCount, 1);
  ASSERT_EQ(Prepare(), 0u);
  const std::vector<std::string> fill = {"lock D0B000 0", "matrix " + MorphHex(matrix), "stream D0B000 20",
                                         "draw 5 0 6"};
  struct Case {
    int32_t masks;
    uint32_t transform;
    uint8_t translucent;
    std::vector<std::string> before;
  };
  // These calls are expected only with a non-zero mask count; without masks a single "rs144 0"
  // takes their place.
  const std::vector<std::string> restrict = {"rs144 1", "reg 4036C=1", "reg 40364=202", "reg 40368=0",
                                             "reg 40378=1E00", "rs145 1E00"};
  const std::vector<std::string> blendOn = {"reg 40304=1", "reg 40344=302", "reg 40348=303"};
  std::vector<std::string> masked = {"rs144 1", "mask E4E4E0", "reg 40358=1010101"};
  masked.insert(masked.end(), restrict.begin(), restrict.end());
  masked.insert(masked.end(), blendOn.begin(), blendOn.end());
  std::vector<std::string> translucent = {"rs144 1", "mask E4E4E0", "reg 40358=1010101", "rs144 0"};
  translucent.insert(translucent.end(), blendOn.begin(), blendOn.end());
  // The first case blends because of the transform alone, the second because of the end part's
  // flag alone, and the third has neither and turns blending off.
  const Case cases[] = {
      {2, kTransform, 0, masked},
      {0, 0, 1, translucent},
      {0, 0, 0, {"rs144 1", "mask E4E4E0", "reg 40358=1010101", "rs144 0", "reg 40304=0"}},
  };
  // Switches to normal drawing, which brings in the mask build, the blend choice and the closing
  // "rs144 0". It is done after SetUp, which sets the global to 1.
  SwfBuildingMask = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.masks);
    SwfMaskCount = k.masks;
    memory::Ref<SwfShapePart>(M().endShape.parts).translucent = k.translucent;
    Draw(0.0f, k.transform);
    std::vector<std::string> expected = k.before;
    // No fill colour was set, so the transform receives the constructor's opaque black.
    if (k.transform != 0) expected.insert(expected.end(), {"cxform C5C5C0 FF000000 0", "apply C5C5C0 FF000000"});
    expected.insert(expected.end(), fill.begin(), fill.end());
    expected.push_back("rs144 0");
    EXPECT_EQ(calls, expected);
  }
}

// The work arrays hold 128 points: a longer contour is not drawn.
TEST_F(SwfMorphShapeTest, ContoursOverTheArraysAreRefused) {
  // Closing the contour adds one point: 127 corners make 128 stored points, which just fit, while
  // 128 make 129 and are skipped. The accepted one fills with 3 * 125 = 375 vertices.
  for (const int n : {127, 128}) {
    SCOPED_TRACE(n);
    Restart();
    MorphPoints circle;
    for (int i = 0; i < n; ++i)
      circle.push_back({float(100 * std::cos(2 * 3.14159265358979 * i / n)), float(100 * std::sin(2 * 3.14159265358979 * i / n))});
    Shapes(circle, circle);
    Slot(kSwfShapeSlotFillColorCount, 1);
    ASSERT_EQ(Prepare(), 0u);
    Draw(0.0f);
    if (n == 127) {
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_EQ(draws[0].count, 3u * (127 - 2));
    } else {
      // Only the draws are checked, since the opening render state call is still made when every
      // contour is skipped.
      EXPECT_TRUE(draws.empty());
    }
  }
}

TEST_F(SwfMorphShapeTest, NothingIsDrawnWithoutAnEndShape) {
  M().builderTarget = morph + kSwfMorphStartShape;
  Slot(kSwfSlotNewPart);
  Slot(kSwfSlotMoveTo, 1.0f, 1.0f);
  Slot(kSwfSlotLineTo, 9.0f, 1.0f);
  Slot(kSwfSlotLineTo, 9.0f, 9.0f);
  Slot(kSwfShapeSlotFillColorCount, 1);
  // Prepare looks at the start shape alone, so both buffers exist here. What stops Draw is the end
  // shape's empty part list, tested before any device call.
  ASSERT_EQ(Prepare(), 0u);
  Draw(0.0f);
  EXPECT_TRUE(calls.empty());
}

// The curve calls go on to the shape being built, through its slots 4 and 5, unless edges are
// being dropped; reached through the morph's table and by their entries.
TEST_F(SwfMorphShapeTest, CurvesGoOnToTheTargetUnlessEdgesAreDropped) {
  const uint32_t target = Alloc(64);
  // The object's first word is its table. Only slots 4 and 5 are filled, so a pen call routed to
  // any other of the first slots would find no method.
  memory::Store32(target, MakeVtable({0, 0, 0, 0, swf_testing::SwfTestEntry(30), swf_testing::SwfTestEntry(31)}));
  std::vector<std::string> forwarded;
  Fake<Thiscall, void(uint32_t, float, float)>(swf_testing::SwfTestEntry(30), [&](uint32_t t, float x, float y) {
    forwarded.push_back("control " + MorphHex(t) + " " + std::to_string(x) + " " + std::to_string(y));
  });
  Fake<Thiscall, void(uint32_t, float, float)>(swf_testing::SwfTestEntry(31), [&](uint32_t t, float x, float y) {
    forwarded.push_back("curve " + MorphHex(t) + " " + std::to_string(x) + " " + std::to_string(y));
  });
  M().builderTarget = target;
  M().skipEdges = 0;
  Slot(kSwfSlotCurveControl, 1.5f, -2.5f);
  Slot(kSwfSlotCurveTo, 3.25f, 4.75f);
  Call<Thiscall, void(uint32_t, float, float)>(kSwfMorphSetControlPointAt, morph, 5.0f, 6.0f);
  Call<Thiscall, void(uint32_t, float, float)>(kSwfMorphCurveToAt, morph, 7.0f, 8.0f);
  // The stack pointer is back at its top, so the thunks and the forwarded calls removed exactly
  // the arguments that were pushed.
  EXPECT_EQ(c.esp, kStackTop);
  const std::string t = MorphHex(target);
  EXPECT_EQ(forwarded, (std::vector<std::string>{"control " + t + " 1.500000 -2.500000", "curve " + t + " 3.250000 4.750000",
                                                 "control " + t + " 5.000000 6.000000", "curve " + t + " 7.000000 8.000000"}));
  forwarded.clear();
  M().skipEdges = 1;
  Slot(kSwfSlotCurveControl, 1.0f, 1.0f);
  Slot(kSwfSlotCurveTo, 1.0f, 1.0f);
  EXPECT_TRUE(forwarded.empty());
  // A dropped curve leaves the flag set; only a new part or a move clears it.
  EXPECT_EQ(M().skipEdges, 1);
}

// Release: both shapes' drawing resources (start, then end), the vertex buffer and the scratch
// buffer, each only when there is one; the destructor: its own table, Release, the end shape
// then the start shape destroyed, then the base; the deleting form frees on flag 1.
TEST_F(SwfMorphShapeTest, ReleaseAndTheDestructorsTearDownInOrder) {
  std::vector<std::string> log;
  const uint32_t shapeTable = Alloc(4 * 32);
  memory::Store32(shapeTable + 4 * kSwfSlotReleaseDrawing, swf_testing::SwfTestEntry(32));
  // Shapes are logged by their offset inside the morph, which tells the start shape from the end
  // shape wherever the block was allocated.
  Fake<Thiscall, void(uint32_t)>(swf_testing::SwfTestEntry(32), [&](uint32_t shape) {
    log.push_back("shape-release +" + MorphHex(shape - morph));
  });
  Fake<Stdcall, uint32_t(uint32_t)>(0x17F0B0, [&](uint32_t resource) {
    log.push_back("buffer " + MorphHex(resource));
    return 0u;
  });
  Fake<Cdecl, void(uint32_t)>(kFreeAt, [&](uint32_t block) { log.push_back("free " + MorphHex(block)); });
  Fake<Thiscall, void(uint32_t)>(kSwfShapeDestructAt, [&](uint32_t shape) {
    // The morph's table word is logged as well, to show which table is in force while the embedded
    // shapes are being destroyed.
    log.push_back("shape-destroy +" + MorphHex(shape - morph) + " " + MorphHex(memory::Load32(morph)));
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfCharacterDestructAt, [&](uint32_t self, uint32_t flags) {
    log.push_back("base " + MorphHex(self - morph) + " " + MorphHex(flags));
    return self;
  });
  // Has to run before each teardown, because Release zeroes the two buffer fields. It also points
  // both embedded shapes at the table whose release slot is faked.
  const auto arm = [&](uint32_t buffer, uint32_t scratch) {
    memory::Store32(morph + kSwfMorphStartShape, shapeTable);
    memory::Store32(morph + kSwfMorphEndShape, shapeTable);
    M().vertexBuffer = buffer;
    M().scratch = scratch;
    log.clear();
  };
  const std::string start = "shape-release +" + MorphHex(kSwfMorphStartShape),
                    end = "shape-release +" + MorphHex(kSwfMorphEndShape);
  arm(0xB0F0, 0x5C70);
  Call<Thiscall, void(uint32_t)>(kSwfMorphReleaseAt, morph);
  EXPECT_EQ(log, (std::vector<std::string>{start, end, "buffer B0F0", "free 5C70"}));
  EXPECT_EQ(M().vertexBuffer, 0u);
  EXPECT_EQ(M().scratch, 0u);
  // With no buffers the two shapes are still told to release, but nothing else is freed.
  arm(0, 0);
  Call<Thiscall, void(uint32_t)>(kSwfMorphReleaseAt, morph);
  EXPECT_EQ(log, (std::vector<std::string>{start, end}));

  const std::string table = MorphHex(SwfMorphShapeOps::Vtable());
  const std::vector<std::string> teardown{start, end, "buffer B0F1", "free 5C71",
                                          "shape-destroy +" + MorphHex(kSwfMorphEndShape) + " " + table,
                                          "shape-destroy +" + MorphHex(kSwfMorphStartShape) + " " + table, "base 0 0"};
  arm(0xB0F1, 0x5C71);
  // A wrong table word is planted so that the logged value proves the destructor writes its own
  // table before anything is torn down.
  memory::Store32(morph, 0x7777);
  Call<Thiscall, void(uint32_t)>(kSwfMorphDestructAt, morph);
  EXPECT_EQ(log, teardown);
  for (uint32_t flags : {0u, 1u}) {
    arm(0xB0F1, 0x5C71);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfMorphDeletingDestructorAt, morph, flags)), morph);
    std::vector<std::string> expected = teardown;
    // The morph's own block is freed last, after the base destructor, and only for flag 1; the
    // returned address is the same in both cases.
    if (flags) expected.push_back("free " + MorphHex(morph));
    EXPECT_EQ(log, expected) << flags;
  }
}

}  // namespace
}  // namespace frontend
