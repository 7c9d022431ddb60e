/*
 * Turns a placed object's matrix and colour transform into shader constants, and picks the vertex
 * program and stream to draw with. Values are assembled in fixed guest blocks, which are then
 * handed to the device by address. The blocks and the stream cache are shared state, so each call
 * replaces what the previous one set.
 */
#include "title/frontend/draw_state.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_records.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/state/frame.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;
using guest::Thiscall;

constexpr Entry<kSwfColorTransformApplyToGreyAt, Thiscall, uint32_t(uint32_t self)> kDrawStateApplyToGrey;

float Add(X86Context& c, float a, float b) { return float(fpu::Round(c, double(a) + b)); }

}  // namespace

void SetDrawMatrix(X86Context& c, uint32_t matrix) {
  const SwfMatrix m = memory::Ref<SwfMatrix>(matrix);
  float* block = &memory::Ref<float>(kSwfDrawMatrixConstants);
  const float tx = script::kScreenWidthScaled(c, m.tx);
  const float ty = script::kScreenHeightScaled(c, m.ty);
  // Each register holds one row of the transform, so c sits beside a, and b beside d. Words 3 and
  // 7 are not written here and go to the device as they stand.
  block[0] = m.a;
  block[1] = m.c;
  block[2] = tx;
  block[4] = m.b;
  block[5] = m.d;
  block[6] = ty;
  const bool wide = state::FrontEndWideScreen != 0;
  // The whole movie moves sideways on a wide display, else down.
  if (wide)
    block[2] = Add(c, block[2], script::kScreenWidthScaled(c, kSwfWideScreenOffset()));
  else
    block[6] = Add(c, block[6], script::kScreenHeightScaled(c, kSwfVerticalOffset()));
  d3d8::kSetVertexConstantsShadowed(c, kSwfDrawMatrixRegister, kSwfDrawMatrixConstants, 8);

  float* draw = &memory::Ref<float>(kSwfDrawMatrix);
  draw[0] = m.a;
  draw[1] = m.c;
  draw[2] = m.b;
  draw[3] = m.d;
  // Centred on the display: the centring factors times the display size, halved toward zero.
  const platform::DisplayInfoRecord& info = memory::Ref<platform::DisplayInfoRecord>(platform::kGetDisplayInfo(c));
  // The product is cut to an integer before halving: 0.5 * 641 = 320.5 becomes 320, then 160.
  const int32_t halfX = int32_t(info.xFactor * info.width) / 2;
  const int32_t halfY = int32_t(info.yFactor * info.height) / 2;
  // tx and ty are still without the screen offset, which went only into the constant block, so it
  // is added again below.
  draw[4] = float(fpu::Round(c, double(tx) - halfX));
  draw[5] = float(fpu::Round(c, double(ty) - halfY));
  if (wide)
    draw[4] = Add(c, draw[4], script::kScreenWidthScaled(c, kSwfWideScreenOffset()));
  else
    draw[5] = Add(c, draw[5], script::kScreenHeightScaled(c, kSwfVerticalOffset()));
}
GUEST_ROUTINE(kSetDrawMatrixAt, SetDrawMatrix, guest::Cdecl);

uint32_t SetColorTransformConstants(X86Context& c, uint32_t transform, uint32_t colour, uint8_t flag) {
  // Without a transform the colour and flag are ignored and the vertex program is left as it was.
  if (transform == 0) {
    d3d8::kSetPixelShaderConstant(c, 0, kSwfIdentityPixelConstants.kAddress, 2);
    return 0x80808080u;
  }
  SwfColorTransform& t = memory::Ref<SwfColorTransform>(transform);
  float* block = &memory::Ref<float>(kSwfColorConstants);
  const float mul[4] = {t.mulRed, t.mulGreen, t.mulBlue, t.mulAlpha};
  const float add[4] = {t.addRed, t.addGreen, t.addBlue, t.addAlpha};
  for (int i = 0; i < 4; ++i) {
    block[4 + i] = mul[i];
    // Moves signed adds into the range a pixel constant can hold: with a unit of 1 and a scale of
    // 0.5, -1 gives 0, 0 gives 0.5 and 1 gives 1.
    block[8 + i] = float(fpu::Round(c, fpu::Round(c, double(add[i]) + kSwfUnit()) * kSwfAddBiasScale()));
  }
  // Stored in the caller's transform before the calls below that receive it.
  t.scaleAdds = flag;
  // Skips the first four floats, which hold the vertex colour.
  d3d8::kSetPixelShaderConstant(c, 0, kSwfColorConstants + 16, 2);
  if (colour == 0) {
    core::kSetVertexProgramCached(c, kSwfPlainProgram);
    return kDrawStateApplyToGrey(c, transform);
  }
  const uint32_t argb = memory::Load32(colour);
  const uint32_t result = kSwfColorTransformOpsApply(c, transform, argb);
  // The colour passed in, not the transformed one: the program applies register 100.
  const uint8_t channels[4] = {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
  // Reorders ARGB to red, green, blue, alpha: 0x80FF0000 gives 255, 0, 0, 128, so with a scale of
  // 1/255 about 1, 0, 0, 0.5.
  for (int i = 0; i < 4; ++i) block[i] = float(fpu::Round(c, double(channels[i]) * kSwfColorByteScale()));
  core::kSetVertexProgramCached(c, kSwfColorProgram);
  d3d8::kSetVertexConstantsShadowed(c, kSwfColorRegister, kSwfColorConstants, 8);
  return result;
}
GUEST_ROUTINE(kSetColorTransformConstantsAt, SetColorTransformConstants, guest::Cdecl);

void SelectPlainVertexProgram(X86Context& c) {
  core::kSetVertexProgramCached(c, kSwfPlainProgram);
  d3d8::kSetVertexShaderConstant1(c, kSwfPlainConstantRegister, kSwfPlainProgramConstant.kAddress);
}
GUEST_ROUTINE(kSelectPlainVertexProgramAt, SelectPlainVertexProgram, guest::Cdecl);

void SetStreamSourceCached(X86Context& c, uint32_t buffer, uint32_t stride) {
  // Skips the device call only if both buffer and stride match. Code that sets stream 0 by another
  // route must update these two globals, or a needed change could be skipped.
  if (buffer == SwfStreamBuffer && stride == SwfStreamStride) return;
  SwfStreamBuffer = buffer;
  SwfStreamStride = stride;
  d3d8::kSetStreamSource(c, 0, buffer, stride);
}
GUEST_ROUTINE(kSetStreamSourceCachedAt, SetStreamSourceCached, guest::Cdecl);

}  // namespace frontend
