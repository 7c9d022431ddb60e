#include "title/frontend/swf_bitmap.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/effects/texture_record.h"
#include "title/frontend/draw_state.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_texts.h"
#include "title/script/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;
using guest::Thiscall;

constexpr Entry<kSwfCharacterConstructAt, Thiscall, uint32_t(uint32_t self, int32_t kind, uint16_t id)>
    kBitmapCharacterConstruct;
constexpr Entry<kSwfCharacterDestructAt, Thiscall, uint32_t(uint32_t self, uint32_t flags)> kBitmapCharacterDestruct;
constexpr Entry<kSetColorTransformConstantsAt, Cdecl, uint32_t(uint32_t transform, uint32_t colour, uint8_t flag)>
    kBitmapColorConstants;
constexpr Entry<script::kScreenWidthScaledAt, Cdecl, float(float value)> kBitmapScreenWidthScaled;
constexpr Entry<0x68CB4, Cdecl, float(float value)> kBitmapScreenHeightScaled;
constexpr Entry<0x73EE3, Cdecl, uint32_t(uint32_t record)> kBitmapPrepareTexture;
constexpr Entry<0x73DB4, Cdecl, void(uint32_t record)> kBitmapReleaseTexture;
constexpr Entry<0x140CAB, Cdecl, void(uint32_t stage, uint32_t texture, uint32_t palette)> kBitmapSetTexture;
constexpr Entry<0x14082E, Cdecl, void(int32_t mode)> kBitmapShaderState;
constexpr Entry<0x140435, Cdecl, int32_t(int32_t n)> kBitmapRoundTextureSize;
constexpr Entry<0x1407A4, Cdecl, void(int32_t program)> kBitmapVertexProgram;
constexpr Entry<0x1408DF, Cdecl, void()> kBitmapRenderDeviceInfo;
constexpr Entry<0x17D170, Stdcall, void(uint32_t primitive)> kBitmapBegin;
constexpr Entry<0x17D1B0, Stdcall, void()> kBitmapEnd;
constexpr Entry<0x17D110, Stdcall, void(uint32_t reg, float x, float y, float z, float w)> kBitmapVertexData4f;
constexpr Entry<0x17D0D0, Stdcall, void(uint32_t reg, float x, float y)> kBitmapVertexData2f;

constexpr uint32_t kSwfQuadList = 8;
constexpr int32_t kSwfBitmapProgram = 2;
constexpr int32_t kSwfShaderPlain = 10, kSwfShaderTransformed = 12, kSwfShaderAfter = 11;

const dispatch::OwnedVtable kSwfBitmapTable = SwfCharacterTable(
    "SwfBitmap", {{kSwfSlotDelete, &guest::Thunk<&SwfBitmapOps::DeletingDestructor, Thiscall>}});

SwfBitmap& Bitmap(uint32_t self) { return memory::Ref<SwfBitmap>(self); }
uint32_t Header(uint32_t self) { return self + uint32_t(offsetof(SwfBitmap, texture)); }
const effects::TextureRecord& HeaderRecord(uint32_t self) { return memory::Ref<effects::TextureRecord>(Header(self)); }

}  // namespace

uint32_t SwfBitmapOps::Vtable() { return kSwfBitmapTable.address(); }

uint32_t SwfBitmapOps::Construct(X86Context& c, uint32_t self, uint16_t id) {
  kBitmapCharacterConstruct(c, self, kSwfBitmap, id);
  memory::FillGuest(self + sizeof(SwfCharacter), 0, sizeof(SwfBitmap) - sizeof(SwfCharacter));
  Bitmap(self).base.vtable = kSwfBitmapTable.address();
  Bitmap(self).base.hasClipRect = 0;
  return self;
}
GUEST_ROUTINE(kSwfBitmapConstructAt, SwfBitmapOps::Construct, Thiscall);

void SwfBitmapOps::SetTexture(X86Context& c, uint32_t self, uint32_t record, uint32_t length) {
  Bitmap(self).recordLength = length;
  kBitmapPrepareTexture(c, record);
  memory::MoveInGuest(Header(self), record, kSwfTextureHeaderBytes);
  const effects::TextureRecord& t = HeaderRecord(self);
  Bitmap(self).screenWidth = kBitmapScreenWidthScaled(c, float(t.width));
  Bitmap(self).screenHeight = kBitmapScreenHeightScaled(c, float(t.height));
}
GUEST_ROUTINE(kSwfBitmapSetTextureAt, SwfBitmapOps::SetTexture, Thiscall);

void SwfBitmapOps::ReleaseTexture(X86Context& c, uint32_t self) {
  if (HeaderRecord(self).data == 0) return;
  kBitmapReleaseTexture(c, Header(self));
  memory::FillGuest(Header(self), 0, kSwfTextureHeaderBytes);
}
GUEST_ROUTINE(kSwfBitmapReleaseTextureAt, SwfBitmapOps::ReleaseTexture, Thiscall);

// One textured quad of the bitmap's screen size, its corners through the draw matrix the
// caller loaded.
void SwfBitmapOps::Draw(X86Context& c, uint32_t self, uint32_t colorTransform) {
  const effects::TextureRecord t = HeaderRecord(self);
  kBitmapSetTexture(c, 0, t.data, t.palette);
  kBitmapShaderState(c, colorTransform == 0 ? kSwfShaderPlain : kSwfShaderTransformed);
  const float u = float(kBitmapRoundTextureSize(c, t.width));
  const float v = float(kBitmapRoundTextureSize(c, t.height));
  kBitmapColorConstants(c, colorTransform, 0, 0);
  kBitmapVertexProgram(c, kSwfBitmapProgram);
  kBitmapRenderDeviceInfo(c);
  kBitmapBegin(c, kSwfQuadList);
  const float k = kSwfAddScale();
  kBitmapVertexData4f(c, 2, k, k, k, kSwfBitmapVertexAlpha());
  const SwfMatrix m = memory::Ref<SwfMatrix>(kSwfDrawMatrix);
  const float w = Bitmap(self).screenWidth, h = Bitmap(self).screenHeight;
  const float corners[4][4] = {{0, 0, 0, 0}, {w, 0, u, 0}, {w, h, u, v}, {0, h, 0, v}};
  for (const auto& p : corners) {
    kBitmapVertexData2f(c, 1, p[2], p[3]);
    const float x = float(fpu::Round(c, fpu::Round(c, fpu::Round(c, double(m.a) * p[0]) + fpu::Round(c, double(m.c) * p[1])) + m.tx));
    const float y = float(fpu::Round(c, fpu::Round(c, fpu::Round(c, double(m.b) * p[0]) + fpu::Round(c, double(m.d) * p[1])) + m.ty));
    kBitmapVertexData4f(c, 0, x, y, kSwfBitmapDepth(), 1.0f);
  }
  kBitmapEnd(c);
  kBitmapShaderState(c, kSwfShaderAfter);
}
GUEST_ROUTINE(kSwfBitmapDrawAt, SwfBitmapOps::Draw, Thiscall);

void SwfBitmapOps::Destruct(X86Context& c, uint32_t self) {
  Bitmap(self).base.vtable = kSwfBitmapTable.address();
  ReleaseTexture(c, self);
  kBitmapCharacterDestruct(c, self, 0);
}
GUEST_ROUTINE(kSwfBitmapDestructAt, SwfBitmapOps::Destruct, Thiscall);

uint32_t SwfBitmapOps::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destruct(c, self);
  if (flags & 1) kSwfMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kSwfBitmapDeletingDestructorAt, SwfBitmapOps::DeletingDestructor, Thiscall);

}  // namespace frontend
