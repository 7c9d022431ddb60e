/*
 * Builds a vector shape from a stream of style and pen calls, and frees it again. The shape owns a
 * list of parts; each part owns its style tables and a list of paths, and each path owns a doubly
 * linked chain of points. The shape record also holds the running state the calls share: current
 * part, path, point, pen position, styles and colours. A part has to exist before its tables are
 * sized, the tables have to be filled before a style is selected from them, and a pen move comes
 * before the lines and curves. Records link to each other by guest address, with 0 as null.
 */
#include "title/frontend/swf_shape.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_texts.h"
#include "title/script/entries.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/frontend/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// LineTo and CurveTo call MoveTo and LineTo through these slots rather than directly, so changing
// one of those entries also changes where curves and first lines end up.
const dispatch::OwnedVtable kSwfShapeTable = SwfCharacterTable(
    "SwfShape",
    {{kSwfSlotDelete, &guest::Thunk<&SwfShapeOps::DeletingDestructor, Thiscall>},
     {kSwfSlotNewPart, &guest::Thunk<&SwfShapeOps::NewPart, Thiscall>},
     {kSwfSlotMoveTo, &guest::Thunk<&SwfShapeOps::MoveTo, Thiscall>},
     {kSwfSlotLineTo, &guest::Thunk<&SwfShapeOps::LineTo, Thiscall>},
     {kSwfSlotCurveControl, &guest::Thunk<&SwfShapeOps::SetControlPoint, Thiscall>},
     {kSwfSlotCurveTo, &guest::Thunk<&SwfShapeOps::CurveTo, Thiscall>},
     {kSwfShapeSlotFillColorCount, &guest::Thunk<&SwfShapeOps::SetFillColorCount, Thiscall>},
     {kSwfShapeSlotLineStyleCount, &guest::Thunk<&SwfShapeOps::SetLineStyleCount, Thiscall>},
     {kSwfShapeSlotFillStyle0, &guest::Thunk<&SwfShapeOps::SetFillStyle0, Thiscall>},
     {kSwfShapeSlotFillStyle1, &guest::Thunk<&SwfShapeOps::SetFillStyle1, Thiscall>},
     {kSwfShapeSlotLineStyle, &guest::Thunk<&SwfShapeOps::SetLineStyle, Thiscall>},
     {kSwfShapeSlotAddFillColor, &guest::Thunk<&SwfShapeOps::AddFillColor, Thiscall>},
     {kSwfShapeSlotLineStyleEntry, &guest::Thunk<&SwfShapeOps::SetLineStyleEntry, Thiscall>},
     {kSwfShapeSlotBitmapFill, &guest::Thunk<&SwfShapeOps::SetBitmapFill, Thiscall>},
     {kSwfSlotGetSize, &guest::Thunk<&SwfShapeOps::GetBoundsSize, Thiscall>},
     {kSwfSlotDraw, &guest::Thunk<&SwfShapeOps::Draw, Thiscall>},
     // Once the movie is loaded: the geometry (with the loader's side argument), then the
     // vertex buffer.
     {kSwfSlotPrepare, &guest::Thunk<&SwfShapeOps::BuildGeometry, Thiscall>},
     {kSwfSlotFinish, &guest::Thunk<&SwfShapeOps::BuildVertexBuffer, Thiscall>}});

// Part, path and point addresses can be 0, so callers test them before going through these
// helpers.
SwfShape& ShapeRef(uint32_t self) { return memory::Ref<SwfShape>(self); }
SwfShapePart& PartRef(uint32_t part) { return memory::Ref<SwfShapePart>(part); }
SwfPath& PathRef(uint32_t path) { return memory::Ref<SwfPath>(path); }
SwfPoint& PointRef(uint32_t point) { return memory::Ref<SwfPoint>(point); }

// The top byte is alpha: 0xFF000000 passes, 0x80FFFFFF does not.
bool Opaque(uint32_t colour) { return (colour >> 24) == 0xFF; }

// A table of n entries of the given size from the text allocator, replacing the old one.
uint32_t NewTable(X86Context& c, uint32_t old, uint32_t n, uint32_t entry) {
  // The old table goes first and its contents are not carried over. The caller must store the
  // result even when it is 0, or its field would keep pointing at freed memory.
  if (old != 0) core::kMemFreeUncounted(c, old);
  return core::kAllocWithTagB(c, n * entry);
}

// A new point with the shape's current styles.
uint32_t NewPoint(X86Context& c, uint32_t self, float x, float y) {
  // Line width and line colour are left to the caller, because a pen move stores fixed values
  // there and a line stores the current style.
  const uint32_t point = core::kAllocWithTagA(c, sizeof(SwfPoint));
  if (point == 0) return 0;
  const SwfShape& s = ShapeRef(self);
  SwfPoint& p = PointRef(point);
  // Only the stored point is scaled. penX and penY keep the unscaled input, so CurveTo works in
  // input units and each point it produces is scaled once.
  p.x = script::kScreenWidthScaled(c, x);
  p.y = script::kScreenHeightScaled(c, y);
  p.styleFlags = s.styleFlags;
  p.fillStyle0 = uint32_t(s.fillStyle0);
  p.fillStyle1 = uint32_t(s.fillStyle1);
  p.fillColor0 = s.fillColor0;
  p.fillColor1 = s.fillColor1;
  p.prev = 0;
  p.next = 0;
  return point;
}

// A style change right after a pen move also gives the path's only point the new style.
SwfPoint* OnlyPoint(uint32_t self) {
  // After the first line the count is 2 or more and this returns null, so points already drawn
  // keep the style they were made with.
  const uint32_t path = ShapeRef(self).currentPath;
  if (path == 0 || PathRef(path).pointCount != 1 || PathRef(path).firstPoint == 0) return nullptr;
  return &PointRef(PathRef(path).firstPoint);
}

// Common body of both fill selectors; `second` picks the fillStyle1 and fillColor1 side. Index 0
// means no fill, and real entries count from 1.
void SetFillStyle(uint32_t self, int32_t index, bool second) {
  SwfShape& s = ShapeRef(self);
  s.styleFlags = uint8_t(s.styleFlags | kSwfFillSelected);
  (second ? s.fillStyle1 : s.fillStyle0) = index;
  // The path takes the index however many points it has, so the last selection holds for the whole
  // path, unlike the points.
  if (s.currentPath != 0) (second ? PathRef(s.currentPath).fillStyle1 : PathRef(s.currentPath).fillStyle0) = index;
  // An index beyond the part's colour table selects no colour.
  const uint32_t part = s.lastPart;
  // The colour is copied at selection time, so the entry must be filled by then. Index 3 reads
  // byte offset 8; with a capacity of 2 it is rejected, and the shape keeps its previous colour
  // although fillStyle already says 3.
  if (index != 0 && part != 0 && PartRef(part).fillColors != 0 && index >= 1 && index <= PartRef(part).fillColorCapacity) {
    const uint32_t colour = memory::Load32(PartRef(part).fillColors + 4 * uint32_t(index - 1));
    (second ? s.fillColor1 : s.fillColor0) = colour;
    // Set by selecting a colour, not by adding it to the table. One such selection marks the part,
    // and later opaque ones do not undo it.
    if (!Opaque(colour)) PartRef(part).translucent = 1;
  }
  if (SwfPoint* p = OnlyPoint(self)) {
    p->styleFlags = s.styleFlags;
    if (second) {
      p->fillStyle1 = uint32_t(index);
      p->fillColor1 = s.fillColor1;
    } else {
      p->fillStyle0 = uint32_t(index);
      p->fillColor0 = s.fillColor0;
    }
  }
}

void FreePoints(X86Context& c, uint32_t point) {
  while (point != 0) {
    // The link is read before the free, since the record may not be touched afterwards.
    const uint32_t next = PointRef(point).next;
    core::kMemFreeUncounted(c, point);
    point = next;
  }
}

void FreePaths(X86Context& c, uint32_t path) {
  while (path != 0) {
    const uint32_t next = PathRef(path).next;
    // Points are reachable only through their path here, so they go before it.
    FreePoints(c, PathRef(path).firstPoint);
    core::kMemFreeUncounted(c, path);
    path = next;
  }
}

}  // namespace

uint32_t SwfShapeOps::Vtable() { return kSwfShapeTable.address(); }

uint32_t SwfShapeOps::Construct(X86Context& c, uint32_t self, int32_t kind, uint16_t id) {
  kSwfCharacterOpsConstruct(c, self, kind, id);
  // The fill starts behind the base record, so it clears the shape's own fields and leaves what
  // the base constructor set.
  memory::FillGuest(self + sizeof(SwfCharacter), 0, sizeof(SwfShape) - sizeof(SwfCharacter));
  SwfShape& s = ShapeRef(self);
  // Stored after the base constructor has run, so the shape's table is the one that remains.
  s.base.vtable = kSwfShapeTable.address();
  // Zero would be a fully transparent colour, so the defaults are put back as opaque black with a
  // one pixel line.
  s.fillColor0 = 0xFF000000u;
  s.fillColor1 = 0xFF000000u;
  s.lineWidth = 1;
  s.lineColor = 0xFF000000u;
  return self;
}
GUEST_ROUTINE(kSwfShapeConstructAt, SwfShapeOps::Construct, Thiscall);

void SwfShapeOps::NewPart(X86Context& c, uint32_t self) {
  const uint32_t part = core::kAllocWithTagA(c, sizeof(SwfShapePart));
  // On failure lastPart still names the previous part, and later calls go on working on that one.
  if (part == 0) return;
  memory::FillGuest(part, 0, sizeof(SwfShapePart));
  // An identity matrix is not all zero, so this has to follow the fill.
  kSwfMatrixOpsSetIdentity(c, part + uint32_t(offsetof(SwfShapePart, bitmapMatrix)));
  SwfShape& s = ShapeRef(self);
  // Parts are appended and so keep their definition order, while MoveTo puts new paths at the
  // front of their list.
  if (s.lastPart != 0) {
    PartRef(s.lastPart).next = part;
  } else {
    s.parts = part;
  }
  s.lastPart = part;
  // Style indices refer to the tables of one part, so they start over, and AddFillColor begins at
  // entry 0 again. currentPath is kept, so a MoveTo is needed before lines land in the new part.
  s.styleFlags = 0;
  s.fillColorCount = 0;
  s.fillStyle0 = 0;
  s.fillStyle1 = 0;
}
GUEST_ROUTINE(kSwfShapeNewPartAt, SwfShapeOps::NewPart, Thiscall);

void SwfShapeOps::SetFillType(uint32_t self, int32_t type) {
  // AddFillColor and SetBitmapFill set the type as well, so the latest of these calls decides.
  if (ShapeRef(self).lastPart != 0) PartRef(ShapeRef(self).lastPart).fillType = type;
}
GUEST_ROUTINE(kSwfShapeSetFillTypeAt, SwfShapeOps::SetFillType, Thiscall);

void SwfShapeOps::SetFillColorCount(X86Context& c, uint32_t self, int32_t n) {
  const uint32_t part = ShapeRef(self).lastPart;
  if (n <= 0 || part == 0) return;
  PartRef(part).fillColorCapacity = uint16_t(n);
  // Capacity and allocation use the same 16-bit value: n = 65537 gives a capacity of 1 and a table
  // of 4 bytes.
  PartRef(part).fillColors = NewTable(c, PartRef(part).fillColors, uint32_t(uint16_t(n)), 4);
  // A capacity of 0 makes the range checks in AddFillColor and SetFillStyle refuse every entry.
  if (PartRef(part).fillColors == 0) PartRef(part).fillColorCapacity = 0;
}
GUEST_ROUTINE(kSwfShapeSetFillColorCountAt, SwfShapeOps::SetFillColorCount, Thiscall);

void SwfShapeOps::AddFillColor(uint32_t self, uint32_t colour) {
  SwfShape& s = ShapeRef(self);
  const uint32_t part = s.lastPart;
  // Surplus colours are dropped: with a capacity of 2, a third call changes nothing, not even the
  // fill type.
  if (part == 0 || PartRef(part).fillColors == 0 || s.fillColorCount >= int32_t(PartRef(part).fillColorCapacity)) return;
  PartRef(part).fillType = kSwfFillSolid;
  memory::Store32(PartRef(part).fillColors + 4 * uint32_t(s.fillColorCount), colour);
  s.fillColorCount += 1;
}
GUEST_ROUTINE(kSwfShapeAddFillColorAt, SwfShapeOps::AddFillColor, Thiscall);

void SwfShapeOps::SetLineStyleCount(X86Context& c, uint32_t self, int32_t n) {
  const uint32_t part = ShapeRef(self).lastPart;
  if (n <= 0 || part == 0) return;
  const uint32_t count = uint16_t(n);
  PartRef(part).lineStyleCount = uint16_t(count);
  PartRef(part).lineWidths = NewTable(c, PartRef(part).lineWidths, count, 2);
  PartRef(part).lineColors = NewTable(c, PartRef(part).lineColors, count, 4);
  // Widths (2 bytes each) and colours (4 bytes each) are parallel tables under one count, so
  // losing either disables both. A table that was allocated stays with the part, and Clear frees
  // it.
  if (PartRef(part).lineWidths == 0 || PartRef(part).lineColors == 0) PartRef(part).lineStyleCount = 0;
}
GUEST_ROUTINE(kSwfShapeSetLineStyleCountAt, SwfShapeOps::SetLineStyleCount, Thiscall);

void SwfShapeOps::SetLineStyleEntry(uint32_t self, int32_t index, int32_t width, uint32_t colour) {
  const uint32_t part = ShapeRef(self).lastPart;
  if (part == 0 || index < 1 || index > int32_t(PartRef(part).lineStyleCount)) return;
  memory::Store32(PartRef(part).lineColors + 4 * uint32_t(index - 1), colour);
  // The division drops the remainder: 50 becomes 2, 30 becomes 1 and 19 becomes 0.
  memory::Store16(PartRef(part).lineWidths + 2 * uint32_t(index - 1), uint16_t(width / 20));  // twips to pixels
}
GUEST_ROUTINE(kSwfShapeSetLineStyleEntryAt, SwfShapeOps::SetLineStyleEntry, Thiscall);

void SwfShapeOps::SetFillStyle0(uint32_t self, int32_t index) { SetFillStyle(self, index, false); }
GUEST_ROUTINE(kSwfShapeSetFillStyle0At, SwfShapeOps::SetFillStyle0, Thiscall);

void SwfShapeOps::SetFillStyle1(uint32_t self, int32_t index) { SetFillStyle(self, index, true); }
GUEST_ROUTINE(kSwfShapeSetFillStyle1At, SwfShapeOps::SetFillStyle1, Thiscall);

void SwfShapeOps::SetLineStyle(uint32_t self, int32_t index) {
  SwfShape& s = ShapeRef(self);
  const uint32_t part = s.lastPart;
  // Without tables even index 0 is ignored, and the previous line style stays selected.
  if (part == 0 || PartRef(part).lineWidths == 0 || PartRef(part).lineColors == 0) return;
  if (index != 0) {
    // An index beyond the tables selects nothing.
    if (index < 1 || index > int32_t(PartRef(part).lineStyleCount)) return;
    s.lineWidth = memory::Load16(PartRef(part).lineWidths + 2 * uint32_t(index - 1));
    s.lineColor = memory::Load32(PartRef(part).lineColors + 4 * uint32_t(index - 1));
    s.styleFlags = uint8_t(s.styleFlags | kSwfLineActive);
  } else {
    // No line is stored as colour 0 and width 1 with the active flag off. The alpha of that colour
    // is 0, so the check at the end marks the part translucent here too.
    s.lineColor = 0;
    s.styleFlags = uint8_t(s.styleFlags & ~kSwfLineActive);
    s.lineWidth = 1;
  }
  if (SwfPoint* p = OnlyPoint(self)) {
    p->styleFlags = s.styleFlags;
    p->lineColor = s.lineColor;
    p->lineWidth = s.lineWidth;
  }
  if (!Opaque(s.lineColor)) PartRef(part).translucent = 1;
}
GUEST_ROUTINE(kSwfShapeSetLineStyleAt, SwfShapeOps::SetLineStyle, Thiscall);

void SwfShapeOps::SetBitmapFill(X86Context& c, uint32_t self, uint32_t bitmap, uint32_t matrix) {
  const uint32_t part = ShapeRef(self).lastPart;
  if (part == 0) return;
  PartRef(part).fillType = kSwfFillBitmap;
  // The part only refers to the bitmap; Clear does not free it. The matrix is copied into the
  // part.
  PartRef(part).bitmap = bitmap;
  kSwfMatrixOpsCopy(c, part + uint32_t(offsetof(SwfShapePart, bitmapMatrix)), matrix);
}
GUEST_ROUTINE(kSwfShapeSetBitmapFillAt, SwfShapeOps::SetBitmapFill, Thiscall);

void SwfShapeOps::MoveTo(X86Context& c, uint32_t self, float x, float y) {
  const uint32_t path = core::kAllocWithTagA(c, sizeof(SwfPath));
  if (path == 0) return;
  // Both allocations are made before anything is linked, so a failure leaves the shape as it was.
  const uint32_t point = NewPoint(c, self, x, y);
  if (point == 0) {
    core::kMemFreeUncounted(c, path);
    return;
  }
  SwfShape& s = ShapeRef(self);
  SwfPoint& p = PointRef(point);
  p.lineWidth = 1;
  // These replace the line values a drawn point would carry, until SetLineStyle gives this still
  // lone point a real colour and width.
  p.word12 = kSwfPenMoveSentinel;
  p.word16 = kSwfPenMoveSentinel;
  p.lineColor = kSwfPenMoveSentinel;
  memory::FillGuest(path, 0, sizeof(SwfPath));
  SwfPath& a = PathRef(path);
  a.side = 0;
  a.fillStyle0 = s.fillStyle0;
  a.fillStyle1 = s.fillStyle1;
  a.firstPoint = point;
  a.pointCount = 1;
  a.lineResource = 0;
  s.penX = x;
  s.penY = y;
  if (s.lastPart != 0) {
    a.next = PartRef(s.lastPart).paths;
    PartRef(s.lastPart).paths = path;
  }
  s.currentPath = path;
  s.currentPoint = point;
}
GUEST_ROUTINE(kSwfShapeMoveToAt, SwfShapeOps::MoveTo, Thiscall);

void SwfShapeOps::LineTo(X86Context& c, uint32_t self, float x, float y) {
  const uint32_t path = ShapeRef(self).currentPath;
  // With no path open there is nothing to draw from, so the first line only places the pen at its
  // end point.
  if (path == 0 || PathRef(path).pointCount < 1) {
    guest::CallAt<Thiscall, void(uint32_t, float, float)>(c, SwfCharacterSlotAddress(self, kSwfSlotMoveTo), self, x, y);
    return;
  }
  const uint32_t point = NewPoint(c, self, x, y);
  if (point == 0) return;
  SwfShape& s = ShapeRef(self);
  PointRef(point).lineWidth = s.lineWidth;
  PointRef(point).lineColor = s.lineColor;
  // Linked both ways: the new point looks back to the old end, and the old end looks forward to
  // it.
  PointRef(point).prev = s.currentPoint;
  if (s.currentPoint != 0) PointRef(s.currentPoint).next = point;
  s.currentPoint = point;
  PathRef(path).pointCount += 1;
  s.penX = x;
  s.penY = y;
}
GUEST_ROUTINE(kSwfShapeLineToAt, SwfShapeOps::LineTo, Thiscall);

void SwfShapeOps::SetControlPoint(uint32_t self, float x, float y) {
  ShapeRef(self).controlX = x;
  ShapeRef(self).controlY = y;
}
GUEST_ROUTINE(kSwfShapeSetControlPointAt, SwfShapeOps::SetControlPoint, Thiscall);

// Five straight edges along the quadratic curve from the pen through the control point to
// the anchor: B(t) = u^2 P0 + k2 u t C + t^2 A with u = c1 - t, t stepping by s.
void SwfShapeOps::CurveTo(X86Context& c, uint32_t self, float x, float y) {
  // Every LineTo below moves the pen, so the start point has to be copied before the loop.
  const float p0x = ShapeRef(self).penX, p0y = ShapeRef(self).penY;
  const float cx = ShapeRef(self).controlX, cy = ShapeRef(self).controlY;
  const double step = kSwfCurveStep(), one = kSwfCurveOne(), two = kSwfCurveTwo();
  float t = 0.0f;
  for (int k = 1; k <= 5; ++k) {
    // t is a running sum rounded to float at each step. Computing it as k times the step, or
    // merging the rounded operations below, can change the last bits of the points.
    t = float(fpu::Round(c, double(t) + step));
    const double u = fpu::Round(c, one - t);
    const double uu = fpu::Round(c, u * u);
    const double ut2 = fpu::Round(c, fpu::Round(c, two * u) * t);
    const double tt = fpu::Round(c, double(t) * t);
    const float bx = float(fpu::Round(c, fpu::Round(c, fpu::Round(c, uu * p0x) + fpu::Round(c, ut2 * cx)) +
                                             fpu::Round(c, tt * x)));
    const float by = float(fpu::Round(c, fpu::Round(c, fpu::Round(c, uu * p0y) + fpu::Round(c, ut2 * cy)) +
                                             fpu::Round(c, tt * y)));
    // The last edge ends at the computed point, not at a copy of x and y. Without an open path the
    // first of the five calls becomes a pen move, which leaves four edges.
    guest::CallAt<Thiscall, void(uint32_t, float, float)>(c, SwfCharacterSlotAddress(self, kSwfSlotLineTo), self, bx,
                                                           by);
  }
}
GUEST_ROUTINE(kSwfShapeCurveToAt, SwfShapeOps::CurveTo, Thiscall);

void SwfShapeOps::Clear(X86Context& c, uint32_t self) {
  SwfShape& s = ShapeRef(self);
  for (uint32_t part = s.parts; part != 0;) {
    // A copy of the record, so its `next` can still be read after the part is freed; the triangle
    // lists below do the same.
    const SwfShapePart p = PartRef(part);
    if (p.fillColors != 0) core::kMemFreeUncounted(c, p.fillColors);
    if (p.lineWidths != 0) core::kMemFreeUncounted(c, p.lineWidths);
    if (p.lineColors != 0) core::kMemFreeUncounted(c, p.lineColors);
    FreePaths(c, p.paths);
    FreePaths(c, p.contours);
    for (uint32_t list = p.triangles; list != 0;) {
      const SwfTriangleList l = memory::Ref<SwfTriangleList>(list);
      if (l.vertexData != 0) core::kMemFreeUncounted(c, l.vertexData);
      core::kMemFreeUncounted(c, list);
      list = l.next;
    }
    core::kMemFreeUncounted(c, part);
    part = p.next;
  }
  if (s.vertexBuffer != 0) d3d8::kReleaseResource(c, s.vertexBuffer);
  // With the list heads and the buffer at 0, a second Clear finds nothing to free, so Destruct may
  // follow an explicit Clear.
  s.vertexBuffer = 0;
  s.vertexBuffer2 = 0;
  s.parts = 0;
  s.lastPart = 0;
  s.currentPath = 0;
  s.currentPoint = 0;
}
GUEST_ROUTINE(kSwfShapeClearAt, SwfShapeOps::Clear, Thiscall);

void SwfShapeOps::Destruct(X86Context& c, uint32_t self) {
  // The shape's own records go before the base is destroyed. The object's memory stays allocated.
  Clear(c, self);
  kSwfCharacterOpsDestruct(c, self, 0);
}
GUEST_ROUTINE(kSwfShapeDestructAt, SwfShapeOps::Destruct, Thiscall);

uint32_t SwfShapeOps::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destruct(c, self);
  // Flags 1 destroys and frees, flags 0 only destroys in place. The address is returned in both
  // cases, and after a free it must not be dereferenced.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kSwfShapeDeletingDestructorAt, SwfShapeOps::DeletingDestructor, Thiscall);

}  // namespace frontend
