#pragma once
// The platform layer's and the Direct3D library's routines that the particle, trail, sprite
// and line drawing call, one view of each for the whole folder.

#include <cstdint>

#include "host/runtime/bind.h"

namespace effects {

inline constexpr guest::Entry<0x1409DE, guest::Cdecl, void(uint32_t state, uint32_t value)> kDrawRenderState;
inline constexpr guest::Entry<0x140C2B, guest::Cdecl, void(uint32_t stage, uint32_t type, uint32_t value)>
    kDrawStageState;
inline constexpr guest::Entry<0x140CAB, guest::Cdecl, void(uint32_t stage, uint32_t texture, uint32_t palette)>
    kDrawStageTexture;
inline constexpr guest::Entry<0x1407A4, guest::Cdecl, void(int32_t program)> kDrawVertexProgram;
inline constexpr guest::Entry<0x14082E, guest::Cdecl, void(int32_t mode)> kDrawShaderState;
inline constexpr guest::Entry<0x140860, guest::Cdecl, void(int32_t reg, uint32_t data, uint32_t count)>
    kDrawVertexConstants;
inline constexpr guest::Entry<0x1408A2, guest::Cdecl, void(int32_t index, uint32_t data, uint32_t count)>
    kDrawVertexConstantsByIndex;
inline constexpr guest::Entry<0x140435, guest::Cdecl, int32_t(int32_t n)> kDrawNextPowerOfTwo;
inline constexpr guest::Entry<0x14017C, guest::Cdecl, uint32_t()> kDrawRenderDevice;
inline constexpr guest::Entry<0x13FCF9, guest::Cdecl, int32_t()> kDrawDisplayWidth;
inline constexpr guest::Entry<0x13FD02, guest::Cdecl, int32_t()> kDrawDisplayHeight;
inline constexpr guest::Entry<0x140D07, guest::Cdecl,
                              void(uint32_t out, float a, float b, float c, float d, float e, float f)>
    kDrawProjection;
inline constexpr guest::Entry<0x4617F, guest::Cdecl, uint32_t()> kDrawOverlayState;
inline constexpr guest::Entry<0x381EE, guest::Cdecl, uint32_t(uint32_t out, uint32_t a43, uint32_t b44)>
    kDrawMultiply43By44;
inline constexpr guest::Entry<0x382AE, guest::Cdecl, uint32_t(uint32_t out, uint32_t a, uint32_t b)>
    kDrawMultiply43;
inline constexpr guest::Entry<0x37190, guest::Cdecl, double(uint32_t out, uint32_t m44, uint32_t point)>
    kDrawTransformPoint44;
inline constexpr guest::Entry<0x17D170, guest::Stdcall, void(uint32_t primitive)> kDrawBegin;
inline constexpr guest::Entry<0x17D1B0, guest::Stdcall, void()> kDrawEnd;
inline constexpr guest::Entry<0x17D110, guest::Stdcall, void(uint32_t reg, float x, float y, float z, float w)>
    kDrawVertexData4f;
inline constexpr guest::Entry<0x17D0D0, guest::Stdcall, void(uint32_t reg, float x, float y)> kDrawVertexData2f;
inline constexpr guest::Entry<0x17D6D0, guest::Stdcall, void(uint32_t stream, uint32_t buffer, uint32_t stride)>
    kDrawStreamSource;
inline constexpr guest::Entry<0x17CDD0, guest::Stdcall, void(uint32_t primitive, uint32_t first, uint32_t count)>
    kDrawVertices;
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
