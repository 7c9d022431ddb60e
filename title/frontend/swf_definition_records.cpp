/*
 * Turns a movie's definition records (edit texts, bitmaps, static texts, buttons) into characters
 * allocated in guest memory and adds them to that movie. The reads move one position kept in the
 * movie, so fields are consumed in file order even where their values are dropped.
 * SwfReadTextRecord and SwfReadButtonRecord build one child per call, and their null ends the
 * caller's loop. The button colour transform record makes no character: it looks up a button added
 * earlier and changes its records. A routine that returns early relies on the tag loop to move on
 * to the record's end.
 */
#include "title/frontend/swf_definition_records.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_bitmap.h"
#include "title/frontend/swf_button.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_static_text.h"
#include "title/frontend/swf_stream.h"
#include "title/frontend/swf_texts.h"
#include "title/frontend/swf_values.h"
#include "title/core/entries.h"

namespace frontend {
namespace {

using guest::Entry;
using guest::Thiscall;

constexpr Entry<kSwfEditTextConstructAt, Thiscall, uint32_t(uint32_t self, uint16_t id)> kRecordsEditTextConstruct;
constexpr Entry<kSwfEditTextSetBoundsAt, Thiscall, void(uint32_t self, float xmin, float xmax, float ymin, float ymax)>
    kRecordsEditTextSetBounds;
constexpr Entry<kSwfEditTextSetFontHeightAt, Thiscall, void(uint32_t self, uint16_t height)> kRecordsEditTextFontHeight;
constexpr Entry<kSwfEditTextSetLayoutAt, Thiscall,
                void(uint32_t self, uint8_t align, uint32_t left, uint32_t right, uint32_t indent, uint32_t leading)>
    kRecordsEditTextLayout;
constexpr Entry<kSwfEditTextSetVariableNameAt, Thiscall, void(uint32_t self, uint32_t name)> kRecordsEditTextName;
constexpr Entry<kSwfEditTextSetInitialTextAt, Thiscall, void(uint32_t self, uint32_t text)> kRecordsEditTextInitial;
constexpr Entry<kSwfBitmapConstructAt, Thiscall, uint32_t(uint32_t self, uint16_t id)> kRecordsBitmapConstruct;
constexpr Entry<kSwfBitmapSetTextureAt, Thiscall, void(uint32_t self, uint32_t record, uint32_t length)>
    kRecordsBitmapSetTexture;

constexpr Entry<kSwfStaticTextConstructAt, Thiscall, uint32_t(uint32_t self, uint16_t id)> kRecordsStaticTextConstruct;
constexpr Entry<kSwfStaticTextAddRecordAt, Thiscall, void(uint32_t self, uint32_t record)> kRecordsStaticTextAdd;

// Cdecl, as there is no self, only the movie to read from. It gives one action per call and null
// at the end of a list.
constexpr Entry<kSwfDecodeActionsAt, guest::Cdecl, uint32_t(uint32_t movie)> kRecordsDecodeActions;
constexpr Entry<kSwfButtonConstructAt, Thiscall, uint32_t(uint32_t self, uint16_t id, int32_t interactive)>
    kRecordsButtonConstruct;
constexpr Entry<kSwfButtonAddRecordAt, Thiscall, void(uint32_t self, uint32_t record)> kRecordsButtonAddRecord;
constexpr Entry<kSwfButtonAddActionAt, Thiscall, void(uint32_t self, uint32_t action)> kRecordsButtonAddAction;
constexpr Entry<kSwfButtonAddConditionAt, Thiscall, void(uint32_t self, uint16_t condition)> kRecordsButtonAddCondition;

// Bits of a text record's first byte. The 0x80 bit tells a style change from a plain glyph count;
// the low bits say which style fields follow.
constexpr int32_t kTextStyle = 0x80, kTextFont = 0x08, kTextColour = 0x04, kTextY = 0x02, kTextX = 0x01;

// The product is formed in double and goes through fpu::Round before it is narrowed to float.
float Scaled(X86Context& c, int32_t v, float scale) { return float(fpu::Round(c, double(v) * double(scale))); }

// Bits of an edit text's flags word that say which optional fields are present. The fields do not
// lie in bit order: the colour (0x0004) comes before the maximum length (0x0002).
constexpr uint16_t kEditHasFont = 0x0001, kEditHasMaxLength = 0x0002, kEditHasColor = 0x0004, kEditHasText = 0x0080,
                   kEditHasLayout = 0x2000;

// A reference into guest memory, so setting position through it moves the same reader that the
// kRead calls use.
SwfMovie& RecordsMovie(uint32_t movie) { return memory::Ref<SwfMovie>(movie); }

// A new identity colour transform filled from the file; when none can be allocated the
// transform is still read (into a temporary) so that the records after it stay in step, and
// null is returned.
uint32_t RecordsReadTransform(X86Context& c, uint32_t movie, uint8_t withAlpha) {
  const uint32_t transform = core::kAllocWithTagA(c, sizeof(SwfColorTransform));
  guest::StackFrame frame(c);
  const uint32_t into = transform != 0 ? transform : frame.Alloc(sizeof(SwfColorTransform));
  kSwfColorTransformOpsSetIdentity(c, into);
  kReadColorTransform(c, movie, into, withAlpha);
  return transform;
}

// A new button; null when it cannot be allocated (the record is then skipped).
uint32_t RecordsNewButton(X86Context& c, uint16_t id) {
  const uint32_t button = core::kAllocWithTagA(c, sizeof(SwfButton));
  // Both button forms are constructed as interactive.
  if (button != 0) kRecordsButtonConstruct(c, button, id, 1);
  return button;
}

// Adds one action list to the button in file order. The null that ends the list leaves the reader
// behind it, where SwfDefineButton2 reads its next condition record.
void RecordsButtonActions(X86Context& c, uint32_t movie, uint32_t button) {
  for (uint32_t action = kRecordsDecodeActions(c, movie); action != 0; action = kRecordsDecodeActions(c, movie))
    kRecordsButtonAddAction(c, button, action);
}

}  // namespace

// A text field. An edit text that cannot be allocated is skipped (the tag loop moves on to
// the record's end).
void SwfDefineEditText(X86Context& c, uint32_t movie) {
  const uint16_t id = kReadU16(c, movie);
  const uint32_t field = core::kAllocWithTagA(c, sizeof(SwfEditText));
  if (field == 0) return;
  kRecordsEditTextConstruct(c, field, id);
  // The field is added and named as the defining character before the rest of its record is read;
  // the lines below fill it in place.
  kAddCharacter(c, movie, field);
  SwfEditText& f = memory::Ref<SwfEditText>(field);
  // Inside a sprite the frame is counted on the sprite's own timeline, otherwise on the root's.
  f.base.definedAtFrame = SwfLoader::inSprite != 0 ? SwfLoader::spriteFramesLoaded : SwfLoader::rootFramesLoaded;
  RecordsMovie(movie).definingCharacter = field;
  {
    guest::StackFrame frame(c);
    // Four floats, passed on in the order xmin, xmax, ymin, ymax.
    const uint32_t rect = frame.Alloc(16);
    kReadRect(c, movie, rect);
    kRecordsEditTextSetBounds(c, field, memory::LoadF32(rect), memory::LoadF32(rect + 4), memory::LoadF32(rect + 8),
                              memory::LoadF32(rect + 12));
  }
  // The flags decide how many bytes follow, so each test below must stay in file order. With
  // 0x2085 (layout, text, colour, font) the font id, height, colour and layout are read, the
  // maximum length is not, then come the variable name and the initial text.
  const uint16_t flags = kReadU16(c, movie);
  memory::Ref<SwfEditText>(field).flags = flags;
  if (flags & kEditHasFont) {
    kReadU16(c, movie);  // the font id: glyphs come from the front end's own set
    kRecordsEditTextFontHeight(c, field, kReadU16(c, movie));
  }
  if (flags & kEditHasColor) {
    const uint32_t colour = kReadColorAligned(c, movie, 1);
    memory::Ref<SwfEditText>(field).textColor = colour;
    memory::Ref<SwfEditText>(field).currentColor = colour;
  }
  if (flags & kEditHasMaxLength)
    memory::Ref<SwfEditText>(field).reserved = kReadU16(c, movie);  // the maximum length
  if (flags & kEditHasLayout) {
    const uint8_t align = SwfReadAlignedByte(movie);
    // Left and right are separate statements' worth of reads in declaration order; folding these
    // reads into the call's arguments would leave their order to the compiler.
    const uint32_t left = kReadU16(c, movie), right = kReadU16(c, movie);
    const uint32_t indent = kReadU16(c, movie), leading = kReadU16(c, movie);
    kRecordsEditTextLayout(c, field, align, left, right, indent, leading);
  }
  const uint32_t timeline = RecordsMovie(movie).currentTimeline;
  // The name has no flag: its string is read for every field, even when empty, or the initial text
  // would be read from the wrong place.
  uint32_t name = kReadString(c, movie);
  if (name != 0 && memory::Load8(name) == 0) name = 0;  // an empty name binds no variable
  if (name != 0) {
    kRecordsEditTextName(c, field, name);
    // Gives the variable the default text first, so it has a value even when the record carries no
    // initial text; the block below overwrites it if there is one.
    if (timeline != 0) kSetVariable(c, timeline, name, kSwfDefaultText, 0);
  }
  if (flags & kEditHasText) {
    const uint32_t text = kReadString(c, movie);
    kRecordsEditTextInitial(c, field, text);
    if (name != 0 && timeline != 0) kSetVariable(c, timeline, name, text, 0);
  }
}
GUEST_ROUTINE(kSwfDefineEditTextAt, SwfDefineEditText, guest::Cdecl);

// The title's bitmap record: a name (skipped) and a texture record of the packs' format,
// prepared where it lies in the file image.
void SwfDefineBitmap(X86Context& c, uint32_t movie) {
  const uint16_t id = kReadU16(c, movie);
  // The name is a length byte and that many characters, read one by one only to move past them.
  const uint32_t n = SwfReadAlignedByte(movie);
  for (uint32_t i = 0; i < n; ++i) SwfReadByte(movie);
  // A name running past the record leaves no texture: nothing is made.
  const bool fits = RecordsMovie(movie).position <= RecordsMovie(movie).tagEnd;
  // Without the check, a name that overran the record would make tagEnd - position below negative.
  // A name ending exactly at tagEnd passes, with a length of 0.
  const uint32_t bitmap = fits ? core::kAllocWithTagA(c, sizeof(SwfBitmap)) : 0;
  const SwfMovie& m = RecordsMovie(movie);
  if (bitmap != 0) {
    kRecordsBitmapConstruct(c, bitmap, id);
    // The texture gets a pointer into the movie's data, not a copy made here, and everything left
    // in the record as its length.
    kRecordsBitmapSetTexture(c, bitmap, m.data + m.position, m.tagEnd - m.position);
    kAddCharacter(c, movie, bitmap);
  }
  // Set on each path, with or without a bitmap, so the reader ends at the record's end.
  RecordsMovie(movie).position = RecordsMovie(movie).tagEnd;
}
GUEST_ROUTINE(kSwfDefineBitmapAt, SwfDefineBitmap, guest::Cdecl);

// Static text. A text that cannot be allocated is skipped.
void SwfDefineText(X86Context& c, uint32_t movie, uint8_t withAlpha) {
  const uint16_t id = kReadU16(c, movie);
  const uint32_t text = core::kAllocWithTagA(c, sizeof(SwfStaticText));
  if (text == 0) return;
  kRecordsStaticTextConstruct(c, text, id);
  kAddCharacter(c, movie, text);
  RecordsMovie(movie).definingCharacter = text;
  {
    guest::StackFrame frame(c);
    const uint32_t bounds = frame.Alloc(16);
    // Read all the same, since the matrix follows it in the file.
    kReadRect(c, movie, bounds);  // the text's bounds, not kept
    const uint32_t matrix = frame.Alloc(sizeof(SwfMatrix));
    kSwfMatrixOpsSetIdentity(c, matrix);
    kReadMatrix(c, movie, matrix);
    kSwfMatrixOpsCopy(c, text + uint32_t(offsetof(SwfStaticText, textMatrix)), matrix);
  }
  // These two bit widths are given once and hold for the glyphs of all records in this text.
  const uint32_t glyphBits = SwfReadAlignedByte(movie);
  const uint32_t advanceBits = SwfReadAlignedByte(movie);
  for (;;) {
    const uint32_t record = SwfReadTextRecord(c, movie, glyphBits, advanceBits, withAlpha);
    if (record == 0) break;
    kRecordsStaticTextAdd(c, text, record);
    // The second way out, beside the zero byte that ends the list: at the record's end the loop
    // stops instead of taking the next tag's bytes for a text record.
    if (RecordsMovie(movie).position >= RecordsMovie(movie).tagEnd) break;
  }
}
GUEST_ROUTINE(kSwfDefineTextAt, SwfDefineText, guest::Cdecl);

// Reads one record of a static text, either a style change with its glyphs or glyphs alone. Null
// means the closing zero byte or a failed allocation, and SwfDefineText stops on both.
uint32_t SwfReadTextRecord(X86Context& c, uint32_t movie, uint32_t glyphBits, uint32_t advanceBits, uint8_t withAlpha) {
  const int32_t first = SwfReadAlignedByte(movie);
  if (first == 0) return 0;
  const uint32_t record = core::kAllocWithTagA(c, sizeof(SwfTextRecord));
  if (record == 0) return 0;
  // The third value keeps the first byte as the flags. A style field whose bit is clear keeps the
  // value given here, such as 0xFF000000 for the colour.
  memory::Ref<SwfTextRecord>(record) = {0, 0, first, 0.0f, 0xFF000000u, 0.0f, 0.0f, 0};
  SwfTextRecord& r = memory::Ref<SwfTextRecord>(record);
  uint32_t count;
  // A first byte of 0x8D (0x80, font, colour, x) is followed by the font id, the colour, the x
  // offset, the height and then a count byte. A first byte of 0x05 has no 0x80 bit and means five
  // glyphs with no style fields.
  if (first & kTextStyle) {
    if (first & kTextFont) kReadU16(c, movie);  // the font id: glyphs come from the front end's own set
    if (first & kTextColour) r.color = kReadColorAligned(c, movie, withAlpha);
    // The cast restores the sign: 0xFFEC is an offset of -20 before scaling. X comes before y in
    // the file although its bit is lower.
    if (first & kTextX) r.xOffset = Scaled(c, int16_t(kReadU16(c, movie)), kSwfCoordinateScale());
    if (first & kTextY) r.yOffset = Scaled(c, int16_t(kReadU16(c, movie)), kSwfCoordinateScale());
    // The height belongs to the font bit but lies after the offsets, so it cannot be read together
    // with the font id.
    if (first & kTextFont) r.height = Scaled(c, kReadU16(c, movie), kSwfTextHeightScale());
    count = SwfReadAlignedByte(movie);
  } else {
    // Here the first byte was a count, so the flags stored above are cleared; otherwise 0x05 would
    // read as colour and x bits.
    r.flags = 0;
    count = uint32_t(first);
  }
  memory::Ref<SwfTextRecord>(record).glyphCount = int32_t(count);
  // Twelve bytes per glyph: the index at 0 and the advance at 4; the last four are not written
  // here.
  const uint32_t glyphs = core::kAllocWithTagB(c, 12 * count);
  memory::Ref<SwfTextRecord>(record).glyphs = glyphs;
  SwfAlign(movie);
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t index = kReadBits(c, movie, glyphBits);
    const float advance = Scaled(c, kReadSignedBits(c, movie, advanceBits), kSwfCoordinateScale());
    if (glyphs == 0) continue;  // no table: the glyphs are read past
    memory::Store32(glyphs + 12 * k, index);
    memory::Store<float>(glyphs + 12 * k + 4, advance);
  }
  // Keeps the count in step with the missing table, so nobody walks glyphs through a null pointer.
  if (glyphs == 0) memory::Ref<SwfTextRecord>(record).glyphCount = 0;
  return record;
}
GUEST_ROUTINE(kSwfReadTextRecordAt, SwfReadTextRecord, guest::Cdecl);

// Reads one child of a button: states, character id, depth, matrix and, for the second form, a
// colour transform. A states byte of zero closes the list.
uint32_t SwfReadButtonRecord(X86Context& c, uint32_t movie, uint8_t withColorTransform) {
  const uint8_t states = SwfReadAlignedByte(movie);
  if (states == 0) return 0;
  const uint32_t record = core::kAllocWithTagA(c, sizeof(SwfButtonRecord));
  if (record == 0) return 0;
  memory::FillGuest(record, 0, sizeof(SwfButtonRecord));
  const uint32_t matrix = record + uint32_t(offsetof(SwfButtonRecord, matrix));
  kSwfMatrixOpsSetIdentity(c, matrix);
  memory::Ref<SwfButtonRecord>(record).stateFlags = states;
  const uint16_t id = kReadU16(c, movie);
  // The id is resolved now, not when the button is shown, so the record refers to what the movie
  // holds under that id at this point.
  memory::Ref<SwfButtonRecord>(record).character = kFindCharacter(c, movie, id);
  memory::Ref<SwfButtonRecord>(record).colorTransform = 0;
  memory::Ref<SwfButtonRecord>(record).depth = kReadU16(c, movie);
  kReadMatrix(c, movie, matrix);
  if (withColorTransform) memory::Ref<SwfButtonRecord>(record).colorTransform = RecordsReadTransform(c, movie, 1);
  return record;
}
GUEST_ROUTINE(kSwfReadButtonRecordAt, SwfReadButtonRecord, guest::Cdecl);

// A button of the first form: child records, then one list of plain actions.
void SwfDefineButton(X86Context& c, uint32_t movie) {
  const uint16_t id = kReadU16(c, movie);
  const uint32_t button = RecordsNewButton(c, id);
  if (button == 0) return;
  for (uint32_t r = SwfReadButtonRecord(c, movie, 0); r != 0; r = SwfReadButtonRecord(c, movie, 0))
    kRecordsButtonAddRecord(c, button, r);
  RecordsButtonActions(c, movie, button);
  // Added only after its records and actions are in, unlike the texts, which are added before
  // their contents are read.
  kAddCharacter(c, movie, button);
}
GUEST_ROUTINE(kSwfDefineButtonAt, SwfDefineButton, guest::Cdecl);

// A button of the second form: child records with colour transforms, then condition records
// read in sequence while their offsets say more follow.
void SwfDefineButton2(X86Context& c, uint32_t movie) {
  const uint16_t id = kReadU16(c, movie);
  const uint32_t button = RecordsNewButton(c, id);
  if (button == 0) return;
  SwfAlign(movie);
  SwfReadByte(movie);  // the track-as-menu flags
  // Used only as a yes or no: zero means no condition records. The reader does not jump by it, as
  // the conditions follow the child records directly.
  const uint16_t actionOffset = kReadU16(c, movie);
  for (uint32_t r = SwfReadButtonRecord(c, movie, 1); r != 0; r = SwfReadButtonRecord(c, movie, 1))
    kRecordsButtonAddRecord(c, button, r);
  if (actionOffset != 0) {
    uint16_t size;
    do {
      // Likewise only compared with zero, which marks the last condition record. Sizes of 12 and
      // then 0 give two passes, the second one still read in full.
      size = kReadU16(c, movie);
      const uint16_t condition = kReadU16(c, movie);
      RecordsButtonActions(c, movie, button);
      // The condition is read before its actions but added after them, so the button receives each
      // group of actions followed by the condition it belongs to.
      kRecordsButtonAddCondition(c, button, condition);
    } while (size != 0);
  }
  kAddCharacter(c, movie, button);
}
GUEST_ROUTINE(kSwfDefineButton2At, SwfDefineButton2, guest::Cdecl);

// New colour transforms for a button's records, by position. An id that names no button
// skips the record.
void SwfDefineButtonCxform(X86Context& c, uint32_t movie) {
  const uint16_t id = kReadU16(c, movie);
  const uint32_t button = kFindCharacter(c, movie, id);
  // The kind is checked before the character is treated as a SwfButton, since the id may name a
  // text or a bitmap.
  if (button == 0 || memory::Ref<SwfCharacter>(button).kind != kSwfButton) return;
  // One transform is read per child record, in list order and without alpha, so the first in the
  // file goes to the first child. If one cannot be allocated, its child gets null and the next
  // child still gets its own.
  for (uint32_t r = memory::Ref<SwfButton>(button).records; r != 0; r = memory::Ref<SwfButtonRecord>(r).next)
    memory::Ref<SwfButtonRecord>(r).colorTransform = RecordsReadTransform(c, movie, 0);
}
GUEST_ROUTINE(kSwfDefineButtonCxformAt, SwfDefineButtonCxform, guest::Cdecl);

}  // namespace frontend
