#pragma once
// A straight segment cast against the floor patches: how far along the move it first runs
// into floor or wall, walked one sample at a time through each patch it crosses.

#include <cstdint>

#include "host/runtime/bind.h"

namespace scene {

double RaycastFloorPatches(X86Context& c, uint32_t level, float sx, float sy, float sz, float mx, float my, float mz,
                           float maxFraction, uint32_t mask);

}  // namespace scene
