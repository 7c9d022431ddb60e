#pragma once
// Drawing a display list: the clip rectangles that shape clip layers give the objects they
// cover, the draw of every placed character, and the stencil mask that every clip layer over
// an object (at every level of sprite nesting) builds before the object draws.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace frontend {

// Number of clip layers in the stencil content; 0 = no clipping.
GUEST_UNLOCATED_GLOBAL(int32_t, SwfMaskCount, 30, 0x1800C, 0);
// Set while clip layers draw into the stencil: characters skip their own colour and blending.
GUEST_UNLOCATED_GLOBAL(uint8_t, SwfBuildingMask, 30, 0x18010, 0);
// The clip depth of the last shape clip layer and its transformed rectangle (x0, x1, y0, y1).
GUEST_UNLOCATED_GLOBAL(uint16_t, SwfClipBoundsDepth, 30, 0x18014, 0);
GUEST_UNLOCATED_DATA(SwfClipBounds, 30, 0x18018, 16);

// A morph shape's ratio runs from 0 to 1 as the entry's ratio runs over 16 bits.
// These stand in for the game's data.
GUEST_STAND_IN_VALUE(float, kSwfRatioScale, 30, 0x18028, 1.0f / 65535.0f);
// Where a shape keeps its bounding rectangle (xmin, xmax, ymin, ymax) and a morph shape its
// current ratio: the fields after the character base, one word each, in the order the shape and
// morph-shape classes (which own these records) keep them.
inline constexpr uint32_t kSwfShapeBoundsOffset = 0x68;
inline constexpr uint32_t kSwfMorphRatioOffset = 56;

// The stencil states the mask writes, and the library's cached copies of them.
inline constexpr uint32_t kRegisterMethodBase = 0x40000;
inline constexpr uint32_t kMethodAlphaTestEnable = 0x300;
inline constexpr uint32_t kMethodBlendEnable = 0x304;
inline constexpr uint32_t kMethodBlendSource = 0x344;
inline constexpr uint32_t kMethodBlendDestination = 0x348;
inline constexpr uint32_t kMethodColorMask = 0x358;
inline constexpr uint32_t kMethodStencilWriteMask = 0x360;
inline constexpr uint32_t kMethodStencilFunction = 0x364;
inline constexpr uint32_t kMethodStencilReference = 0x368;
inline constexpr uint32_t kMethodStencilFunctionMask = 0x36C;
inline constexpr uint32_t kMethodStencilPass = 0x378;
inline constexpr uint32_t kStencilAlways = 0x207;
inline constexpr uint32_t kStencilNotEqual = 0x205;
inline constexpr uint32_t kStencilIncrementWrap = 0x8507;
inline constexpr uint32_t kStencilDecrementWrap = 0x8508;

// The Direct3D library's cached render state that mirrors a register the front end writes, or
// -1 for a register the library keeps no copy of.
inline int32_t SwfRenderStateOfMethod(uint32_t method) {
  switch (method) {
    case kMethodAlphaTestEnable: return 60;
    case kMethodBlendEnable: return 59;
    case kMethodBlendSource: return 62;
    case kMethodBlendDestination: return 63;
    case kMethodColorMask: return 67;
    case kMethodStencilWriteMask: return 69;
    case kMethodStencilFunction: return 70;
    case kMethodStencilReference: return 71;
    case kMethodStencilFunctionMask: return 72;
    case kMethodStencilPass: return 73;
    default: return -1;
  }
}

// Writes a register the front end draws with and keeps the library's cached copy in step.
void SwfWriteMaskRegister(X86Context& c, uint32_t method, uint32_t value);

struct SwfDisplayDraw {
  static void Draw(X86Context& c, uint32_t self, uint32_t matrix, uint32_t transform);
  static uint8_t DrawClipEntry(X86Context& c, uint32_t self, uint32_t entry, uint16_t depth, uint32_t matrix,
                               uint32_t transform);
};

struct SwfClipMask {
  static void Build(X86Context& c, uint32_t entry);
  static uint32_t Invalidate();
};

}  // namespace frontend
