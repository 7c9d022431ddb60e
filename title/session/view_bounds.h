#pragma once
// Where the shared view sees the ground: the four side planes of the view volume met with the
// horizontal plane at a position's height give four lines; a position is in view when it lies
// on the inner side of all four, and a move is cut back so that it does not leave the view.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace session {

// The four side planes of the view (16 bytes each: the inward unit normal, a word not used
// here), kept by the view code.
inline constexpr uint32_t kViewSidePlanes = 0x448DF0;
inline constexpr uint32_t kViewSidePlaneBytes = 16;
// What the last projection left: four inward ground normals and four points on the lines.
GUEST_DATA(kViewGroundNormals, 0x2C3078, 48);
GUEST_DATA(kViewGroundPoints, 0x2C30A8, 48);

void ProjectViewPlanesToHeight(X86Context& c, uint32_t position, float margin);
uint32_t IsOutsideViewAtHeight(X86Context& c, uint32_t position);
uint32_t ClampMoveToView(X86Context& c, uint32_t position, uint32_t move, uint32_t mask);

}  // namespace session
