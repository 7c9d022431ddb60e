/*
 * Draws one display list in two passes over its linked entries: the first hands clip rectangles to
 * characters, the second works out a world matrix and colour per entry and calls the character's
 * draw routine. Clip layers are not drawn in the second pass. They drop the held stencil mask,
 * which Build remakes by walking the context stack and drawing the layers that cover an object.
 * The mask's context and depth are shared globals, so a mask can be reused at the same depth.
 * Lists, matrices and contexts are guest addresses, with zero meaning none.
 */
#include "title/frontend/display_draw.h"

#include <array>
#include <utility>

#include "host/gpu/d3d8.h"
#include "host/gpu/d3d8_entries.h"
#include "host/runtime/memory.h"
#include "title/frontend/draw_context.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_records.h"
#include "title/state/frame.h"
#include "title/frontend/draw_state.h"
#include "title/script/entries.h"
#include "title/libs/entries.h"
#include "host/runtime/fpu.h"

namespace frontend {
namespace {

using guest::Entry;
using guest::Stdcall;
using guest::Thiscall;
using DisplayDrawRegisters = guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>;

constexpr Entry<d3d::kWriteRegisterImageAt, DisplayDrawRegisters, void(uint32_t method, uint32_t value)>
    kDisplayDrawWriteRegister;
constexpr Entry<d3d::kSetRenderState144At, Stdcall, void(uint32_t value)> kDisplayDrawRenderState144;
constexpr Entry<d3d::kSetRenderState145At, Stdcall, void(uint32_t value)> kDisplayDrawRenderState145;
constexpr Entry<kSwfColorTransformCopyAt, Thiscall, void(uint32_t self, uint32_t source)> kDisplayDrawTransformCopy;
constexpr Entry<kSwfColorTransformConcatAt, Thiscall, void(uint32_t self, uint32_t other, uint32_t result)>
    kDisplayDrawTransformConcat;
constexpr Entry<kSwfDisplayListDrawClipEntryAt, Thiscall,
                uint8_t(uint32_t self, uint32_t entry, uint16_t depth, uint32_t matrix, uint32_t transform)>
    kDisplayDrawClipEntry;
constexpr Entry<kSwfClipMaskInvalidateAt, guest::Cdecl, uint32_t()> kDisplayDrawInvalidate;

SwfDisplayEntry& EntryAt(uint32_t at) { return memory::Ref<SwfDisplayEntry>(at); }
SwfCharacter& CharacterAt(uint32_t at) { return memory::Ref<SwfCharacter>(at); }

void WriteMaskRegister(X86Context& c, uint32_t method, uint32_t value) { SwfWriteMaskRegister(c, method, value); }

// Builds parent x own, so the entry's matrix applies first. A zero address counts as identity, and
// the reset is needed because callers reuse one scratch matrix for successive entries.
void WorldMatrix(X86Context& c, uint32_t world, uint32_t entry, uint32_t parent) {
  kSwfMatrixOpsSetIdentity(c, world);
  if (parent != 0) kSwfMatrixOpsCopy(c, world, parent);
  const uint32_t own = EntryAt(entry).matrix;
  if (own != 0) kSwfMatrixOpsMultiply(c, world, world, own);
}

// The ratio lives in the character, not the entry, so it must be stored right before the draw:
// another entry with the same character would overwrite it. The cast makes a ratio of -1 count as
// 4294967295.
void SetMorphRatio(X86Context& c, uint32_t character, uint32_t entry) {
  if (CharacterAt(character).kind != kSwfMorphShape) return;
  const double ratio = double(uint32_t(EntryAt(entry).ratio));
  memory::Store<float>(character + kSwfMorphRatioOffset, float(fpu::Round(c, ratio * kSwfRatioScale())));
}

void DrawCharacter(X86Context& c, uint32_t character, uint32_t entry, uint32_t matrix, uint32_t transform) {
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, SwfCharacterSlotAddress(character, kSwfSlotDraw), character, entry, matrix, transform);
}

// An owner's clip rectangle goes to the non-layer characters and the list's own layers are then
// ignored. Without one, each clip layer gives a rectangle to the entries after it.
void ClipRectanglePass(X86Context& c, uint32_t head, uint32_t owner, uint32_t parent) {
  if (owner != 0 && CharacterAt(owner).hasClipRect != 0) {
    const SwfCharacter& o = CharacterAt(owner);
    const float x0 = o.clipRect[0], x1 = o.clipRect[1], y0 = o.clipRect[2], y1 = o.clipRect[3];
    for (uint32_t e = head; e != 0; e = EntryAt(e).next) {
      const uint32_t ch = EntryAt(e).character;
      // clipRect is stored as x0, x1, y0, y1, while the call takes x0, y0, x1, y1.
      if (ch != 0 && CharacterAt(ch).isClipLayer == 0) kSetClipRect(c, ch, x0, y0, x1, y1);
    }
    return;
  }
  guest::StackFrame frame(c);
  const uint32_t world = frame.Alloc(sizeof(SwfMatrix));
  for (uint32_t e = head; e != 0; e = EntryAt(e).next) {
    const uint32_t ch = EntryAt(e).character;
    if (ch == 0 || CharacterAt(ch).isClipLayer == 0) continue;
    WorldMatrix(c, world, e, parent);
    float bounds[4];
    // Starts from the last stored rectangle: a clip layer that is not a shape computes none and
    // passes on the bounds and depth left by the last shape layer.
    for (uint32_t i = 0; i < 4; ++i) bounds[i] = memory::LoadF32(SwfClipBounds + 4 * i);
    if (CharacterAt(ch).kind == kSwfShape) {
      const SwfMatrix m = memory::Ref<SwfMatrix>(world);
      const float xMin = memory::Load<float>(ch + kSwfShapeBoundsOffset);
      const float xMax = memory::Load<float>(ch + kSwfShapeBoundsOffset + 4);
      const float yMin = memory::Load<float>(ch + kSwfShapeBoundsOffset + 8);
      const float yMax = memory::Load<float>(ch + kSwfShapeBoundsOffset + 12);
      // Rounds after each operation; merging the steps could change the last bits. With a = 2, c =
      // 0.25 and tx = 17, the corner (1, 2) gives x = 2 + 0.5 + 17 = 19.5.
      auto along = [&c](float p, float x, float q, float y, float t) {
        return float(fpu::Round(c, fpu::Round(c, fpu::Round(c, double(p) * x) + fpu::Round(c, double(q) * y)) + t));
      };
      bounds[0] = along(m.a, xMin, m.c, yMin, m.tx);
      bounds[1] = along(m.a, xMax, m.c, yMax, m.tx);
      bounds[2] = along(m.b, xMin, m.d, yMin, m.ty);
      bounds[3] = along(m.b, xMax, m.d, yMax, m.ty);
      if (state::FrontEndWideScreen != 0) {
        bounds[1] = float(fpu::Round(c, double(bounds[1]) + kSwfWideScreenOffset()));
      } else {
        const float shift = script::kScreenHeightScaled(c, kSwfVerticalOffset());
        bounds[2] = float(fpu::Round(c, double(bounds[2]) + shift));
        bounds[3] = float(fpu::Round(c, double(bounds[3]) + shift));
      }
      for (uint32_t i = 0; i < 4; ++i) memory::Store<float>(SwfClipBounds + 4 * i, bounds[i]);
      SwfClipBoundsDepth = EntryAt(e).clipDepth;
    }
    // The walk starts at the layer itself, which the isClipLayer test skips. The clip depth is
    // exclusive: with 10, depth 9 gets the rectangle and depth 10 does not.
    for (uint32_t k = e; k != 0; k = EntryAt(k).next) {
      const uint32_t covered = EntryAt(k).character;
      if (covered == 0 || CharacterAt(covered).isClipLayer != 0 || EntryAt(k).depth >= SwfClipBoundsDepth) continue;
      kSetClipRect(c, covered, bounds[0], bounds[2], bounds[1], bounds[3]);
    }
  }
}

}  // namespace

void SwfDisplayDraw::Draw(X86Context& c, uint32_t self, uint32_t matrix, uint32_t transform) {
  const uint32_t head = memory::Ref<SwfDisplayList>(self).head;
  const uint32_t owner = memory::Ref<SwfSpriteInstance>(self).owner;
  ClipRectanglePass(c, head, owner, matrix);
  guest::StackFrame frame(c);
  const uint32_t world = frame.Alloc(sizeof(SwfMatrix));
  const uint32_t colour = frame.Alloc(sizeof(SwfColorTransform));
  for (uint32_t e = head; e != 0; e = EntryAt(e).next) {
    const uint32_t ch = EntryAt(e).character;
    if (ch == 0) continue;
    if (CharacterAt(ch).isClipLayer != 0) {
      // A mask held for this context was built without this layer, and Build compares only context
      // and depth, so a later object at the same depth would otherwise reuse it.
      kDisplayDrawInvalidate(c);
      continue;
    }
    WorldMatrix(c, world, e, matrix);
    kSwfColorTransformOpsSetIdentity(c, colour);
    const uint32_t own = EntryAt(e).colorTransform;
    if (own != 0 && transform != 0) {
      if (CharacterAt(ch).kind == kSwfSprite) {
        // The alpha call may write into the transform it is given, so it gets a copy and the
        // entry's own transform stays intact for later draws.
        kDisplayDrawTransformCopy(c, colour, own);
        guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, SwfCharacterSlotAddress(ch, kSwfSlotApplyAlpha), ch,
                                                          colour);
        kDisplayDrawTransformConcat(c, colour, transform, colour);
      } else {
        kDisplayDrawTransformConcat(c, own, transform, colour);
      }
    } else if (own != 0 || transform != 0) {
      // With a single source there is nothing to combine, and a sprite's alpha call is not made
      // here. With neither source the identity stands.
      kDisplayDrawTransformCopy(c, colour, own != 0 ? own : transform);
    }
    SetMorphRatio(c, ch, e);
    DrawCharacter(c, ch, e, world, colour);
  }
}
GUEST_ROUTINE(kSwfDisplayListDrawAt, SwfDisplayDraw::Draw, guest::Thiscall);

// Returns 1 if the layer was drawn and 0 if not, which the mask builder adds up. The entry's own
// transform replaces the passed one without being combined.
uint8_t SwfDisplayDraw::DrawClipEntry(X86Context& c, uint32_t, uint32_t entry, uint16_t depth, uint32_t matrix,
                                      uint32_t transform) {
  const uint32_t ch = EntryAt(entry).character;
  if (ch == 0 || CharacterAt(ch).isClipLayer == 0 || depth >= EntryAt(entry).clipDepth) return 0;
  guest::StackFrame frame(c);
  const uint32_t world = frame.Alloc(sizeof(SwfMatrix));
  WorldMatrix(c, world, entry, matrix);
  const uint32_t own = EntryAt(entry).colorTransform;
  SetMorphRatio(c, ch, entry);
  DrawCharacter(c, ch, entry, world, own != 0 ? own : transform);
  return 1;
}
GUEST_ROUTINE(kSwfDisplayListDrawClipEntryAt, SwfDisplayDraw::DrawClipEntry, guest::Thiscall);

namespace {

// One walk over every context from the bottom up to the current one, offering each clip
// layer placed before that context's entry. `drawn` is told of every layer drawn.
template <typename Drawn>
int32_t WalkClipLayers(X86Context& c, Drawn drawn) {
  int32_t count = 0;
  for (uint32_t k = SwfDisplayRecords; k <= SwfCurrentContext; k += sizeof(SwfDrawContext)) {
    const SwfDrawContext& ctx = memory::Ref<SwfDrawContext>(k);
    const uint32_t stop = ctx.entry;
    const uint32_t list = ctx.displayList;
    if (list == 0) continue;
    // A context without an entry has its whole list walked, and depth 0 admits any layer with a
    // clip depth above 0.
    const uint16_t depth = stop != 0 ? EntryAt(stop).depth : 0;
    for (uint32_t e = memory::Ref<SwfDisplayList>(list).head; e != 0 && e != stop; e = EntryAt(e).next) {
      const uint8_t hit = kDisplayDrawClipEntry(c, list, e, depth, k + offsetof(SwfDrawContext, matrix),
                                                k + offsetof(SwfDrawContext, colorTransform));
      count += hit;
      if (hit != 0) drawn();
    }
  }
  return count;
}

}  // namespace

// Leaves 0 where the counted layers all overlap and 1 elsewhere, provided a layer touches a pixel
// once and a failed test keeps the value. The first walk counts layers and lowers the stencil from
// 1; the second raises it, but its first layer skips pixels that reached the full count. With two
// layers, a pixel under both goes 1, 0, 255, is skipped, then wraps to 0; a pixel under one goes
// 1, 0, 1.
void SwfClipMask::Build(X86Context& c, uint32_t entry) {
  const uint16_t depth = EntryAt(entry).depth;
  // A dropped mask has depth -1, which no 16-bit depth equals, so it cannot take this exit.
  if (SwfMaskContext == SwfCurrentContext && SwfMaskDepth == int32_t(depth)) return;
  // Must precede the walks, which stop at this entry and test layers against its depth.
  memory::Ref<SwfDrawContext>(SwfCurrentContext).entry = entry;
  SwfBuildingMask = 1;
  WriteMaskRegister(c, kMethodColorMask, 0);
  kDisplayDrawRenderState144(c, 1);
  WriteMaskRegister(c, kMethodAlphaTestEnable, 0);
  WriteMaskRegister(c, kMethodStencilWriteMask, 0xFF);
  d3d8::kClear(c, 0, 0, 2, 0, 1.0f, 1);
  WriteMaskRegister(c, kMethodStencilFunctionMask, 0xFF);
  WriteMaskRegister(c, kMethodStencilWriteMask, 0xFF);
  WriteMaskRegister(c, kMethodStencilFunction, kStencilAlways);
  WriteMaskRegister(c, kMethodStencilPass, kStencilDecrementWrap);
  const int32_t count = WalkClipLayers(c, [] {});
  SwfMaskCount = count;
  // Wraps to eight bits as the stencil does: one layer gives 0, two give 255, none gives the
  // cleared value 1.
  WriteMaskRegister(c, kMethodStencilReference, uint32_t(1 - count) & 0xFF);
  WriteMaskRegister(c, kMethodStencilFunction, kStencilNotEqual);
  WriteMaskRegister(c, kMethodStencilPass, kStencilIncrementWrap);
  kDisplayDrawRenderState145(c, 0x1E00);
  bool first = true;
  WalkClipLayers(c, [&] {
    // Later layers must raise the skipped pixels too. With three layers these hold 254 and need
    // two increments to reach 0.
    if (first) WriteMaskRegister(c, kMethodStencilFunction, kStencilAlways);
    first = false;
  });
  // The states below return to fixed values, not to those found on entry, and the stencil
  // registers keep their last writes.
  SwfBuildingMask = 0;
  kDisplayDrawRenderState144(c, 0);
  WriteMaskRegister(c, kMethodAlphaTestEnable, 1);
  WriteMaskRegister(c, kMethodColorMask, 0x01010101);
  // The bottom context is recorded at whatever level the build ran, so a build at a nested level
  // does not satisfy the early return there.
  SwfMaskContext = SwfDisplayRecords;
  SwfMaskDepth = depth;
}
GUEST_ROUTINE(kSwfClipMaskBuildAt, SwfClipMask::Build, guest::Cdecl);

uint32_t SwfClipMask::Invalidate() {
  const uint32_t mask = SwfMaskContext;
  if (mask == SwfCurrentContext) SwfMaskDepth = -1;
  return mask;
}
GUEST_ROUTINE(kSwfClipMaskInvalidateAt, SwfClipMask::Invalidate, guest::Cdecl);

void SwfWriteMaskRegister(X86Context& c, uint32_t method, uint32_t value) {
  kDisplayDrawWriteRegister(c, kRegisterMethodBase + method, value);
  const int32_t state = SwfRenderStateOfMethod(method);
  // The test above keeps -1 out of the index. Method 0x358 maps to state 67, so its copy sits 268
  // bytes into the table.
  if (state >= 0) memory::Store32(d3d::kRenderStateTable + 4 * uint32_t(state), value);
}

}  // namespace frontend
