#pragma once
// Where a placed object and its model nodes are in the world: its transform (through its
// parent when it hangs on one), the world position and direction of a model node, the gap
// between two objects' circles, the squared distance to the nearest viewer, a damped turn
// towards a point and a three-float equality test. Objects are reached only through their
// virtual operations.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"

namespace world {

inline constexpr int32_t kModelNodeCount = 32;

void GetAttachedWorldMatrix(X86Context& c, uint32_t object, uint32_t out);
void GetNodeWorldPosition(X86Context& c, uint32_t object, int32_t node, uint32_t out);
void GetNodeWorldPoints(X86Context& c, uint32_t object, int32_t node, uint32_t outPoint, uint32_t outDirection);
double ObjectSurfaceDistance(X86Context& c, uint32_t a, uint32_t b);
double DistanceSquaredToViewPoint(X86Context& c, uint32_t object);
uint32_t ObjectTurnTowards(X86Context& c, uint32_t object, uint32_t point);
uint32_t Vec3Equal(uint32_t self, uint32_t other);

}  // namespace world
