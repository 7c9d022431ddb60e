#pragma once
// The static text character: the lines of fixed text of a DefineText record. The movie's
// glyph outlines are not drawn: each record's glyph indexes are turned back into characters
// and drawn with the title's own text layer at the record's place, height and colour.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_records.h"

namespace frontend {

inline constexpr uint32_t kSwfStaticTextConstructAt = FrontEndEntry(0x250);           // (id) -> this
inline constexpr uint32_t kSwfStaticTextAddRecordAt = FrontEndEntry(0x251);           // (record)
inline constexpr uint32_t kSwfStaticTextRecordTextAt = FrontEndEntry(0x252);          // (record) -> text
inline constexpr uint32_t kSwfStaticTextFreeRecordGlyphsAt = FrontEndEntry(0x253);    // (record)
inline constexpr uint32_t kSwfStaticTextDrawAt = FrontEndEntry(0x254);                // (entry, matrix, cxform)
inline constexpr uint32_t kSwfStaticTextDrawTextAt = FrontEndEntry(0x255);            // (matrix, cxform)
inline constexpr uint32_t kSwfStaticTextDestructAt = FrontEndEntry(0x256);            // ()
inline constexpr uint32_t kSwfStaticTextDeletingDestructorAt = FrontEndEntry(0x257);  // (flags) -> this

struct SwfGlyphEntry {
  int32_t index;    // +0
  float advance;    // +4
  int32_t slot;     // +8 the character drawn (a copy of the index)
};
static_assert(sizeof(SwfGlyphEntry) == 12);

struct SwfTextRecord {
  uint32_t glyphs;     // +0  SwfGlyphEntry table or null
  int32_t glyphCount;  // +4
  int32_t flags;       // +8  0x80 style record, 0x08 font, 0x04 colour, 0x02 y offset, 0x01 x offset
  float height;        // +12 stage units
  uint32_t color;      // +16
  float xOffset;       // +20
  float yOffset;       // +24
  uint32_t next;       // +28
};
static_assert(sizeof(SwfTextRecord) == 32);

struct SwfStaticText {
  SwfCharacter base;       // +0
  SwfMatrix textMatrix;    // +40
  uint32_t records;        // +64
  uint32_t textColorWord;  // +68 the text layer's colour word of the last colour used
};
static_assert(sizeof(SwfStaticText) == 72 && offsetof(SwfStaticText, records) == 64);

// The record text is built here, one record at a time; a record longer than the buffer is cut.
inline constexpr uint32_t kSwfStaticTextBufferBytes = 256;
GUEST_UNLOCATED_DATA(kSwfStaticTextBuffer, 30, 0x4A000, kSwfStaticTextBufferBytes);
// Constants of the layout; they stand in for the image's values.
GUEST_STAND_IN_VALUE(float, kSwfStaticTextYBase, 30, 0x4A100, 0.0f);       // added to a y offset
GUEST_STAND_IN_VALUE(float, kSwfStaticTextBaseline, 30, 0x4A104, 0.0f);    // added to the line's y
GUEST_STAND_IN_VALUE(float, kSwfStaticTextSmallest, 30, 0x4A108, 15.5f);   // below: the 300 step
GUEST_STAND_IN_VALUE(float, kSwfStaticTextMiddle, 30, 0x4A10C, 18.5f);     // below: the 320 step
GUEST_STAND_IN_VALUE(float, kSwfStaticTextLargeDrop, 30, 0x4A110, 2.0f);   // the 420 step's extra offset

struct SwfStaticTextOps {
  static uint32_t Vtable();
  static uint32_t Construct(X86Context& c, uint32_t self, uint16_t id);
  static void AddRecord(uint32_t self, uint32_t record);
  static uint32_t RecordText(uint32_t record);
  static void FreeRecordGlyphs(X86Context& c, uint32_t record);
  static void Draw(X86Context& c, uint32_t self, uint32_t entry, uint32_t matrix, uint32_t transform);
  static void DrawText(X86Context& c, uint32_t self, uint32_t matrix, uint32_t transform);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};

}  // namespace frontend
