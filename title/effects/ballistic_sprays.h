#pragma once
// Ballistic sprays: points thrown from one position and stepped under gravity, each leaving a
// particle on every step; and the unit-sphere samplers that the spawners share.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"

namespace effects {

// One thrown point: its position and its velocity.
struct BallisticPoint {
  math::Vec3f position;
  math::Vec3f velocity;
};
static_assert(sizeof(BallisticPoint) == 24);
inline constexpr int32_t kBallisticPointLimit = 120;

void SpawnEffectPoints(X86Context& c, float x, float y, float z, float size, int32_t count, int32_t steps,
                       uint32_t def, float vx, float vy, float vz);
void SpawnScaledEffect(X86Context& c, float x, float y, float z, float size, uint32_t def, float vx, float vy,
                       float vz);
void SpawnerRandomInUnitSphereInPlace(X86Context& c, uint32_t self);
uint32_t SpawnerRandomInUnitSphere(X86Context& c, uint32_t result);
uint32_t ObjectRandomInUnitSphere(X86Context& c, uint32_t result);

// What the sprays and the bursts share: a point of the unit sphere from the object-seed
// generator, and the throwing and stepping of the points.
math::Vec3f DrawObjectSeedPointInSphere(X86Context& c);
struct BallisticThrow {
  math::Vec3f origin;
  float size;
  int32_t count;
  int32_t steps;
  uint32_t def;
  const math::Vec3f* base;  // added to every start velocity; none for the bursts
  bool byStepCount;         // the particle parameter of step i is i / steps, else i * stepFactor
  float stepFactor;
};
void ThrowBallisticPoints(X86Context& c, const BallisticThrow& t);

}  // namespace effects
