#include "title/frontend/swf_shape.h"

#include <vector>

#include "title/frontend/entries.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_testing.h"
#include "title/script/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class SwfShapeTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    PlantF32(kSwfUnit.kAddress, 1.0f);
    // Screen conversions that tell x from y: x doubled, y tripled, each call recorded.
    Fake<Cdecl, float(float)>(script::kScreenWidthScaledAt, [this](float v) {
      widths.push_back(v);
      return v * 2;
    });
    Fake<Cdecl, float(float)>(0x68CB4, [this](float v) {
      heights.push_back(v);
      return v * 3;
    });
    Fake<guest::Stdcall, uint32_t(uint32_t)>(0x17F0B0, [this](uint32_t r) {
      released.push_back(r);
      return 0u;
    });
    shape = Alloc(sizeof(SwfShape));
    memory::FillGuest(shape, 0x5C, sizeof(SwfShape));
    Call<Thiscall, uint32_t(uint32_t, int32_t, uint16_t)>(kSwfShapeConstructAt, shape, kSwfShape, 0x1234);
  }
  SwfShape& S() { return memory::Ref<SwfShape>(shape); }
  SwfShapePart& P(uint32_t part) { return memory::Ref<SwfShapePart>(part); }
  SwfPath& Path(uint32_t path) { return memory::Ref<SwfPath>(path); }
  SwfPoint& Pt(uint32_t p) { return memory::Ref<SwfPoint>(p); }
  // Calls through the shape's own table, as the shape reader does.
  void Slot(uint32_t slot) { Call<Thiscall, void(uint32_t)>(SwfCharacterSlotAddress(shape, slot), shape); }
  void Slot(uint32_t slot, int32_t v) { Call<Thiscall, void(uint32_t, int32_t)>(SwfCharacterSlotAddress(shape, slot), shape, v); }
  void Slot(uint32_t slot, float x, float y) {
    Call<Thiscall, void(uint32_t, float, float)>(SwfCharacterSlotAddress(shape, slot), shape, x, y);
  }
  void Entry3(uint32_t slot, int32_t i, int32_t w, uint32_t colour) {
    Call<Thiscall, void(uint32_t, int32_t, int32_t, uint32_t)>(SwfCharacterSlotAddress(shape, slot), shape, i, w, colour);
  }
  std::vector<uint32_t> Points(uint32_t path) {
    std::vector<uint32_t> out;
    for (uint32_t p = Path(path).firstPoint; p != 0; p = Pt(p).next) out.push_back(p);
    return out;
  }

  uint32_t shape = 0;
  std::vector<float> widths, heights;
  std::vector<uint32_t> released;
};

TEST_F(SwfShapeTest, ConstructionStartsWithOpaqueBlackAndNoParts) {
  EXPECT_EQ(S().base.kind, kSwfShape);
  EXPECT_EQ(S().base.id, 0x1234);
  EXPECT_EQ(S().base.vtable, SwfShapeOps::Vtable());
  EXPECT_EQ(S().fillColor0, 0xFF000000u);
  EXPECT_EQ(S().fillColor1, 0xFF000000u);
  EXPECT_EQ(S().lineColor, 0xFF000000u);
  EXPECT_EQ(S().lineWidth, 1);
  EXPECT_EQ(S().parts, 0u);
  EXPECT_EQ(S().lastPart, 0u);
  EXPECT_EQ(S().currentPath, 0u);
  EXPECT_EQ(S().styleFlags, 0);
  EXPECT_EQ(S().vertexBuffer, 0u);
  EXPECT_EQ(S().bounds[0], 0.0f);
}

TEST_F(SwfShapeTest, PartsAppendInOrderAndResetTheStyles) {
  Slot(kSwfSlotNewPart);
  const uint32_t first = S().parts;
  Slot(kSwfShapeSlotFillColorCount, 3);
  Call<Thiscall, void(uint32_t, uint32_t)>(SwfCharacterSlotAddress(shape, kSwfShapeSlotAddFillColor), shape, 0xFF112233u);
  Slot(kSwfShapeSlotFillStyle0, 1);
  Slot(kSwfShapeSlotFillStyle1, 1);
  EXPECT_EQ(S().styleFlags, kSwfFillSelected);
  Slot(kSwfSlotNewPart);
  const uint32_t second = S().lastPart;
  EXPECT_NE(second, first);
  EXPECT_EQ(S().parts, first);
  EXPECT_EQ(P(first).next, second);
  EXPECT_EQ(P(second).next, 0u);
  EXPECT_EQ(S().styleFlags, 0);
  EXPECT_EQ(S().fillStyle0, 0);
  EXPECT_EQ(S().fillStyle1, 0);
  EXPECT_EQ(S().fillColorCount, 0);
  EXPECT_EQ(P(second).fillType, 0);
  EXPECT_EQ(P(second).fillColors, 0u);
  const SwfMatrix& m = P(second).bitmapMatrix;
  EXPECT_EQ(m.a, 1.0f);
  EXPECT_EQ(m.d, 1.0f);
  EXPECT_EQ(m.b, 0.0f);
  EXPECT_EQ(m.tx, 0.0f);

  failA = 1;  // the next part cannot be made: nothing changes
  Slot(kSwfSlotNewPart);
  EXPECT_EQ(S().lastPart, second);
  EXPECT_EQ(P(second).next, 0u);
}

TEST_F(SwfShapeTest, FillColoursStopAtTheTableAndTranslucencyFollowsAlpha) {
  Slot(kSwfSlotNewPart);
  const uint32_t part = S().lastPart;
  Slot(kSwfShapeSlotFillColorCount, 2);
  EXPECT_EQ(P(part).fillColorCapacity, 2);
  EXPECT_EQ(allocatedB.back(), 8u);
  P(part).fillType = 0x40;
  for (uint32_t colour : {0xFF102030u, 0xFE405060u, 0xFF708090u})
    Call<Thiscall, void(uint32_t, uint32_t)>(SwfCharacterSlotAddress(shape, kSwfShapeSlotAddFillColor), shape, colour);
  EXPECT_EQ(S().fillColorCount, 2);
  EXPECT_EQ(P(part).fillType, kSwfFillSolid);
  EXPECT_EQ(memory::Load32(P(part).fillColors), 0xFF102030u);
  EXPECT_EQ(memory::Load32(P(part).fillColors + 4), 0xFE405060u);

  Slot(kSwfShapeSlotFillStyle0, 1);  // opaque: not translucent
  EXPECT_EQ(S().fillColor0, 0xFF102030u);
  EXPECT_EQ(P(part).translucent, 0);
  Slot(kSwfShapeSlotFillStyle0, 3);  // beyond the table: no colour taken
  EXPECT_EQ(S().fillStyle0, 3);
  EXPECT_EQ(S().fillColor0, 0xFF102030u);
  Slot(kSwfShapeSlotFillStyle1, 2);  // alpha 0xFE
  EXPECT_EQ(S().fillColor1, 0xFE405060u);
  EXPECT_EQ(P(part).translucent, 1);
}

TEST_F(SwfShapeTest, LineStylesConvertTwipsAndIgnoreIndexesOutsideTheTable) {
  Slot(kSwfSlotNewPart);
  const uint32_t part = S().lastPart;
  Slot(kSwfShapeSlotLineStyleCount, 3);
  EXPECT_EQ(P(part).lineStyleCount, 3);
  memory::FillGuest(P(part).lineWidths, 0xEE, 6);
  Entry3(kSwfShapeSlotLineStyleEntry, 1, 39, 0xFF00AA00u);
  Entry3(kSwfShapeSlotLineStyleEntry, 2, 40, 0x8000BB00u);
  Entry3(kSwfShapeSlotLineStyleEntry, 3, 419, 0xFF00CC00u);
  Entry3(kSwfShapeSlotLineStyleEntry, 0, 100, 0xFFFFFFFFu);
  Entry3(kSwfShapeSlotLineStyleEntry, 4, 100, 0xFFFFFFFFu);
  EXPECT_EQ(memory::Load16(P(part).lineWidths), 1);
  EXPECT_EQ(memory::Load16(P(part).lineWidths + 2), 2);
  EXPECT_EQ(memory::Load16(P(part).lineWidths + 4), 20);
  EXPECT_EQ(memory::Load32(P(part).lineColors + 4), 0x8000BB00u);
  EXPECT_EQ(memory::Load32(P(part).lineColors + 8), 0xFF00CC00u);

  Slot(kSwfShapeSlotLineStyle, 3);
  EXPECT_EQ(S().lineWidth, 20);
  EXPECT_EQ(S().lineColor, 0xFF00CC00u);
  EXPECT_EQ(S().styleFlags, kSwfLineActive);
  EXPECT_EQ(P(part).translucent, 0);
  Slot(kSwfShapeSlotLineStyle, 4);  // beyond the table: nothing changes
  EXPECT_EQ(S().lineWidth, 20);
  Slot(kSwfShapeSlotLineStyle, 2);
  EXPECT_EQ(P(part).translucent, 1);
  Slot(kSwfShapeSlotLineStyle, 0);
  EXPECT_EQ(S().lineColor, 0u);
  EXPECT_EQ(S().lineWidth, 1);
  EXPECT_EQ(S().styleFlags, 0);
}

TEST_F(SwfShapeTest, PenMovesStartPathsWhoseFirstPointTakesLaterStyleChanges) {
  Slot(kSwfSlotNewPart);
  const uint32_t part = S().lastPart;
  Slot(kSwfShapeSlotFillColorCount, 2);
  Call<Thiscall, void(uint32_t, uint32_t)>(SwfCharacterSlotAddress(shape, kSwfShapeSlotAddFillColor), shape, 0xFF0000AAu);
  Call<Thiscall, void(uint32_t, uint32_t)>(SwfCharacterSlotAddress(shape, kSwfShapeSlotAddFillColor), shape, 0xFF0000BBu);
  Slot(kSwfShapeSlotLineStyleCount, 1);
  Entry3(kSwfShapeSlotLineStyleEntry, 1, 60, 0xFF00DD00u);

  Slot(kSwfSlotMoveTo, 5.0f, 7.0f);
  const uint32_t path = S().currentPath;
  EXPECT_EQ(P(part).paths, path);
  EXPECT_EQ(Path(path).pointCount, 1);
  const uint32_t first = Path(path).firstPoint;
  EXPECT_EQ(Pt(first).x, 10.0f);
  EXPECT_EQ(Pt(first).y, 21.0f);
  EXPECT_EQ(Pt(first).word12, kSwfPenMoveSentinel);
  EXPECT_EQ(Pt(first).word16, kSwfPenMoveSentinel);
  EXPECT_EQ(Pt(first).lineColor, kSwfPenMoveSentinel);
  EXPECT_EQ(Pt(first).lineWidth, 1);
  EXPECT_EQ(S().penX, 5.0f);
  EXPECT_EQ(S().penY, 7.0f);

  // Right after the move the path's one point follows the style changes.
  Slot(kSwfShapeSlotFillStyle1, 2);
  Slot(kSwfShapeSlotLineStyle, 1);
  EXPECT_EQ(Path(path).fillStyle1, 2);
  EXPECT_EQ(Pt(first).fillStyle1, 2u);
  EXPECT_EQ(Pt(first).fillColor1, 0xFF0000BBu);
  EXPECT_EQ(Pt(first).lineColor, 0xFF00DD00u);
  EXPECT_EQ(Pt(first).lineWidth, 3);
  EXPECT_EQ(Pt(first).styleFlags, kSwfFillSelected | kSwfLineActive);

  Slot(kSwfSlotLineTo, 8.0f, 9.0f);
  const uint32_t second = S().currentPoint;
  EXPECT_EQ(Path(path).pointCount, 2);
  EXPECT_EQ(Pt(first).next, second);
  EXPECT_EQ(Pt(second).prev, first);
  EXPECT_EQ(Pt(second).x, 16.0f);
  EXPECT_EQ(Pt(second).y, 27.0f);
  EXPECT_EQ(Pt(second).lineWidth, 3);
  EXPECT_EQ(Pt(second).lineColor, 0xFF00DD00u);
  EXPECT_EQ(Pt(second).fillColor1, 0xFF0000BBu);
  // After a line the earlier points keep their styles.
  Slot(kSwfShapeSlotFillStyle1, 1);
  Slot(kSwfShapeSlotLineStyle, 0);
  EXPECT_EQ(Pt(first).fillStyle1, 2u);
  EXPECT_EQ(Pt(first).lineColor, 0xFF00DD00u);
  EXPECT_EQ(Pt(second).fillStyle1, 2u);
  EXPECT_EQ(Path(path).fillStyle1, 1);  // the path itself follows

  // A second move puts a new path at the head of the part's list.
  Slot(kSwfSlotMoveTo, 1.0f, 1.0f);
  EXPECT_EQ(P(part).paths, S().currentPath);
  EXPECT_EQ(Path(S().currentPath).next, path);

  failA = 1;  // a move whose path cannot be made changes nothing
  const uint32_t kept = S().currentPath;
  Slot(kSwfSlotMoveTo, 2.0f, 2.0f);
  EXPECT_EQ(S().currentPath, kept);
  EXPECT_EQ(S().penX, 1.0f);
}

TEST_F(SwfShapeTest, ALineWithoutAPathStartsOne) {
  Slot(kSwfSlotNewPart);
  Slot(kSwfSlotLineTo, 4.0f, 6.0f);
  const uint32_t path = S().currentPath;
  ASSERT_NE(path, 0u);
  EXPECT_EQ(Path(path).pointCount, 1);
  EXPECT_EQ(Pt(Path(path).firstPoint).word12, kSwfPenMoveSentinel);
  EXPECT_EQ(Pt(Path(path).firstPoint).x, 8.0f);
  EXPECT_EQ(Pt(Path(path).firstPoint).y, 18.0f);
}

TEST_F(SwfShapeTest, ACurveIsFiveEdgesEndingAtTheAnchor) {
  Slot(kSwfSlotNewPart);
  Slot(kSwfSlotMoveTo, 0.0f, 0.0f);
  Slot(kSwfSlotCurveControl, 10.0f, 20.0f);
  EXPECT_EQ(S().controlX, 10.0f);
  widths.clear();
  heights.clear();
  Slot(kSwfSlotCurveTo, 20.0f, 0.0f);
  // B(t) = (1 - t)^2 P0 + 2 (1 - t) t C + t^2 A at t = 0.2, 0.4, ..., 1.
  const float xs[] = {4.0f, 8.0f, 12.0f, 16.0f, 20.0f};
  const float ys[] = {6.4f, 9.6f, 9.6f, 6.4f, 0.0f};
  ASSERT_EQ(widths.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(widths[size_t(k)], xs[k], 1e-4) << k;
    EXPECT_NEAR(heights[size_t(k)], ys[k], 1e-4) << k;
  }
  EXPECT_EQ(widths[4], 20.0f);
  EXPECT_EQ(Path(S().currentPath).pointCount, 6);
  EXPECT_EQ(S().penX, widths[4]);
}

TEST_F(SwfShapeTest, BitmapFillCopiesTheMatrix) {
  Slot(kSwfSlotNewPart);
  const uint32_t matrix = Alloc(sizeof(SwfMatrix));
  memory::Ref<SwfMatrix>(matrix) = {0.5f, 0.25f, -0.25f, 2.0f, 30.0f, -40.0f};
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(SwfCharacterSlotAddress(shape, kSwfShapeSlotBitmapFill), shape,
                                                      0x7700u, matrix);
  const SwfShapePart& p = P(S().lastPart);
  EXPECT_EQ(p.fillType, kSwfFillBitmap);
  EXPECT_EQ(p.bitmap, 0x7700u);
  EXPECT_EQ(p.bitmapMatrix.b, 0.25f);
  EXPECT_EQ(p.bitmapMatrix.c, -0.25f);
  EXPECT_EQ(p.bitmapMatrix.ty, -40.0f);
}

TEST_F(SwfShapeTest, ClearAndDeleteFreeEverythingTheShapeBuilt) {
  Slot(kSwfSlotNewPart);
  const uint32_t part = S().lastPart;
  Slot(kSwfShapeSlotFillColorCount, 1);
  Slot(kSwfShapeSlotLineStyleCount, 1);
  const uint32_t colours = P(part).fillColors, widthsTable = P(part).lineWidths, lineColours = P(part).lineColors;
  Slot(kSwfSlotMoveTo, 1.0f, 1.0f);
  Slot(kSwfSlotLineTo, 2.0f, 2.0f);
  const uint32_t path = S().currentPath;
  const std::vector<uint32_t> points = Points(path);
  const uint32_t list = Alloc(sizeof(SwfTriangleList));
  const uint32_t data = Alloc(60);
  memory::Ref<SwfTriangleList>(list) = {1, data, 0, 0, 3, 0};
  P(part).triangles = list;
  S().vertexBuffer = 0x8123400u;
  S().vertexBuffer2 = 0x8123400u;
  freed.clear();

  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(SwfCharacterSlotAddress(shape, kSwfSlotDelete), shape, 1);
  const std::vector<uint32_t> expected = {colours, widthsTable, lineColours, points[0], points[1], path, data, list, part, shape};
  EXPECT_EQ(freed, expected);
  EXPECT_EQ(released, std::vector<uint32_t>{0x8123400u});
  EXPECT_EQ(S().parts, 0u);
  EXPECT_EQ(S().vertexBuffer, 0u);
  EXPECT_EQ(S().currentPath, 0u);
  EXPECT_EQ(S().base.vtable, SwfCharacterBaseVtable());

  freed.clear();
  Call<Thiscall, uint32_t(uint32_t, int32_t, uint16_t)>(kSwfShapeConstructAt, shape, kSwfShape, 7);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(SwfCharacterSlotAddress(shape, kSwfSlotDelete), shape, 0);
  EXPECT_TRUE(freed.empty());  // without bit 0 the object stays
}

}  // namespace
}  // namespace frontend
