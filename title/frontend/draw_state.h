#pragma once
// The shared graphics state every front-end character draws through: the placed object's
// matrix as two vertex constants (and a processor-side copy), its colour transform as two
// pixel constants with one of two vertex programs, and the vertex stream.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/frontend/entries.h"
#include "title/libs/entries.h"

namespace frontend {

struct SwfFloat4 {
  float v[4];
};
struct SwfFloat4Pair {
  float v[8];
};
static_assert(sizeof(SwfFloat4) == 16 && sizeof(SwfFloat4Pair) == 32);

// Vertex registers 96 and 97 as loaded: (a, c, screen tx, w96) and (b, d, screen ty, w97).
GUEST_UNLOCATED_DATA(kSwfDrawMatrixConstants, 30, 0x1A000, 32);
// The processor-side draw matrix: a, c, b, d and the centred screen translation.
GUEST_UNLOCATED_DATA(kSwfDrawMatrix, 30, 0x1A020, 24);
// Vertex register 99 (the colour), then pixel constants 0 (multipliers) and 1 (biased adds);
// registers 99 and 100 are loaded from its first eight words.
GUEST_UNLOCATED_DATA(kSwfColorConstants, 30, 0x1A040, 48);
// The vertex buffer and stride last given to the device's stream 0 here.
GUEST_UNLOCATED_GLOBAL(uint32_t, SwfStreamBuffer, 30, 0x1A070, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, SwfStreamStride, 30, 0x1A074, 0);

// Constants of the title's data; the values stand in for the image's. A 640 by 480 movie fills
// a 4:3 display, so it moves only sideways on the wide one (by 80 stage units); add terms of
// -1..1 are biased into 0..1; a colour byte becomes 0..1; the identity pair is unit
// multipliers and zero adds biased; plain drawing gets a white register 98.
GUEST_STAND_IN_VALUE(float, kSwfWideScreenOffset, 30, 0x1A080, 80.0f);
GUEST_STAND_IN_VALUE(float, kSwfVerticalOffset, 30, 0x1A084, 0.0f);
GUEST_STAND_IN_VALUE(float, kSwfAddBiasScale, 30, 0x1A088, 0.5f);
GUEST_STAND_IN_VALUE(float, kSwfColorByteScale, 30, 0x1A08C, 1.0f / 255.0f);
GUEST_STAND_IN_VALUE(SwfFloat4Pair, kSwfIdentityPixelConstants, 30, 0x1A090,
                     (SwfFloat4Pair{{1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f}}));
GUEST_STAND_IN_VALUE(SwfFloat4, kSwfPlainProgramConstant, 30, 0x1A0B0, (SwfFloat4{{1.0f, 1.0f, 1.0f, 1.0f}}));
// Found in the image: in FrontEndDraw (the routine the front end's frame callback calls that hands
// SetRenderState139 the solid fill, 0x1B02), what SelectPlainVertexProgram (the one routine it calls
// that calls SetVertexShaderConstant1) moves into the register that call takes its constants in, and
// what SetColorTransformConstants (the one that calls SetPixelShaderConstant twice) hands that call
// from the image's data, on its way without a transform.
inline constexpr uint32_t kSwfSolidFill = 0x1B02;
constexpr guest::Locator FrontEndDrawLocator(guest::Locator l) {
  return l.ThroughCallThatHands(kSwfSolidFill);
}
GUEST_LOCATE(kSwfPlainProgramConstant, 0,
             FrontEndDrawLocator(guest::MovedAddress(kFrontEndDrawCallbackAt, 1).Of(1))
                 .ThroughCallThatCalls(d3d8::kSetVertexShaderConstant1.kAddress, 1));
GUEST_LOCATE(kSwfIdentityPixelConstants, 0,
             FrontEndDrawLocator(guest::CallArgument(kFrontEndDrawCallbackAt, d3d8::kSetPixelShaderConstant.kAddress, 1, 1)
                                     .DataArgumentOnly()
                                     .Of(1))
                 .ThroughCallThatCalls(d3d8::kSetPixelShaderConstant.kAddress, 2));
// In the display list's draw (the one routine SwfSpriteInstance::Draw calls that calls
// SwfColorTransform::SetIdentity, SwfSpriteInstance::Draw being the one routine FrontEndDraw calls
// that calls SwfMatrix::SetIdentity once), the float it adds to a clip layer's right edge on the
// wide screen.
GUEST_LOCATE(kSwfWideScreenOffset, 0,
             FrontEndDrawLocator(guest::FloatRead(kFrontEndDrawCallbackAt, 1).For(guest::kAdded).OfDistinct(1))
                 .ThroughCallThatCalls(kSwfMatrixSetIdentityAt, 1)
                 .ThroughCallThatCalls(kSwfColorTransformSetIdentityAt, 1));
// In SetColorTransformConstants, the float each biased add (the sum of the add term and the unit)
// is multiplied by.
GUEST_LOCATE(kSwfAddBiasScale, 0,
             FrontEndDrawLocator(guest::FloatRead(kFrontEndDrawCallbackAt, 1)
                                     .For(guest::kMultiplied)
                                     .By(guest::kByResult)
                                     .OfDistinct(1))
                 .ThroughCallThatCalls(d3d8::kSetPixelShaderConstant.kAddress, 2));

inline constexpr uint32_t kSwfDrawMatrixRegister = 96;
inline constexpr uint32_t kSwfPlainConstantRegister = 98;
inline constexpr uint32_t kSwfColorRegister = 99;
inline constexpr int32_t kSwfColorProgram = 11;
inline constexpr int32_t kSwfPlainProgram = 12;

void SetDrawMatrix(X86Context& c, uint32_t matrix);
uint32_t SetColorTransformConstants(X86Context& c, uint32_t transform, uint32_t colour, uint8_t flag);
void SelectPlainVertexProgram(X86Context& c);
void SetStreamSourceCached(X86Context& c, uint32_t buffer, uint32_t stride);

}  // namespace frontend
