// A shape's geometry: its solid parts' paths become closed contours per fill style, each
// outline with the holes inside it is triangulated once, all triangles and line segments go
// into one vertex buffer, and every frame the parts draw their ranges of it.

#include <algorithm>

#include "host/gpu/d3d8_entries.h"
#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/frontend/display_draw.h"
#include "title/frontend/polygon.h"
#include "title/frontend/swf_bitmap.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_shape.h"
#include "title/frontend/swf_texts.h"
#include "title/frontend/triangulator.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/frontend/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;
using guest::Thiscall;

constexpr Entry<kIsContourCounterClockwiseAt, Cdecl, bool(uint32_t first)> kGeometryIsCounterClockwise;
constexpr Entry<kReverseContourAt, Cdecl, uint32_t(uint32_t first)> kGeometryReverseContour;
constexpr Entry<kPointOutsidePolygonAt, Cdecl, int32_t(uint32_t points, int32_t n, float x, float y)>
    kGeometryPointOutside;
constexpr Entry<kTriangulateContoursAt, Cdecl,
                int32_t(int32_t count, uint32_t sizes, uint32_t points, uint32_t triangles)>
    kGeometryTriangulate;
constexpr Entry<kDrawPartTrianglesAt, Cdecl, void(uint32_t list)> kGeometryDrawTriangles;
constexpr Entry<kSwfBitmapDrawAt, Thiscall, void(uint32_t self, uint32_t transform)> kGeometryBitmapDraw;
constexpr Entry<d3d::kSetRenderState144At, Stdcall, void(uint32_t value)> kGeometryRenderState144;
constexpr Entry<d3d::kSetRenderState145At, Stdcall, void(uint32_t value)> kGeometryRenderState145;

constexpr uint32_t kGeometryStencilEqual = 0x202, kGeometryStencilKeep = 0x1E00;
// A stored triangle vertex: x, y, a spare word, the colour, a spare word.
constexpr uint32_t kGeometryVertexBytes = 20;

// Shapes, parts, paths and points are linked by 32-bit guest addresses, with 0 as the end of a
// list. These four helpers turn an address into a reference to the record itself, so a write
// through one changes guest memory. None of them tests for 0, so callers do that first.
SwfShape& GeometryShape(uint32_t self) { return memory::Ref<SwfShape>(self); }
SwfShapePart& GeometryPart(uint32_t part) { return memory::Ref<SwfShapePart>(part); }
SwfPath& GeometryPath(uint32_t path) { return memory::Ref<SwfPath>(path); }
SwfPoint& GeometryPoint(uint32_t point) { return memory::Ref<SwfPoint>(point); }

uint32_t GeometrySlot(uint32_t table, uint32_t slot, uint32_t size) { return table + slot * size; }

// Any code other than the three listed counts as solid: 0 is solid, while 16, 18 and 64 are not
// and get no triangles from BuildGeometry.
bool GeometrySolid(int32_t fillType) {
  return fillType != kSwfFillLinearGradient && fillType != kSwfFillRadialGradient && fillType != kSwfFillBitmap;
}

void GeometryFreePoints(X86Context& c, uint32_t point) {
  while (point != 0) {
    // The link is read before the free because the point's memory is gone afterwards.
    const uint32_t next = GeometryPoint(point).next;
    core::kMemFreeUncounted(c, point);
    point = next;
  }
}

// Frees a list of paths or contours with their points (and a path's line resource).
void GeometryFreePaths(X86Context& c, uint32_t path) {
  while (path != 0) {
    // A copy of the whole record, so that its next link is still readable after the path is freed.
    // Contours are zero-filled when made, so their line resource is 0 and nothing is released for
    // them.
    const SwfPath p = GeometryPath(path);
    GeometryFreePoints(c, p.firstPoint);
    if (p.lineResource != 0) d3d8::kReleaseResource(c, p.lineResource);
    core::kMemFreeUncounted(c, path);
    path = p.next;
  }
}

// Takes the field by reference and clears it, so freeing the same table again does nothing.
void GeometryFreeTable(X86Context& c, uint32_t& table) {
  if (table != 0) core::kMemFreeUncounted(c, table);
  table = 0;
}

// Puts a contour's points into the work arrays from `slot`; false when the arrays are full.
bool GeometryStoreContour(const SwfPath& contour, uint32_t& slot, bool outline) {
  for (uint32_t p = contour.firstPoint; p != 0; p = GeometryPoint(p).next) {
    // Slot 127 is refused, so with slot 0 reserved an outline and its holes share slots 1 to 126.
    // On failure the points stored so far remain and the slot has already moved past them.
    if (slot >= kSwfPolygonSlots - 1) return false;
    const SwfPoint& q = GeometryPoint(p);
    const SwfPolygonPoint at{double(q.x), double(q.y)};
    memory::Store<SwfPolygonPoint>(GeometrySlot(SwfPolygonPoints, slot, sizeof(SwfPolygonPoint)), at);
    // This word holds the fill colour that BuildContours picked for the contour's style.
    memory::Store32(GeometrySlot(SwfPolygonColours, slot, 4), q.word12);
    if (outline) memory::Store<SwfPolygonPoint>(GeometrySlot(SwfOutlinePoints, slot, sizeof(SwfPolygonPoint)), at);
    ++slot;
  }
  return true;
}

// Writes one vertex {x, y, colour, 0, 0} at the cursor and moves it on.
void GeometryWriteVertex(uint32_t cursor, float x, float y, uint32_t colour) {
  // The cursor is the address of a guest word that holds the write address, so successive calls
  // append vertices and the caller can read back how far it got.
  const uint32_t at = memory::Load32(cursor);
  memory::StoreF32(at, x);
  memory::StoreF32(at + 4, y);
  memory::Store32(at + 8, colour);
  memory::StoreF32(at + 12, 0.0f);
  memory::StoreF32(at + 16, 0.0f);
  memory::Store32(cursor, at + kSwfVertexStride);
}

}  // namespace

// Returns the square of the distance, without a root, so limits compared with it must be squared
// too: (0, 0) to (3, 4) gives 25. Each intermediate result passes through fpu::Round before the
// final narrowing to float.
float SquaredDistance(const X86Context& c, float ax, float ay, float bx, float by) {
  const double dx = fpu::Round(c, double(ax) - bx), dy = fpu::Round(c, double(ay) - by);
  return float(fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy)));
}
GUEST_ROUTINE(kSquaredDistanceAt, SquaredDistance, Cdecl);

// The four outputs are guest addresses of single bytes, with alpha in the top byte: 0x80FF4020
// gives alpha 0x80, red 0xFF, green 0x40 and blue 0x20.
void SplitColor(uint32_t argb, uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
  memory::Store8(alpha, uint8_t(argb >> 24));
  memory::Store8(red, uint8_t(argb >> 16));
  memory::Store8(green, uint8_t(argb >> 8));
  memory::Store8(blue, uint8_t(argb));
}
GUEST_ROUTINE(kSplitColorAt, SplitColor, Cdecl);

void ReleaseHeldResource(X86Context& c, uint32_t holder) {
  const uint32_t resource = memory::Load32(holder);
  if (resource != 0) d3d8::kReleaseResource(c, resource);
  // Clearing the holder makes a second call harmless, since only a non-null resource is released.
  memory::Store32(holder, 0);
}
GUEST_ROUTINE(kReleaseHeldResourceAt, ReleaseHeldResource, Thiscall);

// Every path of the part gives one contour per fill style that its points name, with the points
// of that style that are not on top of one already kept; the paths are freed afterwards. The
// side is the caller's and is not used here.
void SwfShapeOps::BuildContours(X86Context& c, uint32_t self, uint32_t part, int32_t) {
  for (uint32_t path = GeometryPart(part).paths; path != 0; path = GeometryPath(path).next) {
    uint32_t top = 0;
    for (uint32_t p = GeometryPath(path).firstPoint; p != 0; p = GeometryPoint(p).next)
      top = std::max({top, GeometryPoint(p).fillStyle0, GeometryPoint(p).fillStyle1});
    // Style 0 means no fill, so counting starts at 1. A path whose points name styles 1 and 3 goes
    // through 1, 2 and 3, and the test below drops 2 before anything is allocated. A point with a
    // different style on each side goes into two contours.
    for (uint32_t f = 1; f <= top; ++f) {
      bool named = false;
      for (uint32_t p = GeometryPath(path).firstPoint; p != 0 && !named; p = GeometryPoint(p).next)
        named = GeometryPoint(p).fillStyle0 == f || GeometryPoint(p).fillStyle1 == f;
      if (!named) continue;
      const uint32_t contour = core::kAllocWithTagA(c, sizeof(SwfPath));
      if (contour == 0) continue;
      // The zeroes matter later: side 0 is the starting side, a null next ends the list, and a
      // null line resource keeps GeometryFreePaths from releasing anything.
      memory::FillGuest(contour, 0, sizeof(SwfPath));
      uint32_t last = 0;
      for (uint32_t p = GeometryPath(path).firstPoint; p != 0; p = GeometryPoint(p).next) {
        const SwfPoint q = GeometryPoint(p);
        if (q.fillStyle0 != f && q.fillStyle1 != f) continue;
        bool near = false;
        // The point is compared with every point kept so far, not just the last, so a closing
        // point that repeats the start is dropped and the contour closes implicitly. The test is
        // strict: with a limit of 1, a point (0.5, 0.5) away gives 0.5 and is dropped, while one
        // exactly 1 pixel away is kept.
        for (uint32_t k = GeometryPath(contour).firstPoint; k != 0 && !near; k = GeometryPoint(k).next)
          near = SquaredDistance(c, q.x, q.y, GeometryPoint(k).x, GeometryPoint(k).y) < kSwfMergeDistance();
        if (near) continue;
        const uint32_t copy = core::kAllocWithTagA(c, sizeof(SwfPoint));
        // When memory runs out the contour ends here, but it is still linked below with the points
        // it has.
        if (copy == 0) break;
        SwfPoint& d = GeometryPoint(copy);
        d = q;
        // The colour follows the side that carries style f, with side 0 preferred when both do.
        // GeometryStoreContour later reads it from this word.
        d.word12 = q.fillStyle0 == f ? q.fillColor0 : q.fillColor1;
        // The copy brought along the path's own links. They must be replaced, because the path's
        // points are freed at the end of this method while the contour lives on.
        d.prev = last;
        d.next = 0;
        SwfPath& a = GeometryPath(contour);
        if (last == 0) {
          a.firstPoint = copy;
          // The contour's styles come from the path point that follows the first one kept,
          // whatever style that point has. Without a following point both stay 0. NormaliseContour
          // uses this pair to tell outlines from holes.
          if (q.next != 0) {
            a.fillStyle0 = int32_t(GeometryPoint(q.next).fillStyle0);
            a.fillStyle1 = int32_t(GeometryPoint(q.next).fillStyle1);
          }
        } else {
          GeometryPoint(last).next = copy;
        }
        a.pointCount += 1;
        last = copy;
      }
      // Appends at the tail, so contours stay in the order in which they were made.
      uint32_t* tail = &GeometryPart(part).contours;
      while (*tail != 0) tail = &GeometryPath(*tail).next;
      *tail = contour;
    }
  }
  // The contours own copies of their points, so the paths can go. The cleared head lets the later
  // free in BuildGeometry find an empty list.
  GeometryFreePaths(c, GeometryPart(part).paths);
  GeometryPart(part).paths = 0;
  // The pen's path and point were among them.
  GeometryShape(self).currentPath = 0;
  GeometryShape(self).currentPoint = 0;
}
GUEST_ROUTINE(kSwfShapeBuildContoursAt, SwfShapeOps::BuildContours, Thiscall);

// Side 0 contours run counter-clockwise, side 1 contours clockwise: a contour whose filled
// side is its right one (fill style 0 only) or its left one (fill style 1 only) is a hole.
void SwfShapeOps::NormaliseContour(X86Context& c, uint32_t, uint32_t contour, int32_t) {
  SwfPath& a = GeometryPath(contour);
  bool reverse;
  // Winding and styles decide together. A counter-clockwise contour with styles (1, 0) is reversed
  // and becomes a hole, while (1, 2) or (0, 1) leaves it an outline. A clockwise contour with (0,
  // 1) stays a hole as it is, and any other pair reverses it into an outline.
  if (kGeometryIsCounterClockwise(c, a.firstPoint)) {
    reverse = a.fillStyle0 > 0 && a.fillStyle1 == 0;
    a.side = reverse ? 1 : 0;
  } else {
    reverse = !(a.fillStyle0 == 0 && a.fillStyle1 > 0);
    a.side = reverse ? 0 : 1;
  }
  // Reversing gives the list a new head, so the contour must take the returned address.
  if (reverse) a.firstPoint = kGeometryReverseContour(c, a.firstPoint);
}
GUEST_ROUTINE(kSwfShapeNormaliseContourAt, SwfShapeOps::NormaliseContour, Thiscall);

void SwfShapeOps::BuildGeometry(X86Context& c, uint32_t self, uint8_t side) {
  // Slot 0 is the fallback vertex: a triangle index outside the arrays is read as this point with
  // colour 0.
  memory::Store<SwfPolygonPoint>(SwfPolygonPoints, SwfPolygonPoint{0.0, 0.0});
  memory::Store32(SwfPolygonColours, 0);
  for (uint32_t part = GeometryShape(self).parts; part != 0; part = GeometryPart(part).next) {
    if (!GeometrySolid(GeometryPart(part).fillType)) continue;
    BuildContours(c, self, part, side);
    for (uint32_t k = GeometryPart(part).contours; k != 0; k = GeometryPath(k).next) {
      SwfPath& a = GeometryPath(k);
      a.used = 0;
      // Fresh contours have side 0. With side 0 requested, only those whose first point has a
      // selected fill, in a part with a colour table, are oriented; with side 1 requested, every
      // contour of more than two points is. Shorter ones keep side 0.
      const bool filled = GeometryPart(part).fillColors != 0 && a.firstPoint != 0 &&
                          (GeometryPoint(a.firstPoint).styleFlags & kSwfFillSelected) != 0;
      if ((a.side != side || filled) && a.pointCount > 2) NormaliseContour(c, self, k, side);
    }
    for (uint32_t outline = GeometryPart(part).contours; outline != 0; outline = GeometryPath(outline).next) {
      if (GeometryPath(outline).used != 0 || GeometryPath(outline).side != 0) continue;
      // Each outline starts the shared work arrays afresh, so its triangles must be copied out
      // before the next one is taken.
      uint32_t slot = 1;
      // Full arrays end the whole build: this part keeps its tables and contours, and later parts
      // are not reached.
      if (!GeometryStoreContour(GeometryPath(outline), slot, true)) return;
      const int32_t outlineCount = int32_t(slot - 1);
      // Closes the outline for the inside test: four points fill slots 1 to 4 and slot 5 repeats
      // slot 1. At most 126 points were stored, so the closing slot is 127 at the highest.
      memory::Store<SwfPolygonPoint>(GeometrySlot(SwfOutlinePoints, slot, sizeof(SwfPolygonPoint)),
                                     memory::Load<SwfPolygonPoint>(GeometrySlot(SwfOutlinePoints, 1, 16)));
      GeometryPath(outline).used = 1;
      memory::Store32(SwfContourSizes, uint32_t(outlineCount));
      int32_t holes = 0;
      for (uint32_t hole = GeometryPart(part).contours; hole != 0; hole = GeometryPath(hole).next) {
        const SwfPath h = GeometryPath(hole);
        if (h.used != 0 || h.side == 0 || h.firstPoint == 0) continue;
        // Only the hole's first point is tested, and a non-zero answer means outside. A hole that
        // is taken is marked used, so it goes to the first outline found to contain it.
        if (kGeometryPointOutside(c, SwfOutlinePoints, outlineCount, GeometryPoint(h.firstPoint).x,
                                  GeometryPoint(h.firstPoint).y) != 0)
          continue;
        const uint32_t before = slot;
        if (!GeometryStoreContour(h, slot, false)) return;
        GeometryPath(hole).used = 1;
        ++holes;
        // Sizes must follow the order in which the points were stored: the outline at index 0,
        // then the holes from 1.
        memory::Store32(SwfContourSizes + 4 * uint32_t(holes), slot - before);
      }
      const int32_t n = int32_t(slot - 1);
      if (n <= 2) continue;
      // Each hole adds two triangles beyond its points. A square alone gives 4 - 2 = 2, and a
      // square with a square hole gives 8 + 2 - 2 = 8. With all 126 points in use, two holes give
      // exactly 128 and still fit, while three give 130 and do not.
      const int32_t triangles = n == 3 ? 1 : n + 2 * holes - 2;
      // A polygon whose triangles the index table cannot hold gets none.
      if (triangles > int32_t(kSwfTriangleSlots)) continue;
      const uint32_t list = core::kAllocWithTagA(c, sizeof(SwfTriangleList));
      if (list == 0) return;
      memory::FillGuest(list, 0, sizeof(SwfTriangleList));
      if (n == 3) {
        // A lone triangle needs no triangulator; its indices are slots 1, 2 and 3, since points
        // start at slot 1.
        for (uint32_t v = 0; v < 3; ++v) memory::Store32(SwfTriangleIndices + 4 * v, v + 1);
      } else if (kGeometryTriangulate(c, 1 + holes, SwfContourSizes, SwfPolygonPoints, SwfTriangleIndices) != 0) {
        // Refused by the triangulator: no triangles for this outline.
        core::kMemFreeUncounted(c, list);
        continue;
      }
      SwfTriangleList& l = memory::Ref<SwfTriangleList>(list);
      l.triangleCount = triangles;
      // Three vertices of 20 bytes for each triangle, so two triangles take 120 bytes. The list is
      // linked to the part only after this block is filled.
      l.vertexData = core::kAllocWithTagA(c, uint32_t(triangles) * 3 * kGeometryVertexBytes);
      if (l.vertexData == 0) {
        core::kMemFreeUncounted(c, list);
        return;
      }
      for (uint32_t v = 0; v < uint32_t(triangles) * 3; ++v) {
        uint32_t s = memory::Load32(SwfTriangleIndices + 4 * v);
        // Keeps a stray index from reading past the arrays by sending it to the fallback slot.
        if (s >= kSwfPolygonSlots) s = 0;
        const SwfPolygonPoint p = memory::Load<SwfPolygonPoint>(GeometrySlot(SwfPolygonPoints, s, 16));
        const uint32_t at = l.vertexData + v * kGeometryVertexBytes;
        memory::StoreF32(at, float(p.x));
        memory::StoreF32(at + 4, float(p.y));
        memory::Store32(at + 8, 0);
        // The colour goes at offset 12, where FillVertexBuffer reads it. In the final buffer it
        // sits at offset 8 instead, so the two layouts must not be mixed up.
        memory::Store32(at + 12, memory::Load32(GeometrySlot(SwfPolygonColours, s, 4)));
        memory::Store32(at + 16, 0);
      }
      // Lists are put at the head, so DrawPart meets the triangles of the last outline first.
      l.next = GeometryPart(part).triangles;
      GeometryPart(part).triangles = list;
    }
    SwfShapePart& p = GeometryPart(part);
    // The triangles now carry their own positions and colours, so the style tables and contours
    // are no longer needed. Each field is cleared along with its memory.
    GeometryFreeTable(c, p.lineWidths);
    GeometryFreeTable(c, p.fillColors);
    GeometryFreeTable(c, p.lineColors);
    GeometryFreePaths(c, p.paths);
    GeometryPart(part).paths = 0;
    GeometryFreePaths(c, GeometryPart(part).contours);
    GeometryPart(part).contours = 0;
  }
  core::kMemoryTrimAll(c);
}
GUEST_ROUTINE(kSwfShapeBuildGeometryAt, SwfShapeOps::BuildGeometry, Thiscall);

// Adds to the two words instead of overwriting them, so they must hold their starting values on
// entry. The parts, triangles and segments counted here must match what FillVertexBuffer writes,
// because the buffer is sized from these totals.
void SwfShapeOps::CountVertices(uint32_t self, uint32_t triangleCount, uint32_t lineCount) {
  for (uint32_t part = GeometryShape(self).parts; part != 0; part = GeometryPart(part).next) {
    const SwfShapePart& p = GeometryPart(part);
    if (p.fillType == kSwfFillBitmap) continue;
    for (uint32_t l = p.triangles; l != 0; l = memory::Ref<SwfTriangleList>(l).next)
      memory::Store32(triangleCount,
                      memory::Load32(triangleCount) + 3 * uint32_t(memory::Ref<SwfTriangleList>(l).triangleCount));
    if (p.lineStyleCount == 0) continue;
    // A segment belongs to the point it starts from and costs two vertices, so the last point of a
    // path adds none: four points with the line flag give three segments and six vertices.
    for (uint32_t path = p.paths; path != 0; path = GeometryPath(path).next)
      for (uint32_t q = GeometryPath(path).firstPoint; q != 0; q = GeometryPoint(q).next)
        if (GeometryPoint(q).next != 0 && (GeometryPoint(q).styleFlags & kSwfLineActive) != 0)
          memory::Store32(lineCount, memory::Load32(lineCount) + 2);
  }
}
GUEST_ROUTINE(kSwfShapeCountVerticesAt, SwfShapeOps::CountVertices, Thiscall);

void SwfShapeOps::BuildVertexBuffer(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t triangles = frame.Alloc(4), lines = frame.Alloc(4);
  CountVertices(self, triangles, lines);
  const uint32_t total = memory::Load32(triangles) + memory::Load32(lines);
  // A shape without vertices gets no buffer, and its buffer and range fields are left as they
  // were.
  if (total == 0) return;
  const uint32_t buffer = d3d8::kCreateVertexBuffer(c, kSwfVertexStride * total);
  GeometryShape(self).vertexBuffer = buffer;
  // The null result is already stored in the shape, so a failed creation leaves no old address
  // behind; locking and filling are skipped.
  if (buffer == 0) return;
  const uint32_t data = d3d8::kLockVertexBuffer(c, buffer, 0);
  const uint32_t triangleCursor = frame.Alloc(4), lineCursor = frame.Alloc(4);
  memory::Store32(triangleCursor, data);
  // Line vertices follow straight after all triangle vertices. With 6 triangle vertices the lines
  // start at vertex 6, so the two cursors can advance independently without overlapping.
  memory::Store32(lineCursor, data + kSwfVertexStride * memory::Load32(triangles));
  FillVertexBuffer(self, buffer, data, triangleCursor, lineCursor);
}
GUEST_ROUTINE(kSwfShapeBuildVertexBufferAt, SwfShapeOps::BuildVertexBuffer, Thiscall);

void SwfShapeOps::FillVertexBuffer(uint32_t self, uint32_t buffer, uint32_t data, uint32_t triangleCursor,
                                   uint32_t lineCursor) {
  // Turns a cursor's byte address into a vertex number counted from the start of the buffer.
  auto index = [data](uint32_t cursor) { return int32_t((memory::Load32(cursor) - data) / kSwfVertexStride); };
  SwfShape& s = GeometryShape(self);
  s.vertexBuffer = buffer;
  s.vertexBuffer2 = buffer;
  // Both range starts must be taken before the loop, while the cursors still point at the
  // beginning of their regions.
  s.firstFillVertex = index(triangleCursor);
  s.firstLineVertex = index(lineCursor);
  int32_t fills = 0, lines = 0;
  for (uint32_t part = s.parts; part != 0; part = GeometryPart(part).next) {
    const SwfShapePart& p = GeometryPart(part);
    if (p.fillType == kSwfFillBitmap) continue;
    for (uint32_t list = p.triangles; list != 0; list = memory::Ref<SwfTriangleList>(list).next) {
      SwfTriangleList& l = memory::Ref<SwfTriangleList>(list);
      if (l.vertexData == 0) continue;
      l.vertexBuffer = buffer;
      // Recorded before this list's vertices are written, so it is the number of the first one.
      l.firstVertex = index(triangleCursor);
      const int32_t count = 3 * l.triangleCount;
      for (int32_t v = 0; v < count; ++v) {
        const uint32_t at = l.vertexData + uint32_t(v) * kGeometryVertexBytes;
        // Moves the vertex from the stored layout to the buffer's, dropping the spare words.
        GeometryWriteVertex(triangleCursor, memory::LoadF32(at), memory::LoadF32(at + 4), memory::Load32(at + 12));
      }
      l.vertexCount = count;
      fills += count;
    }
    if (p.lineStyleCount == 0) continue;
    for (uint32_t path = p.paths; path != 0; path = GeometryPath(path).next) {
      SwfPath& a = GeometryPath(path);
      a.lineResource = buffer;
      a.firstLineVertex = index(lineCursor);
      int32_t written = 0;
      for (uint32_t q = a.firstPoint; q != 0; q = GeometryPoint(q).next) {
        const SwfPoint pt = GeometryPoint(q);
        if (pt.next == 0 || (pt.styleFlags & kSwfLineActive) == 0) continue;
        const SwfPoint nx = GeometryPoint(pt.next);
        // Both ends are written for each segment, so a point shared by two is stored twice: A, B,
        // C becomes A, B, B, C. Each end keeps its own line colour.
        GeometryWriteVertex(lineCursor, pt.x, pt.y, pt.lineColor);
        GeometryWriteVertex(lineCursor, nx.x, nx.y, nx.lineColor);
        written += 2;
      }
      a.lineVertexCount = written;
      lines += written;
    }
  }
  s.fillVertexCount = fills;
  s.lineVertexCount = lines;
}
GUEST_ROUTINE(kSwfShapeFillVertexBufferAt, SwfShapeOps::FillVertexBuffer, Thiscall);

void SwfShapeOps::Draw(X86Context& c, uint32_t self, uint32_t entry, uint32_t matrix, uint32_t transform) {
  // While a mask is being built, the shape just draws its parts and does not start another mask
  // build.
  if (SwfBuildingMask == 0) kSwfClipMaskBuild(c, entry);
  for (uint32_t part = GeometryShape(self).parts; part != 0; part = GeometryPart(part).next)
    DrawPart(c, self, part, matrix, transform);
}
GUEST_ROUTINE(kSwfShapeDrawAt, SwfShapeOps::Draw, Thiscall);

void SwfShapeOps::DrawPart(X86Context& c, uint32_t, uint32_t part, uint32_t matrix, uint32_t transform) {
  // The stencil test applies only to normal drawing with at least one mask in force; shapes drawn
  // to build a mask must not be limited by it.
  const bool restricted = SwfBuildingMask == 0 && SwfMaskCount != 0;
  if (restricted) {
    kGeometryRenderState144(c, 1);
    SwfWriteMaskRegister(c, kMethodStencilFunctionMask, 1);
    // The equal function with reference 0 and function mask 1 compares only the lowest stencil
    // bit. The keep operation on a pass leaves the stencil as it is, so later parts meet the same
    // mask.
    SwfWriteMaskRegister(c, kMethodStencilFunction, kGeometryStencilEqual);
    SwfWriteMaskRegister(c, kMethodStencilReference, 0);
    SwfWriteMaskRegister(c, kMethodStencilPass, kGeometryStencilKeep);
    kGeometryRenderState145(c, kGeometryStencilKeep);
  }
  if (GeometryPart(part).fillType == kSwfFillBitmap) {
    guest::StackFrame frame(c);
    const uint32_t combined = frame.Alloc(sizeof(SwfMatrix));
    // The bitmap has a matrix of its own, which is combined with the caller's into a temporary.
    // Neither source matrix is changed, and the frame must last until the draw below has finished.
    kSwfMatrixOpsMultiply(c, matrix, combined, part + uint32_t(offsetof(SwfShapePart, bitmapMatrix)));
    kSetDrawMatrix(c, combined);
    kGeometryBitmapDraw(c, GeometryPart(part).bitmap, transform);
  } else {
    // Triangle points need no matrix of the part's own, so the caller's is set directly. The
    // matrix and colour transform are set once and serve all the lists that follow.
    kSetDrawMatrix(c, matrix);
    kSetColorTransformConstants(c, transform, 0, 0);
    for (uint32_t list = GeometryPart(part).triangles; list != 0; list = memory::Ref<SwfTriangleList>(list).next)
      kGeometryDrawTriangles(c, list);
  }
  // Switched off only if it was switched on above; the other stencil settings remain as written.
  if (restricted) kGeometryRenderState144(c, 0);
}
GUEST_ROUTINE(kSwfShapeDrawPartAt, SwfShapeOps::DrawPart, Thiscall);

uint32_t SwfShapeOps::GetBoundsSize(const X86Context& c, uint32_t self, uint32_t width, uint32_t height) {
  const SwfShape& s = GeometryShape(self);
  // Bounds are ordered xmin, xmax, ymin, ymax. The fraction of the difference is cut off, not
  // rounded: 10.25 to 50.75 is 40.5 and gives 40.
  memory::Store32(width, uint32_t(fpu::Truncate(fpu::Round(c, double(s.bounds[1]) - s.bounds[0]))));
  memory::Store32(height, uint32_t(fpu::Truncate(fpu::Round(c, double(s.bounds[3]) - s.bounds[2]))));
  return height;
}
GUEST_ROUTINE(kSwfShapeGetBoundsSizeAt, SwfShapeOps::GetBoundsSize, Thiscall);

}  // namespace frontend
