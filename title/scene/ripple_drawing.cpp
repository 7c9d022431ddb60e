/*
 * Draws a rippling surface as a square grid of heights. DrawRippleSurface reuses the ripple record
 * linked to the surface, or acquires and links one, then sets colour, transforms, textures and
 * shader state, writes the vertices from the record's heights and draws them through an index
 * buffer shared by the surfaces. Splash runs last and at random, after the heights have been
 * copied out, so its disturbance can show in a later draw at the earliest.
 */
#include "title/scene/ripple_drawing.h"

#include <cmath>
#include <utility>

#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/core/object_system.h"
#include "title/math/constants.h"
#include "title/math/random.h"
#include "title/math/vector.h"
#include "title/scene/floor_patches.h"
#include "title/scene/level_geometry.h"
#include "title/scene/ripples.h"
#include "title/scene/view_transforms.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/scene/entries.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;
using math::Vec3f;

constexpr Entry<0x77221, guest::Regs<guest::Reg::Eax>, uint32_t(uint32_t record)> kDrawTouchRipple;
constexpr Entry<0x77280, Cdecl, uint32_t(uint32_t level, uint32_t owner)> kDrawAcquireRipple;
constexpr Entry<0x772E5, guest::Regs<guest::Reg::Eax, guest::Reg::Ecx>, void(uint32_t links, uint32_t level)>
    kDrawBlendRipple;
constexpr Entry<0x4617F, Cdecl, uint32_t()> kDrawRippleOverlay;

constexpr guest::ImageConstant<float, 0x1B4990> kRippleDrawHalf;
constexpr guest::ImageConstant<float, 0x1B4E84> kRippleColourFactor;
constexpr guest::ImageConstant<float, 0x1B58B4> kRippleDrawCellFactor;
constexpr guest::ImageConstant<float, 0x1B8454> kRippleHeightFactor;
constexpr guest::ImageConstant<float, 0x1BBDA0> kRippleSlopeFactor;
constexpr guest::ImageConstant<float, 0x1BBD9C> kSplashStrength;
constexpr guest::ImageConstant<float, 0x1B49E0> kSplashRadius;
constexpr guest::ImageConstant<float, 0x1B49C8> kSplashSpread;
constexpr guest::ImageConstant<float, 0x1B3E48> kSplashLift;

constexpr guest::Global<uint32_t, 0x18C8F4> kRippleIndexData;
constexpr uint32_t kSplashLevelFlag = 0x10;
constexpr uint32_t kRippleVertexProgram = 7;
constexpr uint32_t kRippleShaderMode = 6;
constexpr uint32_t kRippleLockFlags = 48;

// Three axes of three floats, then the translation in m[9..11].
struct Axes {
  float m[12];
};

int32_t Height(uint32_t record, int32_t row, int32_t column) { return Ripple(record).heights[row][column]; }

void Splash(X86Context& c, const MeshRecord& r, uint32_t level) {
  math::RandomState = math::RandomState * math::kRandomMultiplier + math::kRandomIncrement;
  // The generator advances on each call, splash or not. Its upper bits are tested because the low
  // bits of such a generator repeat after short cycles.
  if ((math::RandomState >> 16) % kSplashOdds != 0) return;
  // One draw for both coordinates: the splash falls on the diagonal of the bounds.
  const float t = camera::kRandomFloat(c);
  // With t = 0.25 and bounds of 0 to 8 by 0 to 4, the splash falls at (2, 1).
  const float x = r.minX + t * (r.maxX - r.minX), y = r.minY + t * (r.maxY - r.minY);
  kDisturbRipplesAt(c, level, x, y, r.minZ, kSplashStrength(), kSplashRadius());
  const float h = float(core::kFloorHeightAtSimple(c, level, x, y, r.minZ, kSplashRadius()));
  guest::StackFrame frame(c);
  const uint32_t position = frame.Alloc(12), still = frame.Alloc(12);
  memory::Ref<Vec3f>(position) = {x, y, h};
  script::kEmit(c, kRippleSplashTemplate1, position, still, 0.0f);
  const float t2 = camera::kRandomFloat(c);
  // The second effect starts above the first, by the fixed lift plus a random part of the spread.
  memory::Ref<Vec3f>(position) = {x, y, h + t2 * kSplashSpread() + kSplashLift()};
  script::kEmit(c, kRippleSplashTemplate2, position, still, 0.0f);
}

}  // namespace

void DrawRippleSurface(X86Context& c, uint32_t mesh, uint32_t level) {
  const MeshRecord& r = Mesh(mesh);
  SurfaceLinks& links = Links(r.content);
  if (links.ripple != 0) {
    kDrawTouchRipple(c, links.ripple);
  } else {
    // A pool of fewer than two records cannot hand one out; the surface is not drawn.
    if (RippleCount < 2 || RipplePool == 0) {
      // Being static, this limits the message to one for the whole run, not one for each surface.
      static bool reported = false;
      if (!reported) log::Print(log::kError, "game: the ripple pool holds %d records; ripple surfaces are not drawn",
                                int(RippleCount.Get()));
      reported = true;
      return;
    }
    // The link is stored before the blend call, which is given the links record and not the
    // ripple.
    links.ripple = kDrawAcquireRipple(c, level, mesh);
    kDrawBlendRipple(c, r.content, level);
  }
  const uint32_t record = links.ripple;
  const bool variant = r.flags & kMeshRippleVariant;
  const uint32_t colour = variant ? RippleColourVariant : RippleColour;
  const int32_t alpha = variant ? RippleAlphaVariant : RippleAlpha;
  const float scale = variant ? RippleWaveScaleVariant : RippleWaveScale;
  const float k = kRippleColourFactor();
  // The lowest colour byte is the first component: 0xC08040 gives 64, 128 and 192, each times the
  // factor. Alpha has its own setting, and the top byte of the colour is ignored.
  d3d8::kSetVertexData4f(c, 2, float(colour & 0xFF) * k, float((colour >> 8) & 0xFF) * k,
                          float((colour >> 16) & 0xFF) * k, float(alpha) * k);
  // The grid's rows run along world x and its columns along world y.
  const float half = kRippleDrawHalf();
  // Adding half before the floor rounds to the nearest whole number when half is 0.5, so an extent
  // of 7.6 counts as 8. The y extent is not used: this cell size serves both directions, which
  // keeps the grid square.
  const float cell = float(fpu::Round(c, std::floor(double(r.maxX - r.minX + half)) * double(kRippleDrawCellFactor())));
  const float tx = float(std::floor(double(half + r.minX))), ty = float(std::floor(double(half + r.minY)));
  const float tz = float(r.z) * kFloorSampleScale();
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48, 16), t = frame.Alloc(64, 16), n = frame.Alloc(48, 16);
  const uint32_t camera = frame.Alloc(16, 16), units = frame.Alloc(16, 16);
  // Exchanges x and y: a vertex (col * cell, j * cell, z) lands at (tx + j * cell, ty + col *
  // cell, tz + scale * z). The wave scale acts here and not on the stored vertices.
  memory::Ref<Axes>(m) = Axes{{0, 1, 0, 1, 0, 0, 0, 0, scale, tx, ty, tz}};
  math::kMultiply43By44(c, t, m, kViewProjMatrixCopy);
  core::kSetVertexConstants(c, 1, t, 4);
  core::kSetVertexProgramCached(c, kRippleVertexProgram);
  core::kSetShaderStateIfChanged(c, kRippleShaderMode);
  const uint32_t p = RippleTextureHolder;
  core::kSetTextureCached(c, 0, memory::Load32(p + 8), memory::Load32(p + 16));
  core::kSetTextureStageStateCached(c, 0, 0, 1);
  core::kSetTextureStageStateCached(c, 0, 1, 1);
  if (const uint32_t q = platform::kGetPlatformFontA(c)) {
    core::kSetTextureCached(c, 1, memory::Load32(q + 8), memory::Load32(q + 16));
    core::kSetTextureStageStateCached(c, 1, 0, 1);
    core::kSetTextureStageStateCached(c, 1, 1, 1);
  }
  // The camera in the surface's frame (the height scale is not undone).
  memory::Ref<Axes>(n) = Axes{{0, 1, 0, 1, 0, 0, 0, 0, 1, -ty, -tx, -tz}};
  math::kTransformPoint(c, camera, n, kViewPosition);
  // Completes the four-float constant; the matrix has no fourth column to produce this value.
  memory::StoreF32(camera + 12, math::kOne());
  platform::kSetVertexConstantsBySlot(c, 1, camera, 1);
  const float unit = kFloorSampleScale();
  const float four[4] = {unit, unit, unit, unit};
  memory::CopyToGuest(units, four, sizeof four);
  platform::kSetVertexConstantsBySlot(c, 2, units, 1);
  const uint32_t data = d3d8::kLockVertexBuffer(c, Ripple(record).vertexBuffer, kRippleLockFlags);
  // Without an address the vertices are left as they were, and the draw below still runs on the
  // buffer's earlier contents.
  if (data != 0) {
    const float height = kRippleHeightFactor(), slope = kRippleSlopeFactor();
    uint32_t at = data;
    for (int32_t j = 0; j < kRippleDrawnSide; ++j) {
      for (int32_t col = 0; col < kRippleDrawnSide; ++col, at += kRippleVertexBytes20) {
        // Indexes are shifted by one so that the first drawn row and column still have a previous
        // neighbour. The heights therefore need at least kRippleDrawnSide + 1 entries each way.
        const int32_t h = Height(record, j + 1, col + 1);
        // Position, then two slope values taken against the previous column and the previous row.
        // Level water gives half for both; heights of 30 here and 10 in the previous column give
        // half - 20 * slope. The five floats must match the 20-byte stride used for the stream.
        const float v[5] = {float(col) * cell, float(j) * cell, float(h) * height,
                            half - float(h - Height(record, j + 1, col)) * slope,
                            half - float(h - Height(record, j, col + 1)) * slope};
        memory::CopyToGuest(at, v, sizeof v);
      }
    }
  }
  // State 59 is put back to 0 after the draw; the other four keep these values when the function
  // returns.
  for (auto [state, value] :
       {std::pair<uint32_t, uint32_t>{59, 1}, {62, 0x302}, {63, 0x303}, {74, 0x8006}, {64, 0}})
    core::kSetRenderStateCached(c, state, value);
  platform::kGetRenderDevice(c);
  d3d8::kSetStreamSource(c, 0, Ripple(record).vertexBuffer, kRippleVertexBytes20);
  platform::kGetRenderDevice(c);
  d3d8::kSetIndices(c, RippleIndexBuffer, 0);
  platform::kGetRenderDevice(c);
  d3d8::kDrawIndexedVertices(c, 6, kRippleIndexCount, kRippleIndexData);
  core::kSetRenderStateCached(c, 59, 0);
  core::kSetShaderStateIfChanged(c, 1);
  // Clears all four stages, though this function binds textures to the first two alone.
  for (uint32_t s = 0; s < 4; ++s) core::kSetTextureCached(c, s, 0, 0);
  // The overlay call runs only when the flag is set, and a nonzero result from it suppresses the
  // splash.
  if ((core::NavOptions & kSplashLevelFlag) && kDrawRippleOverlay(c) == 0) Splash(c, r, level);
}
GUEST_ROUTINE(0x79E63, DrawRippleSurface, guest::Conv<0, guest::Reg::Eax>);

}  // namespace scene
