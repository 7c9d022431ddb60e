/*
 * Decodes shape and morph shape definitions from a movie's bit stream and replays them as building
 * calls on the character being defined. Styles are read first, then the bit widths of the style
 * indexes, then edge records until the end record. The passes share state in the movie (the
 * defining character, the index widths, the stream position) and in SwfLoader's flags, which
 * decide whether a style index reaches the builder. Fields that are not used are still read, since
 * the next field starts where the last one ended.
 */
#include "title/frontend/swf_shape_records.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_morph_shape.h"
#include "title/frontend/swf_shape.h"
#include "title/frontend/swf_stream.h"
#include "title/frontend/swf_texts.h"
#include "title/core/entries.h"

namespace frontend {
namespace {

using guest::Entry;
using guest::Thiscall;

constexpr Entry<kSwfReadColorAt, Thiscall, uint32_t(uint32_t self, uint8_t withAlpha)> kShapesReadColor;
constexpr Entry<kSwfMorphConstructAt, Thiscall, uint32_t(uint32_t self, uint16_t id)> kShapesMorphConstruct;
constexpr Entry<kSwfMorphSetFillColorsAt, Thiscall, void(uint32_t self, uint32_t start, uint32_t end)>
    kShapesMorphFillColors;
constexpr Entry<kSwfMorphSetLineColorsAt, Thiscall, void(uint32_t self, uint32_t start, uint32_t end)>
    kShapesMorphLineColors;

constexpr uint16_t kSwfNoBitmap = 0xFFFF;
// Tested as bit masks, the gradient bit first, so all types with that bit share one branch, such
// as 0x10 and 0x12. A type with neither bit is a solid colour.
constexpr uint8_t kSwfGradientFill = 0x10;
constexpr uint8_t kSwfBitmapFill = 0x40;

SwfMovie& ShapesMovie(uint32_t movie) { return memory::Ref<SwfMovie>(movie); }
uint32_t Defining(uint32_t movie) { return ShapesMovie(movie).definingCharacter; }

// The building operations of the character being defined, by slot.
void Build(X86Context& c, uint32_t movie, uint32_t slot) {
  // Looked up again for each call, and the slot address comes from the character itself, so one
  // slot number can reach a shape's or a morph shape's own routine. A defining character must be
  // set before this is used.
  const uint32_t ch = Defining(movie);
  guest::CallAt<Thiscall, void(uint32_t)>(c, SwfCharacterSlotAddress(ch, slot), ch);
}
void Build(X86Context& c, uint32_t movie, uint32_t slot, int32_t v) {
  const uint32_t ch = Defining(movie);
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, SwfCharacterSlotAddress(ch, slot), ch, v);
}
void BuildPoint(X86Context& c, uint32_t movie, uint32_t slot, int32_t x, int32_t y) {
  const uint32_t ch = Defining(movie);
  // Takes a position in whole stream units and scales it as a double, rounding once per
  // coordinate. At 20 units to one, x = 200 becomes 10.
  const double scale = kSwfCoordinateScale();
  const float fx = float(fpu::Round(c, double(x) * scale));
  const float fy = float(fpu::Round(c, double(y) * scale));
  guest::CallAt<Thiscall, void(uint32_t, float, float)>(c, SwfCharacterSlotAddress(ch, slot), ch, fx, fy);
}

// A style count: a byte, or 0xFF and the 16-bit count after it.
uint32_t StyleCount(X86Context& c, uint32_t movie) {
  uint32_t count = SwfReadAlignedByte(movie);
  // The bytes FF 2C 01 give 0x012C = 300, while a count below 255 takes a single byte.
  if (count == 0xFF) count = kReadU16(c, movie);
  return count;
}

// The edges of one shape, from the pen at (0, 0) to the end record.
void ReadEdges(X86Context& c, uint32_t movie, uint8_t withAlpha) {
  guest::StackFrame frame(c);
  // The pen lives in guest memory because the record reader takes addresses. It stays there from
  // record to record, since edges are stored as steps from the last position.
  const uint32_t x = frame.Alloc(4), y = frame.Alloc(4);
  while (!SwfReadShapeRecord(c, movie, x, y, withAlpha)) {
  }
}

void ReadStyleBits(X86Context& c, uint32_t movie) {
  // Each width is 0..15 bits. They must be read again after each set of styles, or the following
  // indexes would be cut from the stream at the wrong length.
  ShapesMovie(movie).fillBits = kReadBits(c, movie, 4);
  ShapesMovie(movie).lineBits = kReadBits(c, movie, 4);
}

}  // namespace

void SwfDefineShape(X86Context& c, uint32_t movie, uint8_t withAlpha) {
  const uint16_t id = kReadU16(c, movie);
  const uint32_t shape = core::kAllocWithTagA(c, sizeof(SwfShape));
  // Returns before the movie is touched, so the defining character stays as it was and nothing is
  // added.
  if (shape == 0) return;  // the tag loop moves on to the record's end
  kSwfShapeOpsConstruct(c, shape, kSwfShape, id);
  // Has to be set before the styles are read, because the building calls find their target through
  // it.
  ShapesMovie(movie).definingCharacter = shape;
  kReadRect(c, movie, shape + uint32_t(offsetof(SwfShape, bounds)));
  SwfReadStyles(c, movie, withAlpha);
  SwfAlign(movie);
  ReadStyleBits(c, movie);
  ReadEdges(c, movie, withAlpha);
  // The shape joins the movie's characters after its last edge was read.
  kAddCharacter(c, movie, shape);
}
GUEST_ROUTINE(kSwfDefineShapeAt, SwfDefineShape, guest::Cdecl);

void SwfReadStyles(X86Context& c, uint32_t movie, uint8_t withAlpha) {
  SwfAlign(movie);
  const uint32_t fills = StyleCount(c, movie);
  SwfLoader::bitmapFillSeen = 0;
  // Opens a part for each set of styles, including those that arrive in the middle of a shape, so
  // the tables sized below belong to the new part.
  Build(c, movie, kSwfSlotNewPart);
  Build(c, movie, kSwfShapeSlotFillColorCount, int32_t(fills));
  for (uint32_t i = 0; i < fills; ++i) {
    const uint8_t type = SwfReadAlignedByte(movie);
    if (type & kSwfGradientFill) {
      // A gradient: read and dropped; it gives the builder nothing.
      guest::StackFrame frame(c);
      const uint32_t matrix = frame.Alloc(sizeof(SwfMatrix));
      kReadMatrix(c, movie, matrix);
      const uint32_t n = SwfReadAlignedByte(movie);
      for (uint32_t k = 0; k < n; ++k) {
        SwfReadByte(movie);  // ratio
        kShapesReadColor(c, movie, withAlpha);
      }
    } else if (type & kSwfBitmapFill) {
      const uint16_t id = kReadU16(c, movie);
      guest::StackFrame frame(c);
      const uint32_t matrix = frame.Alloc(sizeof(SwfMatrix));
      kReadMatrix(c, movie, matrix);
      // The matrix has been read by now even if the id names no bitmap, which keeps the stream in
      // step.
      if (id != kSwfNoBitmap) {
        SwfMatrix& m = memory::Ref<SwfMatrix>(matrix);
        const double scale = kSwfCoordinateScale();
        // Brings the four scale and skew terms into the builder's units. The offsets stay as
        // kReadMatrix stored them.
        m.a = float(fpu::Round(c, double(m.a) * scale));
        m.b = float(fpu::Round(c, double(m.b) * scale));
        m.c = float(fpu::Round(c, double(m.c) * scale));
        m.d = float(fpu::Round(c, double(m.d) * scale));
        const uint32_t bitmap = kFindCharacter(c, movie, id);
        // An id that is not found leaves the part without a bitmap and the flag at 0, so its fill
        // style 1 indexes still count.
        if (bitmap != 0) {
          const uint32_t ch = Defining(movie);
          guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(
              c, SwfCharacterSlotAddress(ch, kSwfShapeSlotBitmapFill), ch, bitmap, matrix);
          // From here on, fill style 1 indexes are read but not passed on, until the next styles
          // or the end of the shape.
          SwfLoader::bitmapFillSeen = 1;
        }
      }
    } else {
      const uint32_t colour = kShapesReadColor(c, movie, withAlpha);
      const uint32_t ch = Defining(movie);
      guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, SwfCharacterSlotAddress(ch, kSwfShapeSlotAddFillColor), ch,
                                                         colour);
    }
  }
  const uint32_t lines = StyleCount(c, movie);
  Build(c, movie, kSwfShapeSlotLineStyleCount, int32_t(lines));
  // Runs from 1 to the count inclusive, because index 0 in an edge record means no line.
  for (uint32_t i = 1; i <= lines; ++i) {
    const int32_t width = kReadU16(c, movie);
    const uint32_t colour = kReadColorAligned(c, movie, withAlpha);
    const uint32_t ch = Defining(movie);
    guest::CallAt<Thiscall, void(uint32_t, int32_t, int32_t, uint32_t)>(
        c, SwfCharacterSlotAddress(ch, kSwfShapeSlotLineStyleEntry), ch, int32_t(i), width, colour);
  }
}
GUEST_ROUTINE(kSwfReadStylesAt, SwfReadStyles, guest::Cdecl);

// Reads one record and returns true just for the end record. x and y are guest addresses of the
// pen in stream units, updated before the builder is called.
bool SwfReadShapeRecord(X86Context& c, uint32_t movie, uint32_t x, uint32_t y, uint8_t withAlpha) {
  if (kReadBits(c, movie, 1) != 0) {  // an edge
    const bool straight = kReadBits(c, movie, 1) != 0;
    // The 4-bit field gives widths of 2..17 bits. A stored 9 means 11 bits per step.
    const uint32_t numBits = kReadBits(c, movie, 4) + 2;
    int32_t px = int32_t(memory::Load32(x)), py = int32_t(memory::Load32(y));
    if (straight) {
      if (kReadBits(c, movie, 1) != 0) {  // general line
        px += kReadSignedBits(c, movie, numBits);
        py += kReadSignedBits(c, movie, numBits);
      } else if (kReadBits(c, movie, 1) != 0) {  // vertical
        py += kReadSignedBits(c, movie, numBits);
      } else {
        px += kReadSignedBits(c, movie, numBits);
      }
      memory::Store32(x, uint32_t(px));
      memory::Store32(y, uint32_t(py));
      // The builder gets the absolute position. Steps are added up as integers and the sum is
      // scaled, so rounding errors do not pile up along a path.
      BuildPoint(c, movie, kSwfSlotLineTo, px, py);
    } else {
      px += kReadSignedBits(c, movie, numBits);
      py += kReadSignedBits(c, movie, numBits);
      memory::Store32(x, uint32_t(px));
      memory::Store32(y, uint32_t(py));
      BuildPoint(c, movie, kSwfSlotCurveControl, px, py);
      // The end point is relative to the control point, not to the start. From (0, 0), steps (100,
      // 0) and (0, 100) give control (100, 0) and end (100, 100).
      px += kReadSignedBits(c, movie, numBits);
      py += kReadSignedBits(c, movie, numBits);
      memory::Store32(x, uint32_t(px));
      memory::Store32(y, uint32_t(py));
      BuildPoint(c, movie, kSwfSlotCurveTo, px, py);
    }
    return false;
  }
  const uint32_t flags = kReadBits(c, movie, 5);
  if (flags == 0) {  // end of shape
    SwfLoader::bitmapFillSeen = 0;
    return true;
  }
  // The optional fields follow in the order of these tests. Each index is read even if it is then
  // ignored, otherwise the next field would start at the wrong bit.
  if (flags & 0x01) {  // move to, absolute
    const uint32_t n = kReadBits(c, movie, 5);
    const int32_t px = kReadSignedBits(c, movie, n);
    const int32_t py = kReadSignedBits(c, movie, n);
    memory::Store32(x, uint32_t(px));
    memory::Store32(y, uint32_t(py));
    // A move to exactly (0, 0) is not passed on. It sets a flag that makes the style indexes below
    // be read and dropped, and a move elsewhere or new styles clear it.
    if (px != 0 || py != 0) {
      SwfLoader::movedToOrigin = 0;
      BuildPoint(c, movie, kSwfSlotMoveTo, px, py);
    } else {
      SwfLoader::movedToOrigin = 1;
    }
  }
  if (flags & 0x02) {  // fill style 0
    const int32_t v = int32_t(kReadBits(c, movie, ShapesMovie(movie).fillBits));
    // While the start edges of a morph are read, the index value is dropped and the builder just
    // hears that the fill changed, even after a move to the origin. While the end edges are read
    // it hears nothing.
    if (SwfLoader::morphShape != 0) {
      Build(c, movie, kSwfShapeSlotFillChange);
    } else if (SwfLoader::morphEndShape == 0 && SwfLoader::movedToOrigin == 0) {
      Build(c, movie, kSwfShapeSlotFillStyle0, v);
    }
  }
  if (flags & 0x04) {  // fill style 1
    const int32_t v = int32_t(kReadBits(c, movie, ShapesMovie(movie).fillBits));
    if (SwfLoader::morphShape != 0) {
      // A record that carries both fill indexes reports two changes to the morph.
      Build(c, movie, kSwfShapeSlotFillChange);
    } else if (SwfLoader::bitmapFillSeen == 0 && SwfLoader::morphEndShape == 0 && SwfLoader::movedToOrigin == 0) {
      Build(c, movie, kSwfShapeSlotFillStyle1, v);
    }
  }
  if (flags & 0x08) {  // line style
    const int32_t v = int32_t(kReadBits(c, movie, ShapesMovie(movie).lineBits));
    if (SwfLoader::morphShape == 0 && SwfLoader::morphEndShape == 0 && SwfLoader::movedToOrigin == 0)
      Build(c, movie, kSwfShapeSlotLineStyle, v);
  }
  if (flags & 0x10) {  // new styles
    // Handled last, so the indexes in this same record were still read with the old widths and
    // went to the old part.
    SwfLoader::movedToOrigin = 0;
    SwfReadStyles(c, movie, withAlpha);
    ReadStyleBits(c, movie);
  }
  return false;
}
GUEST_ROUTINE(kSwfReadShapeRecordAt, SwfReadShapeRecord, guest::Cdecl);

void SwfDefineMorphShape(X86Context& c, uint32_t movie) {
  const uint16_t id = kReadU16(c, movie);
  const uint32_t morph = core::kAllocWithTagA(c, sizeof(SwfMorphShape));
  if (morph == 0) return;  // skipped: the tag loop moves on to the record's end
  kShapesMorphConstruct(c, morph, id);
  // Unlike a plain shape, the morph is added before its contents are read.
  kAddCharacter(c, movie, morph);
  ShapesMovie(movie).definingCharacter = morph;
  {
    guest::StackFrame frame(c);
    // Scratch space for one rectangle. The second read overwrites the first.
    const uint32_t bounds = frame.Alloc(16);
    kReadRect(c, movie, bounds);  // start and end bounds, not kept
    kReadRect(c, movie, bounds);
  }
  const uint32_t offset = kReadU32(c, movie);
  // The offset counts from the byte after its own field, so the position must be taken right after
  // reading it. At position 100 an offset of 50 puts the end edges at 150.
  const uint32_t endEdges = ShapesMovie(movie).position + offset;

  const uint32_t fills = StyleCount(c, movie);
  Build(c, movie, kSwfShapeSlotFillColorCount, int32_t(fills));
  for (uint32_t i = 0; i < fills; ++i) {
    const uint8_t type = SwfReadAlignedByte(movie);
    guest::StackFrame frame(c);
    const uint32_t start = frame.Alloc(sizeof(SwfMatrix)), end = frame.Alloc(sizeof(SwfMatrix));
    if (type & kSwfGradientFill) {
      kSwfMatrixOpsSetIdentity(c, start);
      kSwfMatrixOpsSetIdentity(c, end);
      kReadMatrix(c, movie, start);
      kReadMatrix(c, movie, end);
      const uint32_t n = SwfReadAlignedByte(movie);
      // Each step holds a ratio and a colour for the start, then the same for the end, so both
      // pairs must be consumed.
      for (uint32_t k = 0; k < n; ++k) {
        SwfReadByte(movie);
        kShapesReadColor(c, movie, 1);
        SwfReadByte(movie);
        kShapesReadColor(c, movie, 1);
      }
    } else if (type & kSwfBitmapFill) {
      kReadU16(c, movie);
      kReadMatrix(c, movie, start);
      kReadMatrix(c, movie, end);
    } else {
      const uint32_t from = kShapesReadColor(c, movie, 1);
      const uint32_t to = kShapesReadColor(c, movie, 1);
      kShapesMorphFillColors(c, morph, from, to);
    }
  }
  const uint32_t lines = StyleCount(c, movie);
  Build(c, movie, kSwfShapeSlotLineStyleCount, int32_t(lines));
  // Counts from 0, as the index is not passed on: the colour pairs go to the morph in stream
  // order.
  for (uint32_t i = 0; i < lines; ++i) {
    kReadU16(c, movie);  // start and end widths
    kReadU16(c, movie);
    const uint32_t from = kShapesReadColor(c, movie, 1);
    const uint32_t to = kShapesReadColor(c, movie, 1);
    kShapesMorphLineColors(c, morph, from, to);
  }

  SwfAlign(movie);
  ReadStyleBits(c, movie);
  Build(c, movie, kSwfSlotNewPart);
  // The flags separate the two edge passes. This one must be up for the start edges and down again
  // before the end edges, as it takes precedence in the fill tests of SwfReadShapeRecord.
  SwfLoader::morphShape = 1;
  SwfLoader::morphEndShape = 0;
  ReadEdges(c, movie, 1);
  // The end edges only where the offset says they start; otherwise the morph shape keeps
  // an empty end part.
  SwfLoader::morphShape = 0;
  if (ShapesMovie(movie).position == endEdges) {
    SwfAlign(movie);
    ReadStyleBits(c, movie);
    // Set before the new part is opened, so that the end edges are built into the shape inside the
    // morph and not appended to the start.
    memory::Ref<SwfMorphShape>(morph).builderTarget = morph + kSwfMorphEndShape;
    Build(c, movie, kSwfSlotNewPart);
    SwfLoader::morphEndShape = 1;
    ReadEdges(c, movie, 1);
    // Lowered again, since a later shape's style indexes would otherwise be ignored.
    SwfLoader::morphEndShape = 0;
  }
}
GUEST_ROUTINE(kSwfDefineMorphShapeAt, SwfDefineMorphShape, guest::Cdecl);

}  // namespace frontend
