/*
 * Builds, draws and frees a character that blends between two embedded shapes. Pen calls pass the
 * skipEdges gate and go to whichever shape builderTarget names, so that field must be right before
 * a contour arrives. Prepare counts the start shape's points and allocates one vertex buffer and
 * one scratch block, without which Draw returns at once. Draw pairs the two shapes' parts, paths
 * and points in list order and writes each blended contour to the shared array at
 * SwfPolygonPoints, which FillPolygon consumes before the next contour overwrites it. Release
 * gives the buffers back and zeroes their fields.
 */
#include "title/frontend/swf_morph_shape.h"

#include <algorithm>

#include "host/gpu/d3d8_entries.h"
#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/frontend/display_draw.h"
#include "title/frontend/polygon.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_texts.h"
#include "title/frontend/triangulator.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_shape.h"

namespace frontend {
namespace {

using guest::Entry;
using guest::Thiscall;

constexpr Entry<kSwfShapeDestructAt, Thiscall, void(uint32_t self)> kMorphShapeDestruct;
constexpr Entry<d3d::kSetRenderState144At, guest::Stdcall, void(uint32_t value)> kMorphRenderState144;
constexpr Entry<d3d::kSetRenderState145At, guest::Stdcall, void(uint32_t value)> kMorphRenderState145;
constexpr Entry<kSplitColorAt, guest::Cdecl, void(uint32_t argb, uint32_t a, uint32_t r, uint32_t g, uint32_t b)>
    kMorphSplitColor;
constexpr Entry<kIsPolygonCounterClockwiseAt, guest::Cdecl, bool(int32_t n, uint32_t points)> kMorphCounterClockwise;
constexpr Entry<kReversePolygonAt, guest::Cdecl, void(int32_t n, uint32_t points, uint32_t words)> kMorphReversePolygon;
constexpr Entry<kTriangulatePolygonAt, guest::Cdecl, int32_t(int32_t n, uint32_t points, uint32_t triangles)>
    kMorphTriangulate;

constexpr uint32_t kMorphStencilEqual = 0x202, kMorphStencilKeep = 0x1E00;
constexpr uint32_t kMorphAllChannels = 0x01010101;
constexpr uint32_t kMorphSourceAlpha = 0x302, kMorphInverseSourceAlpha = 0x303;
// Desktop Direct3D numbers these differently: there 4 is a triangle list and 3 a line strip, so
// its header constants cannot be substituted here.
constexpr uint32_t kMorphTriangleList = 5, kMorphLineStrip = 4;

// SetFillColors, SetLineColors and FillPolygon have no slot in this table; they are bound only to
// their entries by GUEST_ROUTINE. The methods listed here are reachable both ways.
const dispatch::OwnedVtable kSwfMorphShapeTable = SwfCharacterTable(
    "SwfMorphShape",
    {{kSwfSlotDelete, &guest::Thunk<&SwfMorphShapeOps::DeletingDestructor, Thiscall>},
     {kSwfSlotNewPart, &guest::Thunk<&SwfMorphShapeOps::NewPart, Thiscall>},
     {kSwfSlotMoveTo, &guest::Thunk<&SwfMorphShapeOps::MoveTo, Thiscall>},
     {kSwfSlotLineTo, &guest::Thunk<&SwfMorphShapeOps::LineTo, Thiscall>},
     {kSwfSlotCurveControl, &guest::Thunk<&SwfMorphShapeOps::SetControlPoint, Thiscall>},
     {kSwfSlotCurveTo, &guest::Thunk<&SwfMorphShapeOps::CurveTo, Thiscall>},
     {kSwfShapeSlotFillColorCount, &guest::Thunk<&SwfMorphShapeOps::SetHasFill, Thiscall>},
     {kSwfShapeSlotLineStyleCount, &guest::Thunk<&SwfMorphShapeOps::SetHasLine, Thiscall>},
     {kSwfShapeSlotFillChange, &guest::Thunk<&SwfMorphShapeOps::OnFillChange, Thiscall>},
     {kSwfSlotDraw, &guest::Thunk<&SwfMorphShapeOps::Draw, Thiscall>},
     {kSwfSlotFinish, &guest::Thunk<&SwfMorphShapeOps::Prepare, Thiscall>},
     {kSwfSlotReleaseDrawing, &guest::Thunk<&SwfMorphShapeOps::Release, Thiscall>}});

SwfMorphShape& Morph(uint32_t self) { return memory::Ref<SwfMorphShape>(self); }

// The method is looked up in the target's own table and the target, not the morph, is passed as
// its object. The lookup happens on each call, so changing builderTarget redirects the very next
// pen call.
void ForwardPen(X86Context& c, uint32_t self, uint32_t slot, float x, float y) {
  const uint32_t target = Morph(self).builderTarget;
  guest::CallAt<Thiscall, void(uint32_t, float, float)>(c, SwfCharacterSlotAddress(target, slot), target, x, y);
}

// Both shapes' contours are their pen paths, which the morph shape keeps as they were read:
// closed, so a contour's last point repeats its first.
uint32_t MorphFirstPath(uint32_t part) {
  return part != 0 ? memory::Ref<SwfShapePart>(part).paths : 0;
}

// A colour between the start and the end colour, channel by channel, truncated toward zero.
uint32_t MorphColour(X86Context& c, uint32_t start, uint32_t end, float ratio) {
  guest::StackFrame frame(c);
  const uint32_t from = frame.Alloc(4), to = frame.Alloc(4);
  // The split puts alpha in the byte at offset 3 and blue at offset 0, so byte k of each buffer
  // belongs at bit 8 * k of the packed colour.
  kMorphSplitColor(c, start, from + 3, from + 2, from + 1, from);
  kMorphSplitColor(c, end, to + 3, to + 2, to + 1, to);
  uint32_t out = 0;
  for (int k = 3; k >= 0; --k) {
    const double s = memory::Load8(from + uint32_t(k)), e = memory::Load8(to + uint32_t(k));
    // Half way from 255 to 128 gives 191.5, which truncates to 191 (0xBF). The ratio is not
    // clamped; the mask below keeps a channel that leaves 0..255 from spilling into its
    // neighbours.
    const int32_t v = fpu::Truncate(fpu::Round(c, s + fpu::Round(c, double(ratio) * fpu::Round(c, e - s))));
    out |= uint32_t(v & 0xFF) << (8 * k);
  }
  return out;
}

// Writes 20 bytes: position, colour and two zero floats. Callers step by kSwfVertexStride, so the
// layout and that stride have to change together.
void MorphWriteVertex(uint32_t at, float x, float y, uint32_t colour) {
  memory::StoreF32(at, x);
  memory::StoreF32(at + 4, y);
  memory::Store32(at + 8, colour);
  memory::StoreF32(at + 12, 0.0f);
  memory::StoreF32(at + 16, 0.0f);
}

SwfPolygonPoint MorphPoint(int32_t k) {
  return memory::Load<SwfPolygonPoint>(SwfPolygonPoints + uint32_t(k) * sizeof(SwfPolygonPoint));
}

}  // namespace

uint32_t SwfMorphShapeOps::Vtable() { return kSwfMorphShapeTable.address(); }

uint32_t SwfMorphShapeOps::Construct(X86Context& c, uint32_t self, uint16_t id) {
  kSwfCharacterOpsConstruct(c, self, kSwfMorphShape, id);
  // Everything behind the base is zeroed, which leaves the ratio, the fill and line counts and
  // both buffer fields at 0. This must come before the two embedded shapes are constructed, or it
  // would wipe them.
  memory::FillGuest(self + sizeof(SwfCharacter), 0, sizeof(SwfMorphShape) - sizeof(SwfCharacter));
  kSwfShapeOpsConstruct(c, self + kSwfMorphStartShape, kSwfShape, 0);
  kSwfShapeOpsConstruct(c, self + kSwfMorphEndShape, kSwfShape, 0);
  SwfMorphShape& m = Morph(self);
  m.base.vtable = kSwfMorphShapeTable.address();
  m.builderTarget = self + kSwfMorphStartShape;
  // Opaque black replaces the zeroes, so a morph with a fill or line count but no colours set
  // draws in black.
  m.fillColorStart = m.fillColorEnd = 0xFF000000u;
  m.lineColorStart = m.lineColorEnd = 0xFF000000u;
  return self;
}
GUEST_ROUTINE(kSwfMorphConstructAt, SwfMorphShapeOps::Construct, Thiscall);

void SwfMorphShapeOps::NewPart(X86Context& c, uint32_t self) {
  // A new part ends any dropping of edges begun by OnFillChange; MoveTo does the same. No other
  // method here clears the flag.
  Morph(self).skipEdges = 0;
  const uint32_t target = Morph(self).builderTarget;
  guest::CallAt<Thiscall, void(uint32_t)>(c, SwfCharacterSlotAddress(target, kSwfSlotNewPart), target);
}
GUEST_ROUTINE(kSwfMorphNewPartAt, SwfMorphShapeOps::NewPart, Thiscall);

void SwfMorphShapeOps::MoveTo(X86Context& c, uint32_t self, float x, float y) {
  Morph(self).skipEdges = 0;
  ForwardPen(c, self, kSwfSlotMoveTo, x, y);
}
GUEST_ROUTINE(kSwfMorphMoveToAt, SwfMorphShapeOps::MoveTo, Thiscall);

void SwfMorphShapeOps::LineTo(X86Context& c, uint32_t self, float x, float y) {
  if (Morph(self).skipEdges == 0) ForwardPen(c, self, kSwfSlotLineTo, x, y);
}
GUEST_ROUTINE(kSwfMorphLineToAt, SwfMorphShapeOps::LineTo, Thiscall);

void SwfMorphShapeOps::SetControlPoint(X86Context& c, uint32_t self, float x, float y) {
  // The control point and the curve's end point test the same flag, so a curve is dropped as a
  // whole and no stray control point reaches the target.
  if (Morph(self).skipEdges == 0) ForwardPen(c, self, kSwfSlotCurveControl, x, y);
}
GUEST_ROUTINE(kSwfMorphSetControlPointAt, SwfMorphShapeOps::SetControlPoint, Thiscall);

void SwfMorphShapeOps::CurveTo(X86Context& c, uint32_t self, float x, float y) {
  if (Morph(self).skipEdges == 0) ForwardPen(c, self, kSwfSlotCurveTo, x, y);
}
GUEST_ROUTINE(kSwfMorphCurveToAt, SwfMorphShapeOps::CurveTo, Thiscall);

// Drawing only tests the stored value against zero. It is cut to 16 bits, so a count of 0x10000
// would read as no fill.
void SwfMorphShapeOps::SetHasFill(uint32_t self, int32_t count) { Morph(self).hasFill = int16_t(count); }
GUEST_ROUTINE(kSwfMorphSetHasFillAt, SwfMorphShapeOps::SetHasFill, Thiscall);

void SwfMorphShapeOps::SetHasLine(uint32_t self, int32_t count) { Morph(self).hasLine = int16_t(count); }
GUEST_ROUTINE(kSwfMorphSetHasLineAt, SwfMorphShapeOps::SetHasLine, Thiscall);

// A fill change in the start edges of a shape with a line: the edges up to the next move
// or part are dropped.
void SwfMorphShapeOps::OnFillChange(uint32_t self) {
  // Depends on SetHasLine having run before the edges are read. With hasLine at 0 a fill change
  // drops nothing.
  if (Morph(self).hasLine != 0) Morph(self).skipEdges = 1;
}
GUEST_ROUTINE(kSwfMorphOnFillChangeAt, SwfMorphShapeOps::OnFillChange, Thiscall);

void SwfMorphShapeOps::SetFillColors(uint32_t self, uint32_t start, uint32_t end) {
  Morph(self).fillColorStart = start;
  Morph(self).fillColorEnd = end;
}
GUEST_ROUTINE(kSwfMorphSetFillColorsAt, SwfMorphShapeOps::SetFillColors, Thiscall);

void SwfMorphShapeOps::SetLineColors(uint32_t self, uint32_t start, uint32_t end) {
  Morph(self).lineColorStart = start;
  Morph(self).lineColorEnd = end;
  // Has to follow SetHasLine, since a later count would switch the outline on again. Clearing the
  // count also stops OnFillChange from dropping edges.
  if (start == 0 && end == 0) Morph(self).hasLine = 0;  // no outline
}
GUEST_ROUTINE(kSwfMorphSetLineColorsAt, SwfMorphShapeOps::SetLineColors, Thiscall);

// The buffers hold a contour's triangles, 3 (n - 2) vertices, and also its closed outline,
// n + 1 vertices, which a triangle's outline needs more room for.
uint32_t SwfMorphShapeOps::Prepare(X86Context& c, uint32_t self) {
  // The points of all start contours are added up, repeated closing points included. Draw handles
  // one contour at a time, so buffers sized for the total hold any single one.
  int32_t count = 0;
  for (uint32_t part = Morph(self).startShape.parts; part != 0; part = memory::Ref<SwfShapePart>(part).next)
    for (uint32_t path = MorphFirstPath(part); path != 0; path = memory::Ref<SwfPath>(path).next)
      count += memory::Ref<SwfPath>(path).pointCount;
  Morph(self).pointCount = count;
  // A start shape of fewer than two points draws nothing and gets no buffers.
  if (count < 2) return 0;
  // A vertex takes 20 bytes, so a triangle takes 60. Three points need max(60, 80) = 80 bytes,
  // where the outline decides; five need max(180, 120) = 180, where the triangles do.
  const uint32_t bytes = std::max(60 * uint32_t(count - 2), kSwfVertexStride * uint32_t(count + 1));
  const uint32_t buffer = d3d8::kCreateVertexBuffer(c, bytes);
  if (buffer == 0) return kSwfOutOfMemory;
  Morph(self).vertexBuffer = buffer;
  // The scratch block holds one 4-byte index per triangle vertex, well within the same byte count.
  // If it comes back as 0 Prepare still returns 0, and Draw then declines to draw.
  Morph(self).scratch = core::kAllocWithTagB(c, bytes);
  return 0;
}
GUEST_ROUTINE(kSwfMorphPrepareAt, SwfMorphShapeOps::Prepare, Thiscall);

void SwfMorphShapeOps::Draw(X86Context& c, uint32_t self, uint32_t entry, uint32_t matrix, uint32_t transform) {
  const SwfMorphShape& m = Morph(self);
  // Tested before any render state is touched, so a morph that is unprepared, released or without
  // parts in either shape leaves the device as it was.
  if (m.scratch == 0 || m.startShape.parts == 0 || m.endShape.parts == 0 || m.vertexBuffer == 0) return;
  kMorphRenderState144(c, 1);
  // While a mask is being built, only the state write above and the geometry are issued; colour
  // mask, stencil and blending stay as the caller set them.
  if (SwfBuildingMask == 0) {
    kSwfClipMaskBuild(c, entry);
    // Comes after the mask build so that the shape itself is drawn with all colour channels
    // enabled.
    SwfWriteMaskRegister(c, kMethodColorMask, kMorphAllChannels);
    // With masks present, a pixel passes only where the lowest stencil bit equals 0, and the
    // stencil contents are kept, so later draws test against the same mask.
    if (SwfMaskCount != 0) {
      kMorphRenderState144(c, 1);
      SwfWriteMaskRegister(c, kMethodStencilFunctionMask, 1);
      SwfWriteMaskRegister(c, kMethodStencilFunction, kMorphStencilEqual);
      SwfWriteMaskRegister(c, kMethodStencilReference, 0);
      SwfWriteMaskRegister(c, kMethodStencilPass, kMorphStencilKeep);
      kMorphRenderState145(c, kMorphStencilKeep);
    } else {
      kMorphRenderState144(c, 0);
    }
    const SwfMorphShape& n = Morph(self);
    // One blend setting serves the whole draw. It is taken from the first part of each shape and
    // from the presence of a colour transform; the interpolated alpha is not consulted.
    if (memory::Ref<SwfShapePart>(n.startShape.parts).translucent != 0 ||
        memory::Ref<SwfShapePart>(n.endShape.parts).translucent != 0 || transform != 0) {
      SwfWriteMaskRegister(c, kMethodBlendEnable, 1);
      SwfWriteMaskRegister(c, kMethodBlendSource, kMorphSourceAlpha);
      SwfWriteMaskRegister(c, kMethodBlendDestination, kMorphInverseSourceAlpha);
    } else {
      SwfWriteMaskRegister(c, kMethodBlendEnable, 0);
    }
  }
  // Parts are matched by position, as are paths and points further in. Whichever list ends first
  // ends the walk, so a surplus part or contour on one side is not drawn.
  uint32_t endPart = Morph(self).endShape.parts;
  for (uint32_t part = Morph(self).startShape.parts; part != 0 && endPart != 0;
       part = memory::Ref<SwfShapePart>(part).next, endPart = memory::Ref<SwfShapePart>(endPart).next) {
    uint32_t endPath = MorphFirstPath(endPart);
    for (uint32_t path = MorphFirstPath(part); path != 0 && endPath != 0;
         path = memory::Ref<SwfPath>(path).next, endPath = memory::Ref<SwfPath>(endPath).next) {
      // The work arrays hold no longer contour.
      if (memory::Ref<SwfPath>(path).pointCount > kSwfMorphMaxContour) continue;
      const double ratio = Morph(self).ratio;
      int32_t k = 0;
      uint32_t e = memory::Ref<SwfPath>(endPath).firstPoint;
      for (uint32_t s = memory::Ref<SwfPath>(path).firstPoint; s != 0 && e != 0 && k < kSwfMorphMaxContour;
           s = memory::Ref<SwfPoint>(s).next, e = memory::Ref<SwfPoint>(e).next) {
        const SwfPoint& a = memory::Ref<SwfPoint>(s);
        const SwfPoint& b = memory::Ref<SwfPoint>(e);
        // Linear blend per coordinate: from 10 to 22 at ratio 0.5 gives 10 + 0.5 * 12 = 16. Each
        // intermediate passes through fpu::Round, so regrouping the terms could change the last
        // bits.
        const double x = fpu::Round(c, a.x + fpu::Round(c, ratio * fpu::Round(c, double(b.x) - a.x)));
        const double y = fpu::Round(c, a.y + fpu::Round(c, ratio * fpu::Round(c, double(b.y) - a.y)));
        memory::Store<SwfPolygonPoint>(SwfPolygonPoints + uint32_t(k) * sizeof(SwfPolygonPoint), {x, y});
        ++k;
      }
      // The last point is left out of the count because it repeats the first. It stays in the
      // array at index n, where the four-point fill reads it: a closed square stores 5 points and
      // passes 4.
      FillPolygon(c, self, k - 1, matrix, transform);
    }
  }
  // The state is switched off again only for a normal draw; during a mask build it is left at 1.
  if (SwfBuildingMask == 0) kMorphRenderState144(c, 0);
}
GUEST_ROUTINE(kSwfMorphDrawAt, SwfMorphShapeOps::Draw, Thiscall);

// Expects n distinct points in SwfPolygonPoints and, for n = 4, the repeated first point at index
// 4. Two points are too few to fill but still get an outline.
void SwfMorphShapeOps::FillPolygon(X86Context& c, uint32_t self, int32_t n, uint32_t matrix, uint32_t transform) {
  if (n < 2) return;
  const float ratio = Morph(self).ratio;
  const uint32_t buffer = Morph(self).vertexBuffer, scratch = Morph(self).scratch;
  if (Morph(self).hasFill != 0 && n >= 3) {
    int32_t count = 3 * (n - 2);
    bool ok = true;
    if (n == 4 || n == 3) {
      // A triangle uses the first three entries. A four-point contour uses all six, where index 4
      // is the closing copy of point 0, so the second triangle is (2, 3, 0).
      const int32_t order[6] = {0, 1, 2, 2, 3, 4};
      for (int32_t v = 0; v < count; ++v) memory::Store32(scratch + 4 * uint32_t(v), uint32_t(order[v]));
    } else {
      // The triangulator is given a counter-clockwise contour. The reversal works on the shared
      // array itself, so the outline below also runs through the points in the new order.
      if (!kMorphCounterClockwise(c, n, SwfPolygonPoints)) kMorphReversePolygon(c, n, SwfPolygonPoints, SwfMorphPolygonWords);
      ok = kMorphTriangulate(c, n, SwfPolygonPoints, SwfTriangleIndices) != 0;
      for (int32_t v = 0; ok && v < count; ++v)
        memory::Store32(scratch + 4 * uint32_t(v), memory::Load32(SwfTriangleIndices + 4 * uint32_t(v)));
    }
    // A contour the triangulator refuses is not filled.
    if (ok) {
      guest::StackFrame frame(c);
      const uint32_t colour = frame.Alloc(4);
      memory::Store32(colour, MorphColour(c, Morph(self).fillColorStart, Morph(self).fillColorEnd, ratio));
      if (transform != 0) {
        // The constants are loaded from the untransformed colour, so this call must precede the
        // one that overwrites it. It takes an address, which is why the colour lives in guest
        // stack memory.
        kSetColorTransformConstants(c, transform, colour, 0);
        memory::Store32(colour, kSwfColorTransformOpsApply(c, transform, memory::Load32(colour)));
      }
      const uint32_t data = d3d8::kLockVertexBuffer(c, buffer, 0);
      for (int32_t v = 0; v < count; ++v) {
        const uint32_t at = memory::Load32(scratch + 4 * uint32_t(v));
        // An index outside the work array falls back to point 0 instead of reading past the end.
        const SwfPolygonPoint p = MorphPoint(at < kSwfPolygonSlots ? int32_t(at) : 0);
        MorphWriteVertex(data + kSwfVertexStride * uint32_t(v), float(p.x), float(p.y), memory::Load32(colour));
      }
      kSetDrawMatrix(c, matrix);
      kSetStreamSourceCached(c, buffer, kSwfVertexStride);
      d3d8::kDrawVertices(c, kMorphTriangleList, 0, uint32_t(count));
    }
  }
  if (Morph(self).hasLine != 0) {
    uint32_t colour = MorphColour(c, Morph(self).lineColorStart, Morph(self).lineColorEnd, ratio);
    if (transform != 0) colour = kSwfColorTransformOpsApply(c, transform, colour);
    const SwfMatrix t = memory::Ref<SwfMatrix>(matrix);
    // The outline reuses the buffer from its beginning, overwriting the fill's vertices, so the
    // fill has to be drawn before this point.
    const uint32_t data = d3d8::kLockVertexBuffer(c, buffer, 0);
    for (int32_t k = 0; k < n; ++k) {
      const SwfPolygonPoint p = MorphPoint(k);
      // Outline points go through the matrix here: x' = a * x + c * y + tx, and y' = b * x + d * y
      // + ty.
      const float x = float(fpu::Round(c, fpu::Round(c, fpu::Round(c, t.a * p.x) + fpu::Round(c, t.c * p.y)) + t.tx));
      const float y = float(fpu::Round(c, fpu::Round(c, fpu::Round(c, t.b * p.x) + fpu::Round(c, t.d * p.y)) + t.ty));
      MorphWriteVertex(data + kSwfVertexStride * uint32_t(k), x, y, colour);
    }
    // Vertex 0 is copied to position n to close the strip. Point n of the array would not do,
    // since a reversal of the n points can change which one comes first.
    memory::MoveInGuest(data + kSwfVertexStride * uint32_t(n), data, kSwfVertexStride);
    kSetStreamSourceCached(c, buffer, kSwfVertexStride);
    d3d8::kDrawVertices(c, kMorphLineStrip, 0, uint32_t(n) + 1);
  }
}
GUEST_ROUTINE(kSwfMorphFillPolygonAt, SwfMorphShapeOps::FillPolygon, Thiscall);

void SwfMorphShapeOps::Release(X86Context& c, uint32_t self) {
  // Each embedded shape releases its own drawing data through its own table, start before end.
  for (const uint32_t shape : {self + kSwfMorphStartShape, self + kSwfMorphEndShape})
    guest::CallAt<Thiscall, void(uint32_t)>(c, SwfCharacterSlotAddress(shape, kSwfSlotReleaseDrawing), shape);
  SwfMorphShape& m = Morph(self);
  if (m.vertexBuffer != 0) d3d8::kReleaseResource(c, m.vertexBuffer);
  // Zeroing both fields makes a second Release skip them and makes Draw return early.
  m.vertexBuffer = 0;
  if (m.scratch != 0) core::kMemFreeUncounted(c, m.scratch);
  m.scratch = 0;
}
GUEST_ROUTINE(kSwfMorphReleaseAt, SwfMorphShapeOps::Release, Thiscall);

void SwfMorphShapeOps::Destruct(X86Context& c, uint32_t self) {
  // The morph's own table is put back first, so it is in force during Release and while the
  // embedded shapes are destroyed, end before start and the base last.
  Morph(self).base.vtable = kSwfMorphShapeTable.address();
  Release(c, self);
  kMorphShapeDestruct(c, self + kSwfMorphEndShape);
  kMorphShapeDestruct(c, self + kSwfMorphStartShape);
  kSwfCharacterOpsDestruct(c, self, 0);
}
GUEST_ROUTINE(kSwfMorphDestructAt, SwfMorphShapeOps::Destruct, Thiscall);

uint32_t SwfMorphShapeOps::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destruct(c, self);
  // Only bit 0 asks for the memory to be freed. The address is returned either way, and after a
  // free it must not be dereferenced.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kSwfMorphDeletingDestructorAt, SwfMorphShapeOps::DeletingDestructor, Thiscall);

}  // namespace frontend
