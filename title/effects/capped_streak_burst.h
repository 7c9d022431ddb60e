#pragma once
// Two kind operations that draw on their owner's own random generator: a bundle of lines
// back along the direction, no longer than the distance from a kept point, with a ring whose
// density a kept level sets; and a burst of 230 particles, 200 of them thrown against the
// direction.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"

namespace effects {

struct StreakKind {
  uint32_t vtable, owner, record, flags;
  float stepFraction;
  int32_t level;       // +20: the ring's step is 15000 - 2000 * level
  math::Vec3f kept;    // +24: the point Q that caps the streak's length
};
static_assert(offsetof(StreakKind, level) == 20 && offsetof(StreakKind, kept) == 24);

// A level of 8 or more would make the ring's step zero or negative.
inline constexpr int32_t kStreakHighestLevel = 7;

void EffectCappedStreak(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectOwnerSeededBurst(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);

}  // namespace effects
