#pragma once
// Refilling a light's grid node that is already filed: the same fields the node's set-up
// fills, then the node is filed again in the cell of its new centre. The list links and the
// byte the set-up clears are left as they are.

#include <cstdint>

#include "host/runtime/bind.h"

namespace scene {

void GridNodeRefresh(X86Context& c, uint32_t node, float x, float y, float z, float radius, float value, int16_t a,
                     int16_t b, int16_t cc, uint32_t unused, uint8_t kind);

}  // namespace scene
