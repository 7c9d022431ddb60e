#pragma once
// The shape character: a shape's records arrive one by one through its building operations
// (style tables, style changes, pen moves, edges and curves) and are kept as a list of parts,
// each with its style tables and its pen paths, whose points already carry screen coordinates,
// style indexes and colours. The start and end shapes of a morph shape are shapes too.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_records.h"

namespace frontend {

// ---- Shape building (methods of SwfShape) ----
inline constexpr uint32_t kSwfShapeConstructAt = FrontEndEntry(0x220);          // (kind, id) -> this
inline constexpr uint32_t kSwfShapeNewPartAt = FrontEndEntry(0x221);            // ()
inline constexpr uint32_t kSwfShapeSetFillTypeAt = FrontEndEntry(0x222);        // (type)
inline constexpr uint32_t kSwfShapeSetFillColorCountAt = FrontEndEntry(0x223);  // (n)
inline constexpr uint32_t kSwfShapeAddFillColorAt = FrontEndEntry(0x224);       // (colour)
inline constexpr uint32_t kSwfShapeSetLineStyleCountAt = FrontEndEntry(0x225);  // (n)
inline constexpr uint32_t kSwfShapeSetLineStyleEntryAt = FrontEndEntry(0x226);  // (index, width, colour)
inline constexpr uint32_t kSwfShapeSetFillStyle0At = FrontEndEntry(0x227);      // (index)
inline constexpr uint32_t kSwfShapeSetFillStyle1At = FrontEndEntry(0x228);      // (index)
inline constexpr uint32_t kSwfShapeSetLineStyleAt = FrontEndEntry(0x229);       // (index)
inline constexpr uint32_t kSwfShapeSetBitmapFillAt = FrontEndEntry(0x22A);      // (bitmap, matrix)
inline constexpr uint32_t kSwfShapeMoveToAt = FrontEndEntry(0x22B);             // (x, y)
inline constexpr uint32_t kSwfShapeLineToAt = FrontEndEntry(0x22C);             // (x, y)
inline constexpr uint32_t kSwfShapeSetControlPointAt = FrontEndEntry(0x22D);    // (x, y)
inline constexpr uint32_t kSwfShapeCurveToAt = FrontEndEntry(0x22E);            // (x, y)
inline constexpr uint32_t kSwfShapeClearAt = FrontEndEntry(0x22F);              // ()
// Continuing in the overflow range.
inline constexpr uint32_t kSwfShapeDestructAt = FrontEndEntry(0xE40);           // ()
inline constexpr uint32_t kSwfShapeDeletingDestructorAt = FrontEndEntry(0xE41);  // (flags) -> this

// ---- Shape geometry and drawing (methods of SwfShape unless noted) ----
inline constexpr uint32_t kSwfShapeBuildContoursAt = FrontEndEntry(0x230);     // (part, side)
inline constexpr uint32_t kSwfShapeNormaliseContourAt = FrontEndEntry(0x231);  // (contour, side)
inline constexpr uint32_t kSwfShapeBuildGeometryAt = FrontEndEntry(0x232);     // (side byte)
inline constexpr uint32_t kSwfShapeCountVerticesAt = FrontEndEntry(0x233);     // (triangle count*, line count*)
inline constexpr uint32_t kSwfShapeBuildVertexBufferAt = FrontEndEntry(0x234);  // ()
inline constexpr uint32_t kSwfShapeFillVertexBufferAt = FrontEndEntry(0x235);  // (buffer, data, triangle*, line*)
inline constexpr uint32_t kSwfShapeDrawAt = FrontEndEntry(0x236);              // (entry, matrix, cxform)
inline constexpr uint32_t kSwfShapeDrawPartAt = FrontEndEntry(0x237);          // (part, matrix, cxform)
inline constexpr uint32_t kSwfShapeGetBoundsSizeAt = FrontEndEntry(0x238);     // (width*, height*) -> height*
inline constexpr uint32_t kSquaredDistanceAt = FrontEndEntry(0x239);           // cdecl (ax, ay, bx, by) -> float
inline constexpr uint32_t kSplitColorAt = FrontEndEntry(0x23A);                // cdecl (argb, a*, r*, g*, b*)
inline constexpr uint32_t kReleaseHeldResourceAt = FrontEndEntry(0x23B);       // thiscall (holder)

// Virtual slots of the shape's own building operations (the pen slots 1 to 5 are every
// character's).
enum SwfShapeSlot : uint32_t {
  kSwfShapeSlotFillColorCount = 7,
  kSwfShapeSlotLineStyleCount = 8,
  kSwfShapeSlotFillStyle0 = 9,
  kSwfShapeSlotFillStyle1 = 10,
  kSwfShapeSlotLineStyle = 11,
  kSwfShapeSlotAddFillColor = 12,
  kSwfShapeSlotLineStyleEntry = 13,
  kSwfShapeSlotBitmapFill = 14,
  kSwfShapeSlotFillChange = 15,  // the morph shape's notice of a fill change
};

// Fill types of a part (the file's fill style type codes).
inline constexpr int32_t kSwfFillSolid = 0;
inline constexpr int32_t kSwfFillBitmap = 64;

// Style flags of the shape and of each point.
inline constexpr uint8_t kSwfFillSelected = 1;
inline constexpr uint8_t kSwfLineActive = 2;

// What a pen move puts in a path's first point where the builder later writes (the float
// -2^127; as a colour, opaque black).
inline constexpr uint32_t kSwfPenMoveSentinel = 0xFF000000u;

struct SwfShapePart {
  int32_t fillType;            // +0
  uint8_t translucent;         // +4
  uint8_t pad5;
  uint16_t fillColorCapacity;  // +6
  uint16_t lineStyleCount;     // +8
  uint16_t pad10;
  uint32_t lineWidths;         // +12  u16 table
  uint32_t fillColors;         // +16  ARGB table
  uint32_t lineColors;         // +20  ARGB table
  uint32_t bitmap;             // +24  SwfBitmap
  SwfMatrix bitmapMatrix;      // +28
  uint32_t paths;              // +52  newest first
  uint32_t contours;           // +56
  uint32_t triangles;          // +60  SwfTriangleList list
  uint32_t next;               // +64
};
static_assert(sizeof(SwfShapePart) == 68 && offsetof(SwfShapePart, bitmapMatrix) == 28 &&
              offsetof(SwfShapePart, next) == 64);

// A pen path, or a fill contour (which leaves the line vertex words 0).
struct SwfPath {
  uint8_t side;             // +0
  uint8_t pad1[3];
  int32_t fillStyle0;       // +4
  int32_t fillStyle1;       // +8
  uint32_t firstPoint;      // +12  SwfPoint
  int32_t pointCount;       // +16
  uint32_t lineResource;    // +20
  int32_t firstLineVertex;  // +24
  int32_t lineVertexCount;  // +28
  uint8_t used;             // +32
  uint8_t pad33[3];
  uint32_t next;            // +36
};
static_assert(sizeof(SwfPath) == 40 && offsetof(SwfPath, next) == 36);

struct SwfShape {
  SwfCharacter base;        // +0
  uint8_t styleFlags;       // +40
  uint8_t pad41[3];
  int32_t fillStyle0;       // +44
  int32_t fillStyle1;       // +48
  uint32_t fillColor0;      // +52
  uint32_t fillColor1;      // +56
  int32_t fillColorCount;   // +60
  uint16_t lineWidth;       // +64
  uint16_t pad66;
  uint32_t lineColor;       // +68
  float penX, penY;         // +72  stage units
  float controlX, controlY; // +80
  uint32_t currentPoint;    // +88
  uint32_t currentPath;     // +92
  uint32_t parts;           // +96
  uint32_t lastPart;        // +100
  float bounds[4];          // +104 xmin, xmax, ymin, ymax
  uint32_t vertexBuffer;    // +120
  uint32_t vertexBuffer2;   // +124
  int32_t firstFillVertex;  // +128
  int32_t fillVertexCount;  // +132
  int32_t firstLineVertex;  // +136
  int32_t lineVertexCount;  // +140
};
static_assert(sizeof(SwfShape) == 144 && offsetof(SwfShape, bounds) == 104 && offsetof(SwfShape, parts) == 96);

// The curve's steps and Bezier weights; they stand in for the image's values.
GUEST_STAND_IN_VALUE(float, kSwfCurveStep, 30, 0x44000, 0.2f);
GUEST_STAND_IN_VALUE(float, kSwfCurveOne, 30, 0x44004, 1.0f);
GUEST_STAND_IN_VALUE(float, kSwfCurveTwo, 30, 0x44008, 2.0f);

// The tessellation work arrays, shared by every shape and by the morph shapes: polygon points
// (two doubles, used from slot 1; slot 0 stays (0, 0)), one colour a slot, the triangulator's
// output (three vertex numbers a triangle), the current outline again (closed by its first
// point) for the inside test of its holes, and the point count of each contour handed over.
inline constexpr uint32_t kSwfPolygonSlots = 128;
inline constexpr uint32_t kSwfTriangleSlots = 128;
GUEST_UNLOCATED_DATA(SwfPolygonPoints, 30, 0x46000, kSwfPolygonSlots * sizeof(SwfPolygonPoint));
GUEST_UNLOCATED_DATA(SwfPolygonColours, 30, 0x46800, kSwfPolygonSlots * 4);
GUEST_UNLOCATED_DATA(SwfTriangleIndices, 30, 0x46A00, kSwfTriangleSlots * 12);
GUEST_UNLOCATED_DATA(SwfOutlinePoints, 30, 0x47000, (kSwfPolygonSlots + 1) * sizeof(SwfPolygonPoint));
GUEST_UNLOCATED_DATA(SwfContourSizes, 30, 0x47900, kSwfPolygonSlots * 4);
// Points of one contour closer than this (squared, in pixels) to a point it already has are
// dropped; stands in for the image's value.
GUEST_STAND_IN_VALUE(float, kSwfMergeDistance, 30, 0x47C00, 1.0f);
GUEST_UNREACHED(kSwfMergeDistance, 0, "SwfShape::BuildContours",
                "its entry is not known here: it is called under the shapes' geometry, which a movie's characters "
                "reach only through their virtual operations, whose tables no known routine stores");
// The front end's held Direct3D resource: null from start-up (the null-word constructor),
// released at exit.
GUEST_GLOBAL(uint32_t, FrontEndDrawResource, 0x46BC80);

// Fill types that are tessellated only when solid.
inline constexpr int32_t kSwfFillLinearGradient = 16;
inline constexpr int32_t kSwfFillRadialGradient = 18;

float SquaredDistance(const X86Context& c, float ax, float ay, float bx, float by);
void SplitColor(uint32_t argb, uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue);
void ReleaseHeldResource(X86Context& c, uint32_t holder);

struct SwfShapeOps {
  static uint32_t Vtable();
  static uint32_t Construct(X86Context& c, uint32_t self, int32_t kind, uint16_t id);
  static void NewPart(X86Context& c, uint32_t self);
  static void SetFillType(uint32_t self, int32_t type);
  static void SetFillColorCount(X86Context& c, uint32_t self, int32_t n);
  static void AddFillColor(uint32_t self, uint32_t colour);
  static void SetLineStyleCount(X86Context& c, uint32_t self, int32_t n);
  static void SetLineStyleEntry(uint32_t self, int32_t index, int32_t width, uint32_t colour);
  static void SetFillStyle0(uint32_t self, int32_t index);
  static void SetFillStyle1(uint32_t self, int32_t index);
  static void SetLineStyle(uint32_t self, int32_t index);
  static void SetBitmapFill(X86Context& c, uint32_t self, uint32_t bitmap, uint32_t matrix);
  static void MoveTo(X86Context& c, uint32_t self, float x, float y);
  static void LineTo(X86Context& c, uint32_t self, float x, float y);
  static void SetControlPoint(uint32_t self, float x, float y);
  static void CurveTo(X86Context& c, uint32_t self, float x, float y);
  static void Clear(X86Context& c, uint32_t self);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);

  // Geometry and drawing.
  static void BuildContours(X86Context& c, uint32_t self, uint32_t part, int32_t side);
  static void NormaliseContour(X86Context& c, uint32_t self, uint32_t contour, int32_t side);
  static void BuildGeometry(X86Context& c, uint32_t self, uint8_t side);
  static void CountVertices(uint32_t self, uint32_t triangleCount, uint32_t lineCount);
  static void BuildVertexBuffer(X86Context& c, uint32_t self);
  static void FillVertexBuffer(uint32_t self, uint32_t buffer, uint32_t data, uint32_t triangleCursor,
                               uint32_t lineCursor);
  static void Draw(X86Context& c, uint32_t self, uint32_t entry, uint32_t matrix, uint32_t transform);
  static void DrawPart(X86Context& c, uint32_t self, uint32_t part, uint32_t matrix, uint32_t transform);
  static uint32_t GetBoundsSize(const X86Context& c, uint32_t self, uint32_t width, uint32_t height);
};

}  // namespace frontend

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace frontend {

inline constexpr guest::Entry<kSwfShapeConstructAt, guest::Thiscall,
                              uint32_t(uint32_t self, int32_t kind, uint16_t id)>
    kSwfShapeOpsConstruct;

}  // namespace frontend
