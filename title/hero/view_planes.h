#pragma once
// Keeping objects inside the shared view: the four side planes of the view met at the height
// of a point, a test of a point against them and the cut of a velocity that would leave them.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace hero {

inline constexpr uint32_t kIsOutsideViewPlanesAt = 0x7D77F;
inline constexpr uint32_t kConstrainToViewPlanesAt = 0x7D7C8;

// The planes the last set-up left: four ground normals and a point on each, 12 bytes a plane.
inline constexpr uint32_t kViewBoundNormals = 0x2C3078;
inline constexpr uint32_t kViewBoundPoints = 0x2C30A8;
inline constexpr int kViewBoundPlaneCount = 4;

uint32_t IsOutsideViewPlanes(X86Context& c, uint32_t point, float margin);
uint32_t ConstrainToViewPlanes(X86Context& c, uint32_t self, uint32_t velocity, uint32_t mask);

}  // namespace hero
