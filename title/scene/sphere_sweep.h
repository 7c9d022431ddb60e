#pragma once
// A sphere moved along a move vector over the floor patches: the fraction of the move it can
// travel before its side touches a sample too high to step onto, with the horizontal normal
// of the contact. Samples lower than the sphere's lowest point plus a reach are floor. A wall
// sample the sphere already touches and the move heads towards stops it at once (fraction 0);
// one behind the start never stops it.

#include <cstdint>

#include "host/runtime/bind.h"

namespace scene {

double SweepSphereFloorPatches(X86Context& c, uint32_t level, float x, float y, float z, float mx, float my, float mz,
                               float radius, uint32_t mask, uint32_t normal, uint32_t reachAt);

}  // namespace scene
