// Screen-space draw routines: the image, clipped image, rectangle and rotated image records of
// the draw-command queue, each drawn as one immediate-mode quad with vertex program 2. Positions
// arrive in display pixels from the top-left corner and are moved to a centred origin.

#include <cmath>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "title/platform/entries.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr Entry<0x140447, Cdecl, float(int32_t n)> kScreenTextureCoverage;

constexpr uint32_t kQuadList = 8;
// The flag byte is the upper half of the record's 16-bit flags, so 0x40 here is 0x4000 there. The
// plain and clipped image routines draw nothing without it.
constexpr uint8_t kReadyBit = 0x40;
// Images with this bit are drawn between BlendOn and a reset of state 59; others leave the blend
// states untouched.
constexpr uint8_t kBlendBit = 0x80;

struct ScreenImage {
  int32_t width;
  int32_t height;
  uint8_t flags;
  uint32_t texture;
  uint32_t palette;
};

// Width and height are signed 16-bit values and are sign-extended: 0xFFFF reads as -1. The result
// is a copy, so later changes to the record do not affect a draw in progress.
ScreenImage ReadScreenImage(uint32_t record) {
  return {int16_t(memory::Load16(record)), int16_t(memory::Load16(record + 2)),
          memory::Load8(record + kTextureFlagByteOffset()), memory::Load32(record + 8), memory::Load32(record + 16)};
}

// Switches state 59 on and sets the three states that go with it. Each caller has to write 59 back
// to 0 after its quad; states 62, 63 and 74 keep these values.
void BlendOn(X86Context& c) {
  core::kSetRenderStateCached(c, 59, 1);
  core::kSetRenderStateCached(c, 62, 0x302);
  core::kSetRenderStateCached(c, 63, 0x303);
  core::kSetRenderStateCached(c, 74, 0x8006);
}

// Splits the packed colour from the lowest byte up, with the top byte as alpha on a scale of its
// own. 0x80FF4020 gives 32, 64, 255 and alpha 128 before scaling. It loads register 2, which
// applies to the vertices that follow, so it must come before them.
void ScreenColour(X86Context& c, uint32_t colour) {
  const double scale = kScreenColourScale();
  d3d8::kSetVertexData4f(c, 2, float(fpu::Round(c, double(colour & 0xFF) * scale)),
                  float(fpu::Round(c, double((colour >> 8) & 0xFF) * scale)),
                  float(fpu::Round(c, double((colour >> 16) & 0xFF) * scale)),
                  float(fpu::Round(c, double(colour >> 24) * kScreenAlphaScale())));
}

// Writing register 0 completes a vertex with the current colour and texture coordinates, so those
// have to be set first.
void ScreenVertex(X86Context& c, float x, float y) { d3d8::kSetVertexData4f(c, 0, x, y, kScreenVertexDepth(), 1.0f); }

void ScreenTexturedVertex(X86Context& c, float u, float v, float x, float y) {
  d3d8::kSetVertexData2f(c, 1, u, v);
  ScreenVertex(c, x, y);
}

// Writes one value to both filter states of stage 0. Drawing routines pass 1 before a quad that is
// not rotated, and 2 afterwards to put the usual setting back.
void PointFilter(X86Context& c, uint32_t value) {
  core::kSetTextureStageStateCached(c, 0, 4, value);
  core::kSetTextureStageStateCached(c, 0, 3, value);
}

}  // namespace

// Draws an image with its top-left corner at x, y. The position is multiplied by the display
// factors but the image size is not: with factor 2, a 200-pixel image still spans 200 units.
void DrawImageRecord(X86Context& c, uint32_t record, int32_t x, int32_t y, int32_t, int32_t, uint32_t colour,
                     int32_t) {
  const ScreenImage image = ReadScreenImage(record);
  // Returns before any state is written, so a skipped image needs no clean-up.
  if (!(image.flags & kReadyBit)) return;
  const DisplayInfoRecord& info = *TheDisplayInfo;
  // Moves the origin to the middle of the scaled display. With width 640 and factor 2, x = 100
  // becomes 200 - 640 = -440.
  const int32_t px = x * info.xFactor - runtime::DivideSigned(c, info.xFactor * info.width, 2);
  const int32_t py = y * info.yFactor - runtime::DivideSigned(c, info.yFactor * info.height, 2);
  // Textures can be larger than the image they hold, so the far edge is the covered share and not
  // 1: a width of 200 in a 256-wide texture gives 0.78125.
  const float u = kScreenTextureCoverage(c, image.width);
  const float v = kScreenTextureCoverage(c, image.height);
  const bool blend = image.flags & kBlendBit;
  if (blend) BlendOn(c);
  core::kSetRenderStateCached(c, 64, DrawDepthWrite);
  core::kSetVertexProgramCached(c, 2);
  // Refreshes the display record and loads the size constant into the vertex shader. px and py are
  // already worked out from the record as it stood before.
  kRenderDeviceInfo(c);
  core::kSetTextureCached(c, 0, image.texture, image.palette);
  PointFilter(c, 1);
  d3d8::kBegin(c, kQuadList);
  ScreenColour(c, colour);
  // The corners run from top-left to top-right, bottom-right and bottom-left; the four must follow
  // the outline or the quad would cross itself.
  ScreenTexturedVertex(c, 0.0f, 0.0f, float(px), float(py));
  ScreenTexturedVertex(c, u, 0.0f, float(px + image.width), float(py));
  ScreenTexturedVertex(c, u, v, float(px + image.width), float(py + image.height));
  ScreenTexturedVertex(c, 0.0f, v, float(px), float(py + image.height));
  d3d8::kEnd(c);
  PointFilter(c, 2);
  // Undoes only what was switched on. State 64 goes back to 1 whatever DrawDepthWrite held.
  if (blend) core::kSetRenderStateCached(c, 59, 0);
  core::kSetRenderStateCached(c, 64, 1);
}
GUEST_ROUTINE(kDrawImageRecordAt, DrawImageRecord, guest::Cdecl);

// Draws an image through a scissor rectangle, optionally mirrored. Position and clip edges are
// used without the display factors, unlike in DrawImageRecord.
void DrawClippedImageRecord(X86Context& c, uint32_t record, int32_t x, int32_t y, int32_t, int32_t, uint32_t colour,
                            int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t mirrorX,
                            uint32_t mirrorY, int32_t) {
  const ScreenImage image = ReadScreenImage(record);
  if (!(image.flags & kReadyBit)) return;
  const DisplayInfoRecord& info = *TheDisplayInfo;
  const int32_t hw = info.width >> 1;
  const int32_t hh = info.height >> 1;
  left = left > 0 ? left : 0;
  top = top > 0 ? top : 0;
  // The right and bottom limits are the last pixel of the display, with an odd size rounded down
  // to even first: widths 640 and 641 both give 639.
  right = right < 2 * hw - 1 ? right : 2 * hw - 1;
  bottom = bottom < (info.height & ~1) - 1 ? bottom : (info.height & ~1) - 1;
  // An empty rectangle ends the draw before any state changes. Equal edges count as empty, so left
  // 300 with right 300 draws nothing.
  if (left >= right || top >= bottom) return;
  const int32_t px = x - hw;
  const int32_t py = y - hh;
  const float u = kScreenTextureCoverage(c, image.width);
  const float v = kScreenTextureCoverage(c, image.height);
  // Mirroring swaps the texture coordinates and leaves the corner positions alone, so a mirrored
  // image covers the same pixels.
  const float uL = mirrorX ? u : 0.0f;
  const float uR = mirrorX ? 0.0f : u;
  const float vT = mirrorY ? v : 0.0f;
  const float vB = mirrorY ? 0.0f : v;
  const bool blend = image.flags & kBlendBit;
  if (blend) BlendOn(c);
  core::kSetRenderStateCached(c, 64, DrawDepthWrite);
  {
    guest::StackFrame frame(c);
    // The rectangle is passed by guest address as left, top, right, bottom. The frame's scope ends
    // right after the call that reads it.
    const uint32_t rect = frame.Alloc(16);
    memory::Store32(rect + 0, uint32_t(left));
    memory::Store32(rect + 4, uint32_t(top));
    memory::Store32(rect + 8, uint32_t(right));
    memory::Store32(rect + 12, uint32_t(bottom));
    d3d8::kSetScissors(c, 1, 0, rect);
  }
  core::kSetVertexProgramCached(c, 2);
  core::kSetTextureCached(c, 0, image.texture, image.palette);
  PointFilter(c, 1);
  d3d8::kBegin(c, kQuadList);
  ScreenColour(c, colour);
  ScreenTexturedVertex(c, uL, vT, float(px), float(py));
  ScreenTexturedVertex(c, uR, vT, float(px + image.width), float(py));
  ScreenTexturedVertex(c, uR, vB, float(px + image.width), float(py + image.height));
  ScreenTexturedVertex(c, uL, vB, float(px), float(py + image.height));
  d3d8::kEnd(c);
  PointFilter(c, 2);
  if (blend) core::kSetRenderStateCached(c, 59, 0);
  // Without this, later draws would stay cut to this image's rectangle.
  core::kResetScissor(c);
  core::kSetRenderStateCached(c, 64, 1);
}
GUEST_ROUTINE(kDrawClippedImageRecordAt, DrawClippedImageRecord, guest::Cdecl);

// Fills a rectangle given by two corners. Both corners are scaled and then shifted, so its size
// grows with the display factors, unlike an image's. Blending is on for every rectangle, whatever
// its colour.
void DrawRectRecord(X86Context& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t, uint32_t colour,
                    int32_t depth) {
  const DisplayInfoRecord& info = *TheDisplayInfo;
  x0 *= info.xFactor;
  x1 *= info.xFactor;
  y0 *= info.yFactor;
  y1 *= info.yFactor;
  const int32_t ox = runtime::DivideSigned(c, info.xFactor * info.width, 2);
  const int32_t oy = runtime::DivideSigned(c, info.yFactor * info.height, 2);
  x0 -= ox;
  x1 -= ox;
  y0 -= oy;
  y1 -= oy;
  // Selects the shader state for untextured drawing; the last line of the routine returns to state
  // 1, which the image routines expect and do not set themselves.
  core::kSetShaderStateIfChanged(c, 5);
  core::kSetVertexProgramCached(c, 2);
  kRenderDeviceInfo(c);
  BlendOn(c);
  // Only the low byte of depth counts, and it is sign-extended: 0xFF becomes -1 and -3 stays -3,
  // stored as 0xFFFFFFFD.
  core::kSetRenderStateCached(c, 64, uint32_t(int32_t(int8_t(depth))));
  core::kSetTextureCached(c, 0, 0, 0);
  d3d8::kBegin(c, kQuadList);
  ScreenColour(c, colour);
  ScreenVertex(c, float(x0), float(y0));
  ScreenVertex(c, float(x1), float(y0));
  ScreenVertex(c, float(x1), float(y1));
  ScreenVertex(c, float(x0), float(y1));
  d3d8::kEnd(c);
  core::kSetRenderStateCached(c, 59, 0);
  core::kSetRenderStateCached(c, 64, 1);
  core::kSetShaderStateIfChanged(c, 1);
}
GUEST_ROUTINE(kDrawRectRecordAt, DrawRectRecord, guest::Cdecl);

// Draws an image turned and scaled about its centre, which lies at x, y. The corners are taken
// relative to the centre, rotated, scaled and only then moved into place.
void DrawRotatedImageRecord(X86Context& c, uint32_t record, float x, float y, float angle, float scale,
                            uint32_t colour, uint32_t, int32_t depth) {
  const ScreenImage image = ReadScreenImage(record);
  const DisplayInfoRecord& info = *TheDisplayInfo;
  const double theta = fpu::Round(c, fpu::Round(c, double(angle) * kScreenAngleFactor1()) * kScreenAngleFactor2());
  // The shift drops the odd pixel: a width of 201 gives 100 on each side.
  const double w2 = double(image.width >> 1);
  const double h2 = double(image.height >> 1);
  // The C runtime works in double on the float argument and rounds its result to a float.
  const double cosA = float(std::cos(double(float(-theta))));
  const double sinA = float(std::sin(double(float(-theta))));
  // The second pair of values gives the vertical axis: the cosine of a quarter turn less theta is
  // the sine of theta, and its sine is the cosine of theta. At angle 0, oy is therefore just dy.
  const float turned = float(fpu::Round(c, double(kScreenQuarterTurn()) - theta));
  const double cosB = float(std::cos(double(turned)));
  const double sinB = float(std::sin(double(turned)));
  const double corners[4][2] = {{-w2, -h2}, {w2, -h2}, {w2, h2}, {-w2, h2}};
  // Centres first and then applies the factor: on a 640-wide display x = 320 gives 0 with any
  // factor.
  const double cx = fpu::Round(c, fpu::Round(c, double(x) - double(info.width >> 1)) * info.xFactor);
  const double cy = fpu::Round(c, fpu::Round(c, double(y) - double(info.height >> 1)) * info.yFactor);
  const float u = kScreenTextureCoverage(c, image.width);
  const float v = kScreenTextureCoverage(c, image.height);
  const bool blend = image.flags & kBlendBit;
  if (blend) BlendOn(c);
  core::kSetRenderStateCached(c, 64, uint32_t(int32_t(int8_t(depth))));
  core::kSetTextureCached(c, 0, image.texture, image.palette);
  core::kSetTextureStageStateCached(c, 0, 4, 2);
  core::kSetTextureStageStateCached(c, 0, 0, 3);
  core::kSetTextureStageStateCached(c, 0, 1, 3);
  core::kSetVertexProgramCached(c, 2);
  kRenderDeviceInfo(c);
  d3d8::kBegin(c, kQuadList);
  // This grey means an unchanged image and gets exact ones, which do not depend on the two colour
  // scales.
  if (colour == 0x80808080u) {
    d3d8::kSetVertexData4f(c, 2, 1.0f, 1.0f, 1.0f, 1.0f);
  } else {
    ScreenColour(c, colour);
  }
  const float uv[4][2] = {{0.0f, 0.0f}, {u, 0.0f}, {u, v}, {0.0f, v}};
  for (int i = 0; i < 4; ++i) {
    const double dx = corners[i][0];
    const double dy = corners[i][1];
    // Scaling comes after the turn and about the centre: at scale 2 and angle 0, a 200-wide image
    // reaches from -200 to 200. The rounding after each step is part of the result, so merging
    // steps could shift the last bits.
    const double ox = fpu::Round(c, double(scale) * fpu::Round(c, fpu::Round(c, dx * cosA) + fpu::Round(c, dy * sinA)));
    const double oy = fpu::Round(c, double(scale) * fpu::Round(c, fpu::Round(c, dx * cosB) + fpu::Round(c, dy * sinB)));
    ScreenTexturedVertex(c, uv[i][0], uv[i][1], float(fpu::Round(c, cx + ox)), float(fpu::Round(c, cy + oy)));
  }
  d3d8::kEnd(c);
  PointFilter(c, 2);
  if (blend) core::kSetRenderStateCached(c, 59, 0);
  core::kSetRenderStateCached(c, 64, 1);
}
GUEST_ROUTINE(kDrawRotatedImageRecordAt, DrawRotatedImageRecord, guest::Cdecl);

}  // namespace platform
