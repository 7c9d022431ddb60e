#pragma once
// One step of an object's velocity: the object moves, is pushed back out of the floor when
// the step ends below it, and is told (its contact event) of every other object it touches
// at its new place; it is never stopped by them.

#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

// Result bits: the step ended below the floor and was corrected; an object was touched.
inline constexpr uint32_t kSweepHitFloor = 1;
inline constexpr uint32_t kSweepHitObject = 2;

uint32_t SweepObjectMove(X86Context& c, uint32_t object, float vx, float vy, float vz, uint32_t ignore,
                         uint32_t maskLow, uint32_t maskHigh);

}  // namespace world
