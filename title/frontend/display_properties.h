#pragma once
// Run-time display properties of a timeline (position, scale, alpha, rotation, name), set by
// actions and applied over what the timeline places.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace frontend {

// The full turn of the rotation property and its factor to radians (degrees); stand in for
// the image's values.
GUEST_STAND_IN_VALUE(float, kSwfFullTurn, 30, 0x4C000, 360.0f);
GUEST_STAND_IN_VALUE(float, kSwfAngleToRadians, 30, 0x4C004, 0.017453292f);

struct SwfDisplayPropertiesOps {
  static uint32_t Construct(uint32_t self);
  static void Copy(X86Context& c, uint32_t self, uint32_t source);
  static void Free(X86Context& c, uint32_t self);
  static void ApplyAlpha(uint32_t self, uint32_t transform);
};
uint32_t SwfBuildPropertiesMatrix(X86Context& c, uint32_t properties, uint32_t matrix);

}  // namespace frontend
