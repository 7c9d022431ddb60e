/*
 * Implements a character that keeps a copy of a prepared texture header and draws it as one quad.
 * SetTexture has the record prepared, copies its header and derives the screen size; Draw and
 * ReleaseTexture then work from that copy alone. A nonzero data word in the copy means a texture
 * is held, and releasing clears it. SetTexture overwrites the copy without a release, so a texture
 * already held has to be released first.
 */
#include "title/frontend/swf_bitmap.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/effects/texture_record.h"
#include "title/frontend/draw_state.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_texts.h"
#include "title/script/entries.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/frontend/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;

constexpr uint32_t kSwfQuadList = 8;
constexpr int32_t kSwfBitmapProgram = 2;
constexpr int32_t kSwfShaderPlain = 10, kSwfShaderTransformed = 12, kSwfShaderAfter = 11;

// Draw is not in this table: it takes only a colour transform, while SwfButtonOps::Draw calls the
// draw slot with an entry, a matrix and a transform.
const dispatch::OwnedVtable kSwfBitmapTable = SwfCharacterTable(
    "SwfBitmap", {{kSwfSlotDelete, &guest::Thunk<&SwfBitmapOps::DeletingDestructor, Thiscall>}});

SwfBitmap& Bitmap(uint32_t self) { return memory::Ref<SwfBitmap>(self); }
uint32_t Header(uint32_t self) { return self + uint32_t(offsetof(SwfBitmap, texture)); }
const effects::TextureRecord& HeaderRecord(uint32_t self) { return memory::Ref<effects::TextureRecord>(Header(self)); }

}  // namespace

uint32_t SwfBitmapOps::Vtable() { return kSwfBitmapTable.address(); }

uint32_t SwfBitmapOps::Construct(X86Context& c, uint32_t self, uint16_t id) {
  kSwfCharacterOpsConstruct(c, self, kSwfBitmap, id);
  // Only the part behind the base is cleared, since the base constructor has just filled the rest.
  // The zero data word makes a release before the first SetTexture do nothing.
  memory::FillGuest(self + sizeof(SwfCharacter), 0, sizeof(SwfBitmap) - sizeof(SwfCharacter));
  Bitmap(self).base.vtable = kSwfBitmapTable.address();
  Bitmap(self).base.hasClipRect = 0;
  return self;
}
GUEST_ROUTINE(kSwfBitmapConstructAt, SwfBitmapOps::Construct, Thiscall);

void SwfBitmapOps::SetTexture(X86Context& c, uint32_t self, uint32_t record, uint32_t length) {
  Bitmap(self).recordLength = length;
  core::kPrepareTexture(c, record);
  // The copy must follow the preparation, so that it holds what that call wrote into the header.
  memory::MoveInGuest(Header(self), record, kSwfTextureHeaderBytes);
  const effects::TextureRecord& t = HeaderRecord(self);
  Bitmap(self).screenWidth = script::kScreenWidthScaled(c, float(t.width));
  Bitmap(self).screenHeight = script::kScreenHeightScaled(c, float(t.height));
}
GUEST_ROUTINE(kSwfBitmapSetTextureAt, SwfBitmapOps::SetTexture, Thiscall);

void SwfBitmapOps::ReleaseTexture(X86Context& c, uint32_t self) {
  if (HeaderRecord(self).data == 0) return;
  core::kReleaseTexture(c, Header(self));
  // Clearing the copy keeps a later call, such as the one from Destruct, from releasing the same
  // texture twice.
  memory::FillGuest(Header(self), 0, kSwfTextureHeaderBytes);
}
GUEST_ROUTINE(kSwfBitmapReleaseTextureAt, SwfBitmapOps::ReleaseTexture, Thiscall);

// One textured quad of the bitmap's screen size, its corners through the draw matrix the
// caller loaded.
void SwfBitmapOps::Draw(X86Context& c, uint32_t self, uint32_t colorTransform) {
  const effects::TextureRecord t = HeaderRecord(self);
  core::kSetTextureCached(c, 0, t.data, t.palette);
  core::kSetShaderStateIfChanged(c, colorTransform == 0 ? kSwfShaderPlain : kSwfShaderTransformed);
  // Texture coordinates run to the power-of-two extents, not to 1 or to the plain size: a width of
  // 100 gives 128.
  const float u = float(platform::kNextPowerOfTwo(c, t.width));
  const float v = float(platform::kNextPowerOfTwo(c, t.height));
  kSetColorTransformConstants(c, colorTransform, 0, 0);
  core::kSetVertexProgramCached(c, kSwfBitmapProgram);
  platform::kRenderDeviceInfo(c);
  d3d8::kBegin(c, kSwfQuadList);
  const float k = kSwfAddScale();
  // Register 2 is written once ahead of the corners and holds for all four.
  d3d8::kSetVertexData4f(c, 2, k, k, k, kSwfBitmapVertexAlpha());
  const SwfMatrix m = memory::Ref<SwfMatrix>(kSwfDrawMatrix);
  const float w = Bitmap(self).screenWidth, h = Bitmap(self).screenHeight;
  // Each row is x, y, u, v, going round the quad from the origin.
  const float corners[4][4] = {{0, 0, 0, 0}, {w, 0, u, 0}, {w, h, u, v}, {0, h, 0, v}};
  for (const auto& p : corners) {
    d3d8::kSetVertexData2f(c, 1, p[2], p[3]);
    // Every product and sum is rounded on its own, so merging the steps could change the last
    // bits. With a 0.5, c -1 and tx 10, the corner (200, 150) gives 100 - 150 + 10 = -40.
    const float x = float(fpu::Round(c, fpu::Round(c, fpu::Round(c, double(m.a) * p[0]) + fpu::Round(c, double(m.c) * p[1])) + m.tx));
    const float y = float(fpu::Round(c, fpu::Round(c, fpu::Round(c, double(m.b) * p[0]) + fpu::Round(c, double(m.d) * p[1])) + m.ty));
    d3d8::kSetVertexData4f(c, 0, x, y, kSwfBitmapDepth(), 1.0f);
  }
  d3d8::kEnd(c);
  core::kSetShaderStateIfChanged(c, kSwfShaderAfter);
}
GUEST_ROUTINE(kSwfBitmapDrawAt, SwfBitmapOps::Draw, Thiscall);

void SwfBitmapOps::Destruct(X86Context& c, uint32_t self) {
  Bitmap(self).base.vtable = kSwfBitmapTable.address();
  ReleaseTexture(c, self);
  kSwfCharacterOpsDestruct(c, self, 0);
}
GUEST_ROUTINE(kSwfBitmapDestructAt, SwfBitmapOps::Destruct, Thiscall);

uint32_t SwfBitmapOps::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destruct(c, self);
  // Bit 0 of flags asks for the memory too; the returned address is then no longer usable.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kSwfBitmapDeletingDestructorAt, SwfBitmapOps::DeletingDestructor, Thiscall);

}  // namespace frontend
