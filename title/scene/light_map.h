#pragma once
// The level's light map: one bit per cell over the floor plane, lit or shaded, sampled with
// a 3 x 3 tent filter into a brightness factor (1.0 where the level has none).

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace scene {

// World units to light-map cells; the static initialisation sets it.
GUEST_GLOBAL(float, LightMapScale, 0x449BF0);

double SampleLightMap(X86Context& c, uint32_t level, float x, float y, float z);
uint32_t LightMapBit(uint32_t row, uint32_t column, uint32_t bits, int32_t blocksPerRow);

}  // namespace scene
