/*
 * Builds the map mesh in two device buffers and draws it, plus a direction arrow, through the
 * emulated graphics calls. The index and vertex builders both take their size from the automap's
 * rows and columns, so they have to run for the same grid before DrawMap uses their buffers and
 * the shared MapIndexCount. Corner alpha is edited between LockMapVertices and UnlockMapVertices,
 * through the address kept in MapLockedVertices. Both drawing routines save a set of render states
 * first and put them back afterwards.
 */
#include "title/platform/map_mesh.h"

#include <array>
#include <utility>

#include "host/gpu/d3d8.h"
#include "host/gpu/d3d8_entries.h"
#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/automap.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr Entry<d3d::kSetRenderState152At, Stdcall, void(uint32_t value)> kMapSetRenderState152;

// A resource header's data word.
uint32_t MapResourceData(uint32_t resource) { return memory::Load32(resource + 4); }
uint32_t MapRenderStateWord(uint32_t state) { return memory::Load32(d3d::kRenderStateTable + 4 * state); }
uint32_t MapVertexAt(uint32_t base, uint32_t i) { return base + kMapVertexStride * i; }
// Applied after each arithmetic step below, so intermediates are rounded under the context's FPU
// settings. Merging or reordering steps can change the low bits of a result.
double MapRound(const X86Context& c, double v) { return fpu::Round(c, v); }

// SavedMapStates::value runs parallel to this list, so entry i there belongs to state i here.
constexpr std::array<uint32_t, 6> kMapSavedStates = {61, 60, 59, 64, 143, 144};

struct SavedMapStates {
  std::array<uint32_t, 6> value;
};

SavedMapStates SaveMapStates() {
  SavedMapStates s;
  for (size_t i = 0; i < kMapSavedStates.size(); ++i) s.value[i] = MapRenderStateWord(kMapSavedStates[i]);
  return s;
}

// States 147, 62 and 63 are set here but are not in kMapSavedStates, so RestoreMapStates leaves
// them as set.
void SetMapDrawStates(X86Context& c, uint32_t state61) {
  const std::pair<uint32_t, uint32_t> states[] = {{147, 0}, {143, 0}, {64, 0},     {144, 0},    {60, 0},
                                                  {61, state61}, {59, 1}, {62, 0x302}, {63, 0x303}};
  for (auto [state, value] : states) core::kSetRenderStateCached(c, state, value);
}

// The caller chooses the write order; each state is looked up in kMapSavedStates to find its
// value, and one that is not listed is skipped.
void RestoreMapStates(X86Context& c, const SavedMapStates& s, std::array<uint32_t, 6> order) {
  for (uint32_t state : order)
    for (size_t i = 0; i < kMapSavedStates.size(); ++i)
      if (kMapSavedStates[i] == state) core::kSetRenderStateCached(c, state, s.value[i]);
}

}  // namespace

// With 3 columns a vertex line holds 6 vertices. Row 0 emits 0, 6, 1, 7 up to 5, 11, and row 1
// runs backwards from 17, 23, 16, 22. Turning round at the edge keeps the strip unbroken: the
// joining triangles have all their corners on one vertical edge, so they cover no area.
void BuildMapIndexBuffer(X86Context& c) {
  if (const uint32_t old = memory::Load32(core::kMapMeshIndexBuffer)) d3d8::kReleaseResource(c, old);
  const int32_t rows = core::AutomapRows, columns = core::AutomapColumns;
  // Each cell has four vertices and the strip visits each vertex once, so this equals
  // MapVertexCount. Indices are 16-bit, which limits the mesh to 65536 vertices.
  const int32_t n = (2 * columns) * (2 * rows);
  MapIndexCount = n;
  const uint32_t buffer = d3d8::kCreateIndexBuffer(c, uint32_t(n) * 2);
  memory::Store32(core::kMapMeshIndexBuffer, buffer);
  uint32_t out = MapResourceData(buffer);
  const int32_t g = 2 * columns;
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t k = 2 * r;
    for (int32_t step = 0; step < g; ++step) {
      const int32_t i = (r % 2 == 0) ? step : g - 1 - step;
      memory::Store16(out, uint16_t(k * g + i));
      memory::Store16(out + 2, uint16_t((k + 1) * g + i));
      out += 4;
    }
  }
}
GUEST_ROUTINE(0x13F159, BuildMapIndexBuffer, Cdecl);

// Exchanges only the texture coordinates; position and colour stay with their vertex. Both
// arguments are guest addresses of vertices.
void SwapMapTexCoords(uint32_t a, uint32_t b) {
  MapVertex& va = memory::Ref<MapVertex>(a);
  MapVertex& vb = memory::Ref<MapVertex>(b);
  std::swap(va.u, vb.u);
  std::swap(va.v, vb.v);
}
GUEST_ROUTINE(kSwapMapTexCoordsAt, SwapMapTexCoords, Cdecl);

// Neighbouring cells do not share vertices, because each needs its own texture coordinates.
// Rebuilding also resets every corner's alpha to 0, and an address taken earlier by
// LockMapVertices no longer refers to the current buffer.
void BuildMapVertices(X86Context& c) {
  if (const uint32_t old = memory::Load32(core::kMapMeshVertexBuffer)) d3d8::kReleaseResource(c, old);
  const int32_t rows = core::AutomapRows, columns = core::AutomapColumns;
  MapVertexCount = 4 * rows * columns;
  const uint32_t buffer = d3d8::kCreateVertexBuffer(c, uint32_t(MapVertexCount) * kMapVertexStride);
  memory::Store32(core::kMapMeshVertexBuffer, buffer);
  const uint32_t base = d3d8::kLockVertexBuffer(c, buffer, 0);

  const uint32_t texture = CurrentMapObject + kMapTileTextureOffset;
  // Texture coordinates are divided by the size rounded up to a power of two, not the recorded
  // one: a width of 200 divides by 256.
  const double tw = kNextPowerOfTwo(c, int16_t(memory::Load16(texture)));
  const double th = kNextPowerOfTwo(c, int16_t(memory::Load16(texture + 2)));
  const double t = kMapTileTexels(), o = kMapTexNearOffset(), h = kMapTexFarOffset();
  const double cx = core::AutomapOriginX, cy = core::AutomapOriginY;
  const uint32_t run = 2 * uint32_t(columns);
  for (int32_t r = 0; r < rows; ++r) {
    // A row of cells fills two vertex lines, tops then bottoms, each 2 * columns long.
    // BuildMapIndexBuffer and SetMapCornerAlpha depend on this layout.
    const uint32_t top = 4 * uint32_t(columns) * uint32_t(r), bottom = top + run;
    for (int32_t col = 0; col < columns; ++col) {
      const uint32_t cell = core::kAutomapGrid + kMapRowBytes * uint32_t(r) + 2 * uint32_t(col);
      const uint8_t b0 = memory::Load8(cell), b1 = memory::Load8(cell + 1);
      // Columns grow to the right while y falls as rows grow. With the origin at 10, 10 and a tile
      // of 16, column 12 in row 11 spans x 32 to 48 and y -16 to -32.
      const float left = float(MapRound(c, MapRound(c, double(col) - cx) * t));
      const float right = float(MapRound(c, double(left) + t));
      const float topY = float(MapRound(c, MapRound(c, cy - double(r)) * t));
      const float bottomY = float(MapRound(c, double(topY) - t));
      // The low four bits of the second byte pick the tile's column in the texture, and the low
      // five bits of the first pick its row. The first byte's top three bits are the mirror flags.
      const double a = b1 & 0x0F, b = b0 & 0x1F;
      // The offsets keep sampling inside the tile. With 16 texels and offsets 0.5 and 15.5, tile
      // column 3 runs from 48.5 to 63.5, half a texel short of its neighbours on either side.
      const float nearU = float(MapRound(c, MapRound(c, MapRound(c, a * t) + o) / tw)), nearV = float(MapRound(c, MapRound(c, MapRound(c, b * t) + o) / th));
      const float farU = float(MapRound(c, MapRound(c, MapRound(c, a * t) + h) / tw)), farV = float(MapRound(c, MapRound(c, MapRound(c, b * t) + h) / th));
      const uint32_t tl = MapVertexAt(base, top + 2 * uint32_t(col)), tr = tl + kMapVertexStride;
      const uint32_t bl = MapVertexAt(base, bottom + 2 * uint32_t(col)), br = bl + kMapVertexStride;
      const float one = kMapOne();
      memory::Ref<MapVertex>(tl) = {left, topY, one, 0, nearU, nearV};
      memory::Ref<MapVertex>(tr) = {right, topY, one, 0, farU, nearV};
      memory::Ref<MapVertex>(bl) = {left, bottomY, one, 0, nearU, farV};
      memory::Ref<MapVertex>(br) = {right, bottomY, one, 0, farU, farV};
      // Exchanging these two corners transposes the tile. It must come before the other mirrors:
      // transposing and then flipping vertically gives a different quarter turn from the reverse
      // order.
      if (b0 & kCellDiagonalMirror) SwapMapTexCoords(tr, bl);
      if (b0 & kCellVerticalMirror) {
        SwapMapTexCoords(tl, bl);
        SwapMapTexCoords(tr, br);
      }
      if (b0 & kCellHorizontalMirror) {
        SwapMapTexCoords(tl, tr);
        SwapMapTexCoords(bl, br);
      }
    }
  }
}
GUEST_ROUTINE(0x13F240, BuildMapVertices, Cdecl);

// The address is kept for SetMapCornerAlpha, so this has to run again after BuildMapVertices
// replaces the buffer.
void LockMapVertices(X86Context& c) {
  MapLockedVertices = d3d8::kLockVertexBuffer(c, memory::Load32(core::kMapMeshVertexBuffer), kMapLockFlags);
}
GUEST_ROUTINE(0x13F57A, LockMapVertices, Cdecl);

// Makes no device call; clearing the address is what turns later SetMapCornerAlpha calls into
// no-ops.
void UnlockMapVertices() { MapLockedVertices = 0; }
GUEST_ROUTINE(0x13F130, UnlockMapVertices, Cdecl);

void SetMapCornerAlpha(int32_t column, int32_t row, uint32_t alpha) {
  const uint32_t base = MapLockedVertices;
  // Without locked vertices, or for a corner past the mesh, there is nothing to write to.
  if (base == 0) return;
  const int32_t columns = core::AutomapColumns;
  // Up to four cells meet at a grid corner, each with its own vertex there, and all need the same
  // alpha or the fade would show a seam. With 10 columns, column 3 of row 2 gives d = 86 and 85 on
  // the top line of row 2, then e = 66 and 65 on the bottom line of row 1.
  const int32_t d = 4 * columns * row + 2 * column;
  const int32_t e = d - 2 * columns;
  // White with the alpha in the top byte: 0x80 gives 0x80FFFFFF. Bits of alpha above the low eight
  // are shifted out.
  const uint32_t colour = (alpha << 24) + 0xFFFFFF;
  auto put = [&](int32_t i) {
    if (i >= 0 && i < MapVertexCount) memory::Ref<MapVertex>(MapVertexAt(base, uint32_t(i))).colour = colour;
  };
  put(d);
  put(d > 0 ? d - 1 : 0);
  put(e > 1 ? e : 0);
  put(e > 1 ? e - 1 : 0);
}
GUEST_ROUTINE(0x13F58D, SetMapCornerAlpha, Cdecl);

// Rotates and scales the mesh so that the map point mapX, mapY lands on screenX, screenY. The cell
// texture coordinates were scaled for CurrentMapObject's texture size, so the texture of the map
// passed here needs to match it.
void DrawMap(X86Context& c, uint32_t map, float screenX, float screenY, float scale, uint32_t, uint32_t, uint32_t,
             float mapX, float mapY, uint32_t headingWord) {
  guest::StackFrame frame(c);
  const uint32_t saved152 = MapRenderStateWord(152);
  kMapSetRenderState152(c, 0);
  // Guest stack space for the current scissor setup, with room for eight rectangles of 16 bytes;
  // it is handed back to the device after the draw.
  const uint32_t savedCount = frame.Alloc(4), savedExclusive = frame.Alloc(4), savedRects = frame.Alloc(8 * 16);
  d3d8::kGetScissors(c, savedCount, savedExclusive, savedRects);
  const uint32_t rect = frame.Alloc(16);
  memory::Store32(rect + 8, uint32_t(core::kGetDisplayWidth(c)));
  memory::Store32(rect + 12, uint32_t(core::kGetDisplayHeight(c)));
  d3d8::kSetScissors(c, 1, 0, rect);

  // The low 16 bits are read as signed, so 0xFFFF is -1 and turns the map by +1.
  const int32_t heading = int16_t(headingWord & 0xFFFF);
  const double co = math::kCosAngle16(c, -heading), si = math::kSinAngle16(c, -heading);
  const double m00 = MapRound(c, co * scale), m01 = MapRound(c, -si * scale), m10 = MapRound(c, si * scale), m11 = MapRound(c, co * scale);
  const double px = MapRound(c, double(mapX) * kMapPointScaleX()), py = MapRound(c, double(mapY) * kMapPointScaleY());
  // Subtracting the transformed map point makes it the pivot. With cosine 1, sine 0, scale 2 and a
  // scaled point of 48, 16 shown at 320, 240, tx is 224 and ty is 208, and 2 * 48 + 224 is 320
  // again.
  const double tx = MapRound(c, double(screenX) - MapRound(c, MapRound(c, m00 * px) + MapRound(c, m01 * py)));
  const double ty = MapRound(c, double(screenY) - MapRound(c, MapRound(c, m10 * px) + MapRound(c, m11 * py)));
  const uint32_t rows = frame.Alloc(48);
  // The translation sits in the third column, which lines up with the constant 1 BuildMapVertices
  // stores in each vertex's z.
  const float values[12] = {float(m00), float(m01), float(tx), 0, float(m10), float(m11), float(ty), 0,
                            0,          0,          0,         kMapOne()};
  for (uint32_t i = 0; i < 12; ++i) memory::StoreF32(rows + 4 * i, values[i]);
  kSetVertexConstantsBySlot(c, 2, rows, 3);

  const SavedMapStates saved = SaveMapStates();
  core::kSetVertexProgramCached(c, 10);
  core::kSetShaderStateIfChanged(c, 13);
  SetMapDrawStates(c, 1);
  const uint32_t white = frame.Alloc(16);
  for (uint32_t i = 0; i < 4; ++i) memory::StoreF32(white + 4 * i, 1.0f);
  d3d8::kSetPixelShaderConstant(c, 0, white, 1);

  const uint32_t indexBuffer = memory::Load32(core::kMapMeshIndexBuffer);
  d3d8::kSetStreamSource(c, 0, memory::Load32(core::kMapMeshVertexBuffer), kMapVertexStride);
  d3d8::kSetIndices(c, indexBuffer, 0);
  const uint32_t texture = map + kMapTileTextureOffset;
  core::kSetTextureCached(c, 0, memory::Load32(texture + kTextureRecordHeader), memory::Load32(texture + kTextureRecordPalette));
  const std::array<uint32_t, 3> stages[] = {{0, 4, 2}, {0, 3, 2}, {0, 5, 0}, {0, 0, 3}, {0, 1, 3}, {0, 2, 3}};
  for (const auto& s : stages) core::kSetTextureStageStateCached(c, s[0], s[1], s[2]);
  d3d8::kDrawIndexedVertices(c, 6, uint32_t(MapIndexCount), MapResourceData(indexBuffer));

  RestoreMapStates(c, saved, {144, 143, 64, 61, 60, 59});
  d3d8::kSetScissors(c, memory::Load32(savedCount), memory::Load32(savedExclusive), savedRects);
  kMapSetRenderState152(c, saved152);
}
GUEST_ROUTINE(0x13F993, DrawMap, Cdecl);

// Draws the triangle twice, shadow first, so the coloured one covers it where they overlap. The
// heading is negated as in DrawMap.
void DrawMapArrow(X86Context& c, int32_t red, int32_t green, int32_t blue, uint32_t headingWord, float x, float y) {
  const SavedMapStates saved = SaveMapStates();
  core::kSetVertexProgramCached(c, 10);
  core::kSetShaderStateIfChanged(c, 1);
  SetMapDrawStates(c, 16);
  core::kSetVertexProgramCached(c, 2);
  core::kSetShaderStateIfChanged(c, 5);
  d3d8::kBegin(c, 5);
  const int32_t heading = int16_t(headingWord & 0xFFFF);
  const double co = math::kCosAngle16(c, -heading), si = math::kSinAngle16(c, -heading);
  const float local[3][2] = {{kMapArrowTipX(), kMapArrowTipY()},
                             {kMapArrowLeftX(), kMapArrowLeftY()},
                             {kMapArrowRightX(), kMapArrowRightY()}};
  float corner[3][2];
  for (int i = 0; i < 3; ++i) {
    // Turns the corner about the arrow's own origin before moving it to x, y. The tip at 0, -8
    // ends up at x, y - 8 for no turn, and at x + 8, y when the sine is 1.
    corner[i][0] = float(MapRound(c, double(x) + MapRound(c, MapRound(c, local[i][0] * co) - MapRound(c, local[i][1] * si))));
    corner[i][1] = float(MapRound(c, double(y) + MapRound(c, MapRound(c, local[i][0] * si) + MapRound(c, local[i][1] * co))));
  }
  const float grey = kMapArrowShadowGrey(), shift = kMapArrowShadowOffset();
  d3d8::kSetVertexData4f(c, 2, grey, grey, grey, grey);
  for (auto& p : corner)
    d3d8::kSetVertexData4f(c, 0, float(MapRound(c, double(p[0]) + shift)), float(MapRound(c, double(p[1]) + shift)), 0.0f, 1.0f);
  // Brings components from 0..255 down to 0..1, so a red of 255 becomes 1.0.
  const double k = kMapArrowColourScale();
  d3d8::kSetVertexData4f(c, 2, float(MapRound(c, red * k)), float(MapRound(c, green * k)), float(MapRound(c, blue * k)), 1.0f);
  for (auto& p : corner) d3d8::kSetVertexData4f(c, 0, p[0], p[1], 0.0f, 1.0f);
  d3d8::kEnd(c);
  RestoreMapStates(c, saved, {61, 60, 59, 64, 143, 144});
  // The shader state is left at 1, whatever it was on entry.
  core::kSetShaderStateIfChanged(c, 1);
}
GUEST_ROUTINE(0x13F609, DrawMapArrow, Cdecl);

}  // namespace platform
