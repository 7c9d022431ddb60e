#pragma once
// The platform layer's and the Direct3D library's routines that the particle, trail, sprite
// and line drawing call, one view of each for the whole folder.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"

namespace effects {

inline constexpr guest::Entry<0x4617F, guest::Cdecl, uint32_t()> kDrawOverlayState;
inline constexpr guest::Entry<0x5E460, guest::Conv<guest::kResultXmm0>, float(int32_t n)> kDrawTexelScale;

// Render states, primitives and blend values as the drawing uses them.
inline constexpr uint32_t kStateAlphaBlend = 59;
inline constexpr uint32_t kStateAlphaTest = 60;
inline constexpr uint32_t kStateSourceBlend = 62;
inline constexpr uint32_t kStateDestinationBlend = 63;
inline constexpr uint32_t kStateZWrite = 64;
inline constexpr uint32_t kStateBlendOperation = 74;
inline constexpr uint32_t kStatePointSprite = 118;
inline constexpr uint32_t kStatePointScale = 119;
inline constexpr uint32_t kStateSpriteOption = 144;  // cleared for the sprites
inline constexpr uint32_t kStateQuadOption = 161;    // set while the quads draw over the screen copy
inline constexpr uint32_t kBlendSourceAlpha = 770;
inline constexpr uint32_t kBlendInverseSourceAlpha = 771;
inline constexpr uint32_t kBlendOne = 1;
inline constexpr uint32_t kBlendAdd = 32774;
inline constexpr uint32_t kPrimitivePoints = 1;
inline constexpr uint32_t kPrimitiveLines = 2;
inline constexpr uint32_t kPrimitiveStrip = 6;
inline constexpr uint32_t kPrimitiveQuads = 8;

}  // namespace effects
