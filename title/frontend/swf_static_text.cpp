#include "title/frontend/swf_static_text.h"

#include <algorithm>

#include "host/gpu/d3d8_entries.h"
#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/frontend/display_draw.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_edit_text.h"
#include "title/frontend/swf_texts.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/frontend/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;
using guest::Thiscall;

constexpr Entry<d3d::kSetRenderState144At, Stdcall, void(uint32_t value)> kStaticTextRenderState144;
constexpr Entry<d3d::kSetRenderState145At, Stdcall, void(uint32_t value)> kStaticTextRenderState145;

constexpr int32_t kTextStyleRecord = 0x80, kTextHasFont = 0x08, kTextHasColour = 0x04, kTextHasY = 0x02,
                  kTextHasX = 0x01;
constexpr float kStageWidth = 640.0f, kStageHeight = 480.0f;
constexpr int32_t kTextStyleFourth = 128;
constexpr uint32_t kStencilEqual = 0x202, kStencilKeep = 0x1E00;

const dispatch::OwnedVtable kSwfStaticTextTable = SwfCharacterTable(
    "SwfStaticText", {{kSwfSlotDelete, &guest::Thunk<&SwfStaticTextOps::DeletingDestructor, Thiscall>},
                      {kSwfSlotDraw, &guest::Thunk<&SwfStaticTextOps::Draw, Thiscall>}});

SwfStaticText& Text(uint32_t self) { return memory::Ref<SwfStaticText>(self); }
SwfTextRecord& TextRecord(uint32_t r) { return memory::Ref<SwfTextRecord>(r); }

// The text layer's colour word: each component halved; alpha, blue, green, red from the top.
uint32_t StaticTextColourWord(uint32_t argb) {
  const uint32_t a = (argb >> 24) >> 1, r = ((argb >> 16) & 0xFF) >> 1, g = ((argb >> 8) & 0xFF) >> 1,
                 b = (argb & 0xFF) >> 1;
  return a << 24 | b << 16 | g << 8 | r;
}

}  // namespace

uint32_t SwfStaticTextOps::Vtable() { return kSwfStaticTextTable.address(); }

uint32_t SwfStaticTextOps::Construct(X86Context& c, uint32_t self, uint16_t id) {
  kSwfCharacterOpsConstruct(c, self, kSwfStaticText, id);
  memory::FillGuest(self + sizeof(SwfCharacter), 0, sizeof(SwfStaticText) - sizeof(SwfCharacter));
  Text(self).base.vtable = kSwfStaticTextTable.address();
  const uint32_t matrix = self + uint32_t(offsetof(SwfStaticText, textMatrix));
  kSwfMatrixOpsSetIdentity(c, matrix);
  kSwfMatrixOpsSetIdentity(c, matrix);
  Text(self).base.hasClipRect = 0;
  Text(self).textColorWord = 0x80808080u;
  return self;
}
GUEST_ROUTINE(kSwfStaticTextConstructAt, SwfStaticTextOps::Construct, Thiscall);

// A record without the font flag takes the height of the last earlier record that had it.
void SwfStaticTextOps::AddRecord(uint32_t self, uint32_t record) {
  SwfTextRecord& rec = TextRecord(record);
  rec.next = 0;
  if (Text(self).records == 0) {
    Text(self).records = record;
  } else {
    float height = 0.0f;
    uint32_t last = Text(self).records;
    for (;;) {
      if (TextRecord(last).flags & kTextHasFont) height = TextRecord(last).height;
      if (TextRecord(last).next == 0) break;
      last = TextRecord(last).next;
    }
    TextRecord(last).next = record;
    if ((rec.flags & kTextHasFont) == 0) rec.height = height;
  }
  for (int32_t k = 0; k < rec.glyphCount; ++k) {
    SwfGlyphEntry& g = memory::Ref<SwfGlyphEntry>(rec.glyphs + 12 * uint32_t(k));
    g.slot = g.index;
  }
}
GUEST_ROUTINE(kSwfStaticTextAddRecordAt, SwfStaticTextOps::AddRecord, Thiscall);

uint32_t SwfStaticTextOps::RecordText(uint32_t record) {
  const SwfTextRecord& rec = TextRecord(record);
  const int32_t n = std::min<int32_t>(rec.glyphCount, int32_t(kSwfStaticTextBufferBytes) - 1);
  int32_t k = 0;
  for (; k < n; ++k)
    memory::Store8(kSwfStaticTextBuffer + uint32_t(k),
                   uint8_t(memory::Ref<SwfGlyphEntry>(rec.glyphs + 12 * uint32_t(k)).slot + 32));
  memory::Store8(kSwfStaticTextBuffer + uint32_t(k), 0);
  return kSwfStaticTextBuffer;
}
GUEST_ROUTINE(kSwfStaticTextRecordTextAt, SwfStaticTextOps::RecordText, Thiscall);

void SwfStaticTextOps::FreeRecordGlyphs(X86Context& c, uint32_t record) {
  if (TextRecord(record).glyphs != 0) core::kMemFreeUncounted(c, TextRecord(record).glyphs);
  TextRecord(record).glyphs = 0;
}
GUEST_ROUTINE(kSwfStaticTextFreeRecordGlyphsAt, SwfStaticTextOps::FreeRecordGlyphs, Thiscall);

void SwfStaticTextOps::Draw(X86Context& c, uint32_t self, uint32_t entry, uint32_t matrix, uint32_t transform) {
  if (Text(self).records == 0) return;
  if (SwfBuildingMask == 0) kSwfClipMaskBuild(c, entry);
  DrawText(c, self, matrix, transform);
}
GUEST_ROUTINE(kSwfStaticTextDrawAt, SwfStaticTextOps::Draw, Thiscall);

void SwfStaticTextOps::DrawText(X86Context& c, uint32_t self, uint32_t matrix, uint32_t transform) {
  const int32_t maxX = core::kScreenXFromUnit(c, kStageWidth);
  const int32_t maxY = core::kScreenYFromUnit(c, kStageHeight);
  const SwfCharacter base = Text(self).base;
  int32_t left = 0, right = maxX, top = 0, bottom = maxY;
  if (base.hasClipRect) {
    left = core::kScreenXFromUnit(c, base.clipRect[0]);
    right = core::kScreenXFromUnit(c, base.clipRect[1]);
    top = core::kScreenYFromUnit(c, base.clipRect[2]);
    bottom = core::kScreenYFromUnit(c, base.clipRect[3]);
    for (const int32_t v : {left, right}) if (v < 0 || v > maxX) return;
    for (const int32_t v : {top, bottom}) if (v < 0 || v > maxY) return;
  }
  guest::StackFrame frame(c);
  const uint32_t combined = frame.Alloc(sizeof(SwfMatrix));
  const uint32_t placed = frame.Alloc(sizeof(SwfMatrix));
  const uint32_t local = frame.Alloc(sizeof(SwfMatrix));
  kSwfMatrixOpsMultiply(c, matrix, combined, self + uint32_t(offsetof(SwfStaticText, textMatrix)));
  const bool restricted = SwfBuildingMask == 0 && SwfMaskCount != 0;
  if (restricted) {
    kStaticTextRenderState144(c, 1);
    SwfWriteMaskRegister(c, kMethodStencilFunctionMask, 1);
    SwfWriteMaskRegister(c, kMethodStencilFunction, kStencilEqual);
    SwfWriteMaskRegister(c, kMethodStencilReference, 0);
    SwfWriteMaskRegister(c, kMethodStencilPass, kStencilKeep);
    kStaticTextRenderState145(c, kStencilKeep);
  }
  uint32_t current = 0, last = 0;
  float y = 0.0f;
  for (uint32_t r = Text(self).records; r != 0; r = TextRecord(r).next) {
    const SwfTextRecord rec = TextRecord(r);
    float x = 0.0f;
    if (rec.flags & kTextStyleRecord) {
      if (rec.flags & kTextHasX) x = rec.xOffset;
      if (rec.flags & kTextHasY) y = float(fpu::Round(c, double(rec.yOffset) + kSwfStaticTextYBase()));
      if (rec.flags & kTextHasColour) current = r + uint32_t(offsetof(SwfTextRecord, color));
    }
    memory::Ref<SwfMatrix>(local) = {rec.height, 0.0f, 0.0f, rec.height, x,
                                     float(fpu::Round(c, double(y) + kSwfStaticTextBaseline()))};
    if (current != last) {
      const uint32_t colour = kSetColorTransformConstants(c, transform, current, 1);
      Text(self).textColorWord = StaticTextColourWord(colour);
      last = current;
    }
    kSwfMatrixOpsMultiply(c, combined, placed, local);
    uint32_t step = 2;
    int32_t drop = 0;
    if (rec.height < kSwfStaticTextSmallest()) {
      step = 0;
    } else if (rec.height < kSwfStaticTextMiddle()) {
      step = 1;
    } else {
      drop = core::kScreenYFromUnit(c, kSwfStaticTextLargeDrop());
    }
    script::kSetTextStyle(c, memory::Load32(kSwfEditTextFontWords + 4 * step), kSwfEditTextLayer,
                            Text(self).textColorWord, kTextStyleFourth);
    const uint32_t text = RecordText(r);
    if (base.hasClipRect) platform::kQueueTextPosition(c, left, top, right, bottom);
    const SwfMatrix p = memory::Ref<SwfMatrix>(placed);
    script::kDrawNarrowText(c, core::kScreenXFromUnit(c, p.tx), core::kScreenYFromUnit(c, p.ty) + drop, text,
                          int32_t(SwfTextLength(text)));
    platform::kQueueStateCommand(c);
  }
  if (restricted) kStaticTextRenderState144(c, 0);
}
GUEST_ROUTINE(kSwfStaticTextDrawTextAt, SwfStaticTextOps::DrawText, Thiscall);

void SwfStaticTextOps::Destruct(X86Context& c, uint32_t self) {
  for (uint32_t r = Text(self).records; r != 0;) {
    const uint32_t next = TextRecord(r).next;
    FreeRecordGlyphs(c, r);
    core::kMemFreeUncounted(c, r);
    r = next;
  }
  Text(self).records = 0;
  kSwfCharacterOpsDestruct(c, self, 0);
}
GUEST_ROUTINE(kSwfStaticTextDestructAt, SwfStaticTextOps::Destruct, Thiscall);

uint32_t SwfStaticTextOps::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kSwfStaticTextDeletingDestructorAt, SwfStaticTextOps::DeletingDestructor, Thiscall);

}  // namespace frontend
