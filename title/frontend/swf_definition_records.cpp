#include "title/frontend/swf_definition_records.h"

#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_bitmap.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_stream.h"
#include "title/frontend/swf_texts.h"
#include "title/frontend/swf_values.h"

namespace frontend {
namespace {

using guest::Entry;
using guest::Thiscall;

constexpr Entry<kSwfReadU16At, Thiscall, uint16_t(uint32_t self)> kRecordsReadU16;
constexpr Entry<kSwfReadStringAt, Thiscall, uint32_t(uint32_t self)> kRecordsReadString;
constexpr Entry<kSwfReadColorAlignedAt, Thiscall, uint32_t(uint32_t self, uint8_t withAlpha)> kRecordsReadColorAligned;
constexpr Entry<kSwfReadRectAt, Thiscall, void(uint32_t self, uint32_t destination)> kRecordsReadRect;
constexpr Entry<kSwfAddCharacterAt, Thiscall, void(uint32_t self, uint32_t character)> kRecordsAddCharacter;
constexpr Entry<kSwfEditTextConstructAt, Thiscall, uint32_t(uint32_t self, uint16_t id)> kRecordsEditTextConstruct;
constexpr Entry<kSwfEditTextSetBoundsAt, Thiscall, void(uint32_t self, float xmin, float xmax, float ymin, float ymax)>
    kRecordsEditTextSetBounds;
constexpr Entry<kSwfEditTextSetFontHeightAt, Thiscall, void(uint32_t self, uint16_t height)> kRecordsEditTextFontHeight;
constexpr Entry<kSwfEditTextSetLayoutAt, Thiscall,
                void(uint32_t self, uint8_t align, uint32_t left, uint32_t right, uint32_t indent, uint32_t leading)>
    kRecordsEditTextLayout;
constexpr Entry<kSwfEditTextSetVariableNameAt, Thiscall, void(uint32_t self, uint32_t name)> kRecordsEditTextName;
constexpr Entry<kSwfEditTextSetInitialTextAt, Thiscall, void(uint32_t self, uint32_t text)> kRecordsEditTextInitial;
constexpr Entry<kSwfSetVariableAt, Thiscall, void(uint32_t self, uint32_t name, uint32_t value, uint8_t update)>
    kRecordsSetVariable;
constexpr Entry<kSwfBitmapConstructAt, Thiscall, uint32_t(uint32_t self, uint16_t id)> kRecordsBitmapConstruct;
constexpr Entry<kSwfBitmapSetTextureAt, Thiscall, void(uint32_t self, uint32_t record, uint32_t length)>
    kRecordsBitmapSetTexture;

constexpr uint16_t kEditHasFont = 0x0001, kEditHasMaxLength = 0x0002, kEditHasColor = 0x0004, kEditHasText = 0x0080,
                   kEditHasLayout = 0x2000;

SwfMovie& RecordsMovie(uint32_t movie) { return memory::Ref<SwfMovie>(movie); }

}  // namespace

// A text field. An edit text that cannot be allocated is skipped (the tag loop moves on to
// the record's end).
void SwfDefineEditText(X86Context& c, uint32_t movie) {
  const uint16_t id = kRecordsReadU16(c, movie);
  const uint32_t field = kSwfAllocWithTagA(c, sizeof(SwfEditText));
  if (field == 0) return;
  kRecordsEditTextConstruct(c, field, id);
  kRecordsAddCharacter(c, movie, field);
  SwfEditText& f = memory::Ref<SwfEditText>(field);
  f.base.definedAtFrame = SwfLoader::inSprite != 0 ? SwfLoader::spriteFramesLoaded : SwfLoader::rootFramesLoaded;
  RecordsMovie(movie).definingCharacter = field;
  {
    guest::StackFrame frame(c);
    const uint32_t rect = frame.Alloc(16);
    kRecordsReadRect(c, movie, rect);
    kRecordsEditTextSetBounds(c, field, memory::LoadF32(rect), memory::LoadF32(rect + 4), memory::LoadF32(rect + 8),
                              memory::LoadF32(rect + 12));
  }
  const uint16_t flags = kRecordsReadU16(c, movie);
  memory::Ref<SwfEditText>(field).flags = flags;
  if (flags & kEditHasFont) {
    kRecordsReadU16(c, movie);  // the font id: glyphs come from the front end's own set
    kRecordsEditTextFontHeight(c, field, kRecordsReadU16(c, movie));
  }
  if (flags & kEditHasColor) {
    const uint32_t colour = kRecordsReadColorAligned(c, movie, 1);
    memory::Ref<SwfEditText>(field).textColor = colour;
    memory::Ref<SwfEditText>(field).currentColor = colour;
  }
  if (flags & kEditHasMaxLength)
    memory::Ref<SwfEditText>(field).reserved = kRecordsReadU16(c, movie);  // the maximum length
  if (flags & kEditHasLayout) {
    const uint8_t align = SwfReadAlignedByte(movie);
    const uint32_t left = kRecordsReadU16(c, movie), right = kRecordsReadU16(c, movie);
    const uint32_t indent = kRecordsReadU16(c, movie), leading = kRecordsReadU16(c, movie);
    kRecordsEditTextLayout(c, field, align, left, right, indent, leading);
  }
  const uint32_t timeline = RecordsMovie(movie).currentTimeline;
  uint32_t name = kRecordsReadString(c, movie);
  if (name != 0 && memory::Load8(name) == 0) name = 0;  // an empty name binds no variable
  if (name != 0) {
    kRecordsEditTextName(c, field, name);
    if (timeline != 0) kRecordsSetVariable(c, timeline, name, kSwfDefaultText, 0);
  }
  if (flags & kEditHasText) {
    const uint32_t text = kRecordsReadString(c, movie);
    kRecordsEditTextInitial(c, field, text);
    if (name != 0 && timeline != 0) kRecordsSetVariable(c, timeline, name, text, 0);
  }
}
GUEST_ROUTINE(kSwfDefineEditTextAt, SwfDefineEditText, guest::Cdecl);

// The title's bitmap record: a name (skipped) and a texture record of the packs' format,
// prepared where it lies in the file image.
void SwfDefineBitmap(X86Context& c, uint32_t movie) {
  const uint16_t id = kRecordsReadU16(c, movie);
  const uint32_t n = SwfReadAlignedByte(movie);
  for (uint32_t i = 0; i < n; ++i) SwfReadByte(movie);
  // A name running past the record leaves no texture: nothing is made.
  const bool fits = RecordsMovie(movie).position <= RecordsMovie(movie).tagEnd;
  const uint32_t bitmap = fits ? kSwfAllocWithTagA(c, sizeof(SwfBitmap)) : 0;
  const SwfMovie& m = RecordsMovie(movie);
  if (bitmap != 0) {
    kRecordsBitmapConstruct(c, bitmap, id);
    kRecordsBitmapSetTexture(c, bitmap, m.data + m.position, m.tagEnd - m.position);
    kRecordsAddCharacter(c, movie, bitmap);
  }
  RecordsMovie(movie).position = RecordsMovie(movie).tagEnd;
}
GUEST_ROUTINE(kSwfDefineBitmapAt, SwfDefineBitmap, guest::Cdecl);

}  // namespace frontend
