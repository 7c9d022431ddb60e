#pragma once
// The shared query for the game objects around a point or in front of it along a heading:
// the position grid's objects in the cube around the origin that pass the optional tests
// (required state bits, a filter object, a wedge around the heading, a corridor along it,
// in front only) are linked into the caller's list, at its head or by planar distance.

#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

void CastRayAtObjects(X86Context& c, float x, float y, float z, uint32_t heading, float radius, float wedge,
                      uint32_t maskLow, uint32_t maskHigh, uint32_t list, uint32_t filter, float corridor,
                      uint32_t sorted, uint32_t frontOnly, uint32_t keepState800000);
void CastRayAtObjectsDefault(X86Context& c, float x, float y, float z, uint32_t heading, float radius, float wedge,
                             uint32_t maskLow, uint32_t maskHigh, uint32_t list, uint32_t filter, float corridor,
                             uint32_t frontOnly);

}  // namespace world
