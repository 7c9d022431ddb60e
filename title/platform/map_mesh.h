#pragma once
// The level map's mesh: four vertices per grid cell and one 16-bit triangle strip that snakes
// through the rows, the corners' alpha kept in the vertices, and the map and its direction
// arrow drawn rotated and scaled on screen.

#include <cstdint>

#include "host/runtime/context.h"
#include "host/runtime/globals.h"
#include "title/platform/entries.h"

namespace platform {

struct MapVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(MapVertex) == 24);

// The tile texture record: signed 16-bit width and height, the texture header at +8 and the
// palette header at +16. The map object holds it at the start (a working choice: its offset
// in the game's record is not known here).
inline constexpr uint32_t kMapTileTextureOffset = 0;
inline constexpr uint32_t kTextureRecordHeader = 8;
inline constexpr uint32_t kTextureRecordPalette = 16;

inline constexpr uint8_t kCellDiagonalMirror = 0x80;
inline constexpr uint8_t kCellVerticalMirror = 0x40;
inline constexpr uint8_t kCellHorizontalMirror = 0x20;
inline constexpr uint32_t kMapRowBytes = 432;
inline constexpr uint32_t kMapLockFlags = 0x30;
inline constexpr uint32_t kMapVertexStride = 24;

// Constants of the image; the values stand in for the image's data.
// BuildMapVertices (0x13F240) reads the tile's size and its two offsets for its loop over the cells,
// whose calls a compiler may keep them across on the stack, loaded once before the loop: what the
// loop does with each is seen where it is loaded again. The size is the one float the loop
// multiplies (by the cell's place and its tile's column and row); the near offset is the one below a
// texel; the far offset is the other float the loop adds, the factor of no product.
GUEST_STAND_IN_VALUE(float, kMapTileTexels, 11, 0x88100, 16.0f);
GUEST_LOCATE(kMapTileTexels, 0,
             guest::FloatRead(0x13F240, 1).For(guest::kMultiplied).EveryUse().OfDistinct(1).Within(1.0, 4096.0));
GUEST_STAND_IN_VALUE(float, kMapTexNearOffset, 11, 0x88104, 0.5f);
// Found in the image: the one float of BuildMapVertices above 0 and below 1.
GUEST_LOCATE(kMapTexNearOffset, 0, guest::FloatRead(0x13F240, 1).Among(1.0e-3, 0.999).Of(1));
GUEST_STAND_IN_VALUE(float, kMapTexFarOffset, 11, 0x88108, 15.5f);
GUEST_LOCATE(kMapTexFarOffset, 0,
             guest::FloatRead(0x13F240, 1).For(guest::kAdded).EveryUse().InProducts(0).OtherThan(guest::AddressOf(kMapTexNearOffset))
                 .OfDistinct(1).Within(0.0, 4096.0));
GUEST_STAND_IN_VALUE(float, kMapPointScaleX, 11, 0x8810C, 16.0f);
GUEST_STAND_IN_VALUE(float, kMapPointScaleY, 11, 0x88110, 16.0f);
GUEST_STAND_IN_VALUE(float, kMapOne, 11, 0x88114, 1.0f);
// The arrow: three corners around the screen point before turning, the shadow's offset and
// grey, and the scale of the colour components.
GUEST_STAND_IN_VALUE(float, kMapArrowTipX, 11, 0x88120, 0.0f);
GUEST_STAND_IN_VALUE(float, kMapArrowTipY, 11, 0x88124, -8.0f);
GUEST_STAND_IN_VALUE(float, kMapArrowLeftX, 11, 0x88128, -5.0f);
GUEST_STAND_IN_VALUE(float, kMapArrowLeftY, 11, 0x8812C, 6.0f);
GUEST_STAND_IN_VALUE(float, kMapArrowRightX, 11, 0x88130, 5.0f);
GUEST_STAND_IN_VALUE(float, kMapArrowRightY, 11, 0x88134, 6.0f);
GUEST_STAND_IN_VALUE(float, kMapArrowShadowOffset, 11, 0x88140, 2.0f);
GUEST_STAND_IN_VALUE(float, kMapArrowShadowGrey, 11, 0x88144, 0.0f);
GUEST_STAND_IN_VALUE(float, kMapArrowColourScale, 11, 0x88148, 1.0f / 255.0f);

void BuildMapIndexBuffer(X86Context& c);
void BuildMapVertices(X86Context& c);
void LockMapVertices(X86Context& c);
void UnlockMapVertices();
void SetMapCornerAlpha(int32_t column, int32_t row, uint32_t alpha);
void SwapMapTexCoords(uint32_t a, uint32_t b);

}  // namespace platform
