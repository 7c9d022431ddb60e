#pragma once
// The morph-shape character: a start and an end shape of the same structure with one solid
// fill and one line whose colours have a start and an end value. While the movie is parsed
// the shape reader's building calls are forwarded to one of the two shapes.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_shape.h"

namespace frontend {

// ---- The morph shape (methods of SwfMorphShape) ----
inline constexpr uint32_t kSwfMorphConstructAt = FrontEndEntry(0xE0);        // (id) -> this
inline constexpr uint32_t kSwfMorphNewPartAt = FrontEndEntry(0xE1);          // ()
inline constexpr uint32_t kSwfMorphMoveToAt = FrontEndEntry(0xE2);           // (x, y)
inline constexpr uint32_t kSwfMorphLineToAt = FrontEndEntry(0xE3);           // (x, y)
inline constexpr uint32_t kSwfMorphSetControlPointAt = FrontEndEntry(0xE4);  // (x, y)
inline constexpr uint32_t kSwfMorphCurveToAt = FrontEndEntry(0xE5);          // (x, y)
inline constexpr uint32_t kSwfMorphSetHasFillAt = FrontEndEntry(0xE6);       // (count)
inline constexpr uint32_t kSwfMorphSetHasLineAt = FrontEndEntry(0xE7);       // (count)
inline constexpr uint32_t kSwfMorphOnFillChangeAt = FrontEndEntry(0xE8);     // ()
inline constexpr uint32_t kSwfMorphSetFillColorsAt = FrontEndEntry(0xE9);    // (start, end)
inline constexpr uint32_t kSwfMorphSetLineColorsAt = FrontEndEntry(0xEA);    // (start, end)
inline constexpr uint32_t kSwfMorphPrepareAt = FrontEndEntry(0xEB);          // () -> 0 or E_OUTOFMEMORY
inline constexpr uint32_t kSwfMorphDrawAt = FrontEndEntry(0xEC);             // (entry, matrix, cxform)
inline constexpr uint32_t kSwfMorphFillPolygonAt = FrontEndEntry(0xED);      // (n, matrix, cxform)
inline constexpr uint32_t kSwfMorphReleaseAt = FrontEndEntry(0xEE);          // ()
inline constexpr uint32_t kSwfMorphDestructAt = FrontEndEntry(0xEF);         // ()
// Continuing in the overflow range.
inline constexpr uint32_t kSwfMorphDeletingDestructorAt = FrontEndEntry(0xE42);  // (flags) -> this

struct SwfMorphShape {
  SwfCharacter base;        // +0
  int32_t pointCount;       // +40  points of all the start shape's contours
  int32_t word44;           // +44
  uint8_t skipEdges;        // +48  forwarded edges are dropped while set
  uint8_t pad49[3];
  int32_t word52;           // +52
  float ratio;              // +56  0 draws the start shape, the unit value the end shape
  int32_t word60;           // +60
  int32_t word64;           // +64
  int16_t hasFill;          // +68  fill styles of the record
  int16_t hasLine;          // +70  line styles of the record
  uint32_t fillColorStart;  // +72
  uint32_t fillColorEnd;    // +76
  uint32_t lineColorStart;  // +80
  uint32_t lineColorEnd;    // +84
  SwfShape startShape;      // +88
  SwfShape endShape;        // +232
  uint32_t builderTarget;   // +376 the shape the building calls go to
  uint32_t valueList;       // +380
  int32_t valueCount;       // +384
  uint32_t scratch;         // +388 triangle vertex positions
  uint32_t vertexBuffer;    // +392
};
static_assert(sizeof(SwfMorphShape) == 396 && offsetof(SwfMorphShape, ratio) == 56 &&
              offsetof(SwfMorphShape, startShape) == 88 && offsetof(SwfMorphShape, endShape) == 232 &&
              offsetof(SwfMorphShape, builderTarget) == 376 && offsetof(SwfMorphShape, vertexBuffer) == 392);

// The words that ReversePolygon turns with the interpolated contour.
GUEST_UNLOCATED_DATA(SwfMorphPolygonWords, 30, 0x1C000, kSwfPolygonSlots * 4);
// The longest contour the work arrays hold.
inline constexpr int32_t kSwfMorphMaxContour = int32_t(kSwfPolygonSlots);
inline constexpr uint32_t kSwfOutOfMemory = 0x8007000Eu;

inline constexpr uint32_t kSwfMorphStartShape = offsetof(SwfMorphShape, startShape);
inline constexpr uint32_t kSwfMorphEndShape = offsetof(SwfMorphShape, endShape);

struct SwfMorphShapeOps {
  static uint32_t Vtable();
  static uint32_t Construct(X86Context& c, uint32_t self, uint16_t id);
  static void NewPart(X86Context& c, uint32_t self);
  static void MoveTo(X86Context& c, uint32_t self, float x, float y);
  static void LineTo(X86Context& c, uint32_t self, float x, float y);
  static void SetControlPoint(X86Context& c, uint32_t self, float x, float y);
  static void CurveTo(X86Context& c, uint32_t self, float x, float y);
  static void SetHasFill(uint32_t self, int32_t count);
  static void SetHasLine(uint32_t self, int32_t count);
  static void OnFillChange(uint32_t self);
  static void SetFillColors(uint32_t self, uint32_t start, uint32_t end);
  static void SetLineColors(uint32_t self, uint32_t start, uint32_t end);
  static uint32_t Prepare(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self, uint32_t entry, uint32_t matrix, uint32_t transform);
  static void FillPolygon(X86Context& c, uint32_t self, int32_t n, uint32_t matrix, uint32_t transform);
  static void Release(X86Context& c, uint32_t self);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};

}  // namespace frontend
