// The glyph batch renderer: the text chains of the draw-command queue become one immediate-mode
// quad list per batch, opened by the text style, changed by colour and clip records, one run of
// glyphs per text record, and closed by the end record.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "title/main/entries.h"
#include "title/main/fonts.h"
#include "title/platform/entries.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Stdcall;

constexpr uint32_t kGlyphQuadList = 8;
// DrawGlyphRun shifts a whole run vertically by this glyph's top, offset and bottom, so all glyphs
// of a run share one line.
constexpr uint32_t kReferenceGlyph = 33;
// First and last glyph index of an inclusive range that is drawn in grey instead of the text
// colour.
constexpr uint16_t kFirstIconGlyph = 91;
constexpr uint16_t kLastIconGlyph = 104;

// Returns a copy of the 16-byte record. The index is not compared with the glyph count, so the
// caller must pass a valid one.
FontGlyph GlyphRecord(uint32_t font, uint32_t g) {
  return memory::Ref<FontGlyph>(memory::Load32(font + offsetof(Font, glyphs)) + 16 * g);
}

// The texture coordinates go first: writing register 0 emits the vertex with whatever the other
// registers hold at that moment.
void GlyphVertex(X86Context& c, float u, float v, float x, float y) {
  d3d8::kSetVertexData2f(c, 1, u, v);
  d3d8::kSetVertexData4f(c, 0, x, y, kGlyphVertexDepth(), 1.0f);
}

}  // namespace

// Sends the low byte as the first component and the top byte as alpha, so 0x80FF0000 has 0, 0, 255
// and 128 before scaling. The colour is also kept in TextColour, from which DrawGlyphRun restores
// it after an icon.
void SetTextColourImmediate(X86Context& c, uint32_t colour) {
  TextColour = colour;
  const double scale = kGlyphColourScale();
  d3d8::kSetVertexData4f(c, 2, float(fpu::Round(c, double(colour & 0xFF) * scale)),
                 float(fpu::Round(c, double((colour >> 8) & 0xFF) * scale)),
                 float(fpu::Round(c, double((colour >> 16) & 0xFF) * scale)),
                 float(fpu::Round(c, double(colour >> 24) * kGlyphAlphaScale())));
}
GUEST_ROUTINE(kSetTextColourImmediateAt, SetTextColourImmediate, guest::Cdecl);

// Sets up all state before kBegin opens the quad list; EndTextBatch must close it. The two unnamed
// arguments are ignored.
void BeginTextBatch(X86Context& c, uint32_t font, int32_t, int32_t, uint32_t colour, int32_t depthWrite) {
  CurrentFont = font;
  const uint32_t texture = memory::Load32(font + offsetof(Font, texture));
  const int32_t width = int16_t(memory::Load16(texture));
  const int32_t height = int16_t(memory::Load16(texture + 2));
  // Texture coordinates are fractions of the size rounded up to a power of two. A width of 200
  // counts as 256, so with a numerator of 1 one texel is 1/256.
  TextTexelScaleX = float(fpu::Round(c, double(kGlyphTexelNumerator()) / platform::kNextPowerOfTwo(c, width)));
  TextTexelScaleY = float(fpu::Round(c, double(kGlyphTexelNumerator()) / platform::kNextPowerOfTwo(c, height)));
  TextColour = colour;
  core::kSetVertexProgramCached(c, 2);
  const uint32_t palette = memory::Load32(texture + 16);
  // A texture without a palette is not bound, and stage 0 keeps what it had.
  if (palette != 0) core::kSetTextureCached(c, 0, memory::Load32(texture + 8), palette);
  core::kSetRenderStateCached(c, 59, 1);
  core::kSetRenderStateCached(c, 62, 0x302);
  core::kSetRenderStateCached(c, 63, 0x303);
  core::kSetRenderStateCached(c, 74, 0x8006);
  core::kSetRenderStateCached(c, 64, uint32_t(depthWrite));
  core::kSetTextureStageStateCached(c, 0, 4, 1);
  core::kSetTextureStageStateCached(c, 0, 3, 1);
  d3d8::kBegin(c, kGlyphQuadList);
  platform::kSetTextColourImmediate(c, colour);
  // Cleared for each batch, so that EndTextBatch resets the scissor only if SetTextClip ran since.
  TextClipFlag = 0;
}
GUEST_ROUTINE(kBeginTextBatchAt, BeginTextBatch, guest::Cdecl);

void SetTextClip(X86Context& c, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  {
    // The scissor call takes a guest address, so the rectangle is laid out in a guest stack frame
    // that lasts for the inner block.
    guest::StackFrame frame(c);
    const uint32_t rect = frame.Alloc(16);
    memory::Store32(rect + 0, uint32_t(left));
    memory::Store32(rect + 4, uint32_t(top));
    memory::Store32(rect + 8, uint32_t(right));
    memory::Store32(rect + 12, uint32_t(bottom));
    d3d8::kSetScissors(c, 1, 0, rect);
  }
  TextClipFlag = 1;
}
GUEST_ROUTINE(kSetTextClipAt, SetTextClip, guest::Cdecl);

void EndTextBatch(X86Context& c) {
  if (TextClipFlag) core::kResetScissor(c);
  d3d8::kEnd(c);
  // These states go to fixed values, not to those found when the batch began; states 62, 63 and 74
  // stay as BeginTextBatch set them.
  core::kSetRenderStateCached(c, 59, 0);
  core::kSetRenderStateCached(c, 64, 1);
  core::kSetTextureStageStateCached(c, 0, 4, 2);
  core::kSetTextureStageStateCached(c, 0, 3, 2);
}
GUEST_ROUTINE(kEndTextBatchAt, EndTextBatch, guest::Cdecl);

// Walks a pen along the 16-bit codes and emits one quad per visible glyph. The run ends at count
// or at a zero code, whichever comes first, and needs an open batch for its font and texel scales.
void DrawGlyphRun(X86Context& c, int32_t x, int32_t y, uint32_t text, int32_t count) {
  const uint32_t font = CurrentFont;
  const platform::DisplayInfoRecord info = memory::Ref<platform::DisplayInfoRecord>(platform::kGetDisplayInfo(c));
  const int32_t sx = info.xFactor, sy = info.yFactor;
  // Vertices are measured from the screen centre: with a width of 640 and a factor of 1, x = 100
  // becomes -220.
  const int32_t halfW = runtime::DivideSigned(c, info.width * sx, 2);
  const int32_t halfH = runtime::DivideSigned(c, info.height * sy, 2);
  const FontGlyph reference = GlyphRecord(font, kReferenceGlyph);
  y = y + reference.top - reference.offsetY - reference.bottom;
  // Tested after the shift above and before display scaling; -100 and 800 themselves still draw.
  if (y < -100 || y > 800 || count == 0 || memory::Load16(text) == 0) return;
  const double scaleX = TextTexelScaleX, scaleY = TextTexelScaleY;
  int32_t previous = -1;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t code = memory::Load16(text + 2 * uint32_t(i));
    if (code == 0) break;
    const uint16_t g = FontGlyphIndex(font, code);
    // A newline neither advances the pen nor moves it down, but it replaces the left neighbour
    // used for kerning.
    if (g == kNewlineGlyph) {
      previous = kNewlineGlyph;
      continue;
    }
    const FontGlyph glyph = GlyphRecord(font, g);
    // Glyph 0 emits no quad, yet its advance still moves the pen below.
    if (g != 0) {
      int16_t amount;
      // The shift halves towards minus infinity: -3 moves the pen by -2, and 3 moves it by 1.
      if (FontKerning(font, previous, g, amount)) x += amount >> 1;
      const float x0 = float(x * sx - halfW);
      const float y0 = float(fpu::Round(c, double(y * sy - halfH) + double(glyph.offsetY * sy)));
      const float x1 = float(fpu::Round(c, double(x0) + double((glyph.right - glyph.left) * sx)));
      const float y1 = float(fpu::Round(c, double(y0) + double((glyph.bottom - glyph.top) * sy)));
      const float uL = float(fpu::Round(c, glyph.left * scaleX));
      const float uR = float(fpu::Round(c, glyph.right * scaleX));
      const float vT = float(fpu::Round(c, glyph.top * scaleY));
      const float vB = float(fpu::Round(c, glyph.bottom * scaleY));
      const bool icon = g >= kFirstIconGlyph && g <= kLastIconGlyph;
      const uint32_t saved = TextColour;
      if (icon) {
        const int32_t alpha = IconAlpha;
        // An IconAlpha of -1 keeps the alpha of the text, so 0x80FF0000 becomes 0x80606060;
        // otherwise its low byte is used.
        const uint32_t a = alpha == -1 ? saved >> 24 : uint32_t(alpha) & 0xFF;
        platform::kSetTextColourImmediate(c, (a << 24) | 0x606060);
      }
      GlyphVertex(c, uL, vT, x0, y0);
      GlyphVertex(c, uR, vT, x1, y0);
      GlyphVertex(c, uR, vB, x1, y1);
      GlyphVertex(c, uL, vB, x0, y1);
      // Setting the grey also overwrote TextColour, so the saved value has to be put back for the
      // next glyph.
      if (icon) platform::kSetTextColourImmediate(c, saved);
    }
    x += glyph.advance;
    previous = g;
  }
}
GUEST_ROUTINE(kDrawGlyphRunAt, DrawGlyphRun, guest::Cdecl);

}  // namespace mainloop
