// Sprite and line lists: queueing a sprite or a line for one frame, drawing the sprites in
// runs of equal texture and flags as perspective-scaled quads, and the lines as one line list.

#include "title/effects/sprite_lists.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "title/effects/drawing_entries.h"
#include "title/effects/texture_record.h"
#include "title/effects/view_matrices.h"
#include "title/math/constants.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"

namespace effects {
namespace {

using guest::Cdecl;

constexpr guest::ImageConstant<float, 0x1B4E84> kSpriteColourFactor;
constexpr guest::ImageConstant<float, 0x1B4E88> kSpriteAlphaFactor;
constexpr guest::ImageConstant<float, 0x1B49D0> kSpriteProjectedSize;
constexpr guest::ImageConstant<float, 0x1B47F8> kSpriteNearLimit;

constexpr int32_t kSpriteAlphaLimit = 128;
constexpr uint32_t kSpriteProgram = 2;
constexpr uint32_t kLineProgram = 5;
constexpr int32_t kSpriteShading = 1;
constexpr int32_t kLineShading = 5;

// Neither accessor checks its index; the callers keep it below the list's capacity.
SpriteRecord& Sprite(int32_t i) { return memory::Ref<SpriteRecord>(kSprites + uint32_t(i) * sizeof(SpriteRecord)); }
LineRecord& Line(int32_t i) { return memory::Ref<LineRecord>(kLines + uint32_t(i) * sizeof(LineRecord)); }

// The immediate-mode writers are reached with the render device asked for first.
void SpriteVertex4(X86Context& c, uint32_t reg, float x, float y, float z, float w) {
  platform::kGetRenderDevice(c);
  d3d8::kSetVertexData4f(c, reg, x, y, z, w);
}
void SpriteVertex2(X86Context& c, uint32_t reg, float x, float y) {
  platform::kGetRenderDevice(c);
  d3d8::kSetVertexData2f(c, reg, x, y);
}
void SpriteBegin(X86Context& c, uint32_t primitive) {
  platform::kGetRenderDevice(c);
  d3d8::kBegin(c, primitive);
}
void SpriteEnd(X86Context& c) {
  platform::kGetRenderDevice(c);
  d3d8::kEnd(c);
}

// Used for sprites and lines alike. Alpha has a factor of its own, and each product is rounded
// through fpu::Round before it is narrowed to float.
void VertexColour(X86Context& c, const uint8_t colour[4]) {
  const double k = kSpriteColourFactor();
  SpriteVertex4(c, 2, float(fpu::Round(c, colour[0] * k)), float(fpu::Round(c, colour[1] * k)),
                float(fpu::Round(c, colour[2] * k)), float(fpu::Round(c, colour[3] * double(kSpriteAlphaFactor()))));
}

// One sprite of a run: biased towards the camera, projected, and drawn as a turned quad.
void DrawSprite(X86Context& c, SpriteRecord& s, const math::Vec3f& view, float u, float v) {
  guest::StackFrame frame(c);
  // The transform takes guest addresses, so both vectors live in a guest stack frame.
  const uint32_t in = frame.Alloc(sizeof(math::Vec3f));
  const uint32_t out = frame.Alloc(sizeof(math::Vec3f));
  const double bias = s.depthBias;
  // Steps back along the view direction by the bias. With a bias of 2 and a view of (0, 0, 1), z =
  // 10 becomes 8.
  memory::Ref<math::Vec3f>(in) = {float(fpu::Round(c, s.position.x - fpu::Round(c, view.x * bias))),
                                  float(fpu::Round(c, s.position.y - fpu::Round(c, view.y * bias))),
                                  float(fpu::Round(c, s.position.z - fpu::Round(c, view.z * bias)))};
  const double w = math::kTransformPoint44(c, out, kViewProjMatrix, in);
  const math::Vec3f p = memory::Ref<math::Vec3f>(out);
  // Adding the bias back gives the depth before the shift. Screen position and size are divided by
  // this, so the bias does not enlarge the sprite; only sz uses the shifted depth. With w = 8 and
  // a bias of 2, x, y and size are divided by 10 and z by 8.
  const double d = fpu::Round(c, bias + w);
  // Written as a negated comparison so that a NaN depth is rejected too.
  if (!(d > kSpriteNearLimit())) return;
  const double i = fpu::Round(c, double(math::kOne()) / d);
  const float sx = float(fpu::Round(c, p.x * i));
  const float sy = float(fpu::Round(c, p.y * i));
  const float sz = float(fpu::Round(c, p.z / fpu::Round(c, d - bias)));
  core::kSetRenderStateCached(c, kStateSourceBlend, kBlendSourceAlpha);
  core::kSetRenderStateCached(c, kStateDestinationBlend, (s.flags & kSpriteAdditive) ? kBlendOne : kBlendInverseSourceAlpha);
  core::kSetRenderStateCached(c, kStateBlendOperation, kBlendAdd);
  SpriteBegin(c, kPrimitiveQuads);
  VertexColour(c, s.colour);
  // The size shrinks with distance: twice the depth gives half the value.
  const double q = fpu::Round(c, fpu::Round(c, double(kSpriteProjectedSize()) * s.size) * i);
  const float cq = float(fpu::Round(c, q * math::kCosAngle16(c, s.rotation)));
  const float sq = float(fpu::Round(c, q * math::kSinAngle16(c, s.rotation)));
  // The offsets are one vector turned by quarter turns, each reaching from the centre to a corner.
  // At rotation 0, sq is 0 and the corners lie left, vertically above and below, and right of the
  // centre, so the quad stands on a corner.
  const float corners[4][4] = {{sx - cq, sy - sq, 0.0f, 0.0f},
                               {sx + sq, sy - cq, u, 0.0f},
                               {sx + cq, sy + sq, u, v},
                               {sx - sq, sy + cq, 0.0f, v}};
  for (const auto& corner : corners) {
    // The texture coordinate goes before the position, because the write to register 0 completes
    // the vertex. The colour was set once before the loop and holds for all four corners.
    SpriteVertex2(c, 1, corner[2], corner[3]);
    // The perspective division has already been done, hence a w of 1.
    SpriteVertex4(c, 0, corner[0], corner[1], sz, 1.0f);
  }
  SpriteEnd(c);
}

}  // namespace

void QueueSprite(X86Context& c, float x, float y, float z, float depthBias, float size, int32_t red, int32_t green,
                 int32_t blue, int32_t alpha, uint32_t texture, int32_t rotation, int32_t flags) {
  const int32_t n = SpriteCount;
  // A full list drops the sprite silently: index 255 is the last one stored.
  if (n >= kSpriteCapacity) return;
  SpriteRecord& s = Sprite(n);
  s.position = {x, y, z};
  s.depthBias = depthBias;
  s.size = float(fpu::Round(c, double(size) * platform::kGetPixelScale(c)));
  // Colours keep only their low 8 bits, so 256 becomes 0, while alpha is limited: 300 becomes 128
  // and -5 becomes 0.
  s.colour[0] = uint8_t(red);
  s.colour[1] = uint8_t(green);
  s.colour[2] = uint8_t(blue);
  s.colour[3] = uint8_t(std::clamp(alpha, 0, kSpriteAlphaLimit));
  s.texture = texture;
  s.rotation = int16_t(rotation);
  s.flags = int16_t(flags);
  SpriteCount = n + 1;
}
GUEST_ROUTINE(0x606D9, QueueSprite, Cdecl);

void QueueLine(float ax, float ay, float az, float bx, float by, float bz, uint32_t redA, uint32_t greenA,
               uint32_t blueA, uint32_t alphaA, uint32_t redB, uint32_t greenB, uint32_t blueB, uint32_t alphaB,
               uint32_t value) {
  const int32_t n = LineCount;
  if (n >= kLineCapacity) return;
  LineRecord& l = Line(n);
  l.a = {ax, ay, az};
  l.b = {bx, by, bz};
  l.colourA[0] = uint8_t(redA), l.colourA[1] = uint8_t(greenA), l.colourA[2] = uint8_t(blueA);
  // Unlike a sprite's, a line's alpha is not limited to 128; it keeps its low byte like the
  // colours.
  l.colourA[3] = uint8_t(alphaA);
  l.colourB[0] = uint8_t(redB), l.colourB[1] = uint8_t(greenB), l.colourB[2] = uint8_t(blueB);
  l.colourB[3] = uint8_t(alphaB);
  l.value = value;
  LineCount = n + 1;
}
GUEST_ROUTINE(0x5E834, QueueLine, Cdecl);

// Runs of equal texture record and flags word are drawn together, each sprite once: its
// texture word is cleared as it is drawn (or skipped behind the near limit).
void DrawSpriteList(X86Context& c) {
  const int32_t count = std::min<int32_t>(SpriteCount, kSpriteCapacity);
  // An empty list returns before any render state is touched.
  if (count <= 0) return;
  core::kSetRenderStateCached(c, kStateAlphaBlend, 1);
  core::kSetRenderStateCached(c, kStateZWrite, 0);
  core::kSetRenderStateCached(c, kStateSpriteOption, 0);
  core::kSetVertexProgramCached(c, kSpriteProgram);
  core::kSetShaderStateIfChanged(c, kSpriteShading);
  const math::Vec3f view = ViewDirection();
  // Each pass takes the first undrawn sprite and draws all that match it. Textures A, B, A with
  // equal flags need two passes: sprites 0 and 2, then sprite 1. Queue order therefore holds only
  // within a run. A sprite queued with texture 0 counts as drawn already.
  for (;;) {
    int32_t first = 0;
    while (first < count && Sprite(first).texture == 0) ++first;
    if (first == count) break;
    // Copied out, since the loop below clears the record's own texture word and still has to
    // compare against it.
    const uint32_t texture = Sprite(first).texture;
    const int16_t flags = Sprite(first).flags;
    const TextureRecord& r = memory::Ref<TextureRecord>(texture);
    core::kSetTextureCached(c, 0, r.data, r.palette);
    const float u = TexelScale(c, memory::Ref<TextureRecord>(texture).width);
    const float v = TexelScale(c, memory::Ref<TextureRecord>(texture).height);
    for (int32_t i = first; i < count; ++i) {
      SpriteRecord& s = Sprite(i);
      if (s.texture != texture || s.flags != flags) continue;
      // Cleared before drawing, whatever DrawSprite then does. A sprite skipped at the near limit
      // would otherwise be found again on every pass, and the outer loop would not end.
      s.texture = 0;
      DrawSprite(c, s, view, u, v);
    }
  }
  core::kSetShaderStateIfChanged(c, kSpriteShading);
  // Blending goes off and depth writes back on, undoing what was set before the loop.
  core::kSetRenderStateCached(c, kStateAlphaBlend, 0);
  core::kSetRenderStateCached(c, kStateZWrite, 1);
  SpriteCount = 0;
}
GUEST_ROUTINE(0x60C67, DrawSpriteList, Cdecl);

void DrawLineList(X86Context& c) {
  const int32_t count = std::min<int32_t>(LineCount, kLineCapacity);
  if (count <= 0) return;
  core::kSetRenderStateCached(c, kStateAlphaBlend, 1);
  core::kSetRenderStateCached(c, kStateZWrite, 0);
  core::kSetVertexProgramCached(c, kLineProgram);
  core::kSetRenderStateCached(c, kStateSourceBlend, kBlendSourceAlpha);
  // Lines are added to the picture weighted by their alpha; they have no flag to choose otherwise.
  core::kSetRenderStateCached(c, kStateDestinationBlend, kBlendOne);
  core::kSetRenderStateCached(c, kStateBlendOperation, kBlendAdd);
  core::kSetTextureCached(c, 0, 0, 0);
  core::kSetShaderStateIfChanged(c, kLineShading);
  // Line ends are sent as queued, without the projection DrawSprite does itself, so the program
  // gets the matrix in four constants.
  core::kSetVertexConstants(c, 1, kViewProjMatrixCopy, 4);
  // All lines share one state, so a single begin and end pair encloses them, where each sprite
  // opens its own.
  SpriteBegin(c, kPrimitiveLines);
  for (int32_t i = 0; i < count; ++i) {
    const LineRecord& l = Line(i);
    VertexColour(c, l.colourA);
    SpriteVertex4(c, 0, l.a.x, l.a.y, l.a.z, 0.0f);
    VertexColour(c, l.colourB);
    SpriteVertex4(c, 0, l.b.x, l.b.y, l.b.z, 0.0f);
  }
  SpriteEnd(c);
  core::kSetRenderStateCached(c, kStateAlphaBlend, 0);
  core::kSetRenderStateCached(c, kStateDestinationBlend, kBlendOne);
  core::kSetRenderStateCached(c, kStateZWrite, 1);
  // Leaves the same shading selected as DrawSpriteList does when it ends.
  core::kSetShaderStateIfChanged(c, kSpriteShading);
  LineCount = 0;
}
GUEST_ROUTINE(0x5F2D1, DrawLineList, Cdecl);

// The share of a power-of-two extent that the image fills: 640 texels in 1024 give 0.625.
// DrawSpriteList uses it for the far texture coordinates, so a quad stops at the image's edge.
float TexelScale(X86Context& c, int32_t n) { return float(n) / float(platform::kNextPowerOfTwo(c, n)); }
GUEST_ROUTINE(0x5E460, TexelScale, guest::Conv<guest::kResultXmm0>);

}  // namespace effects
