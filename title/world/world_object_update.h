#pragma once
// The per-frame update and the draw pass of a WorldObject (its routines are declared with
// the class), the base steps of the derived classes.

#include <cstdint>

#include "title/world/world_object.h"

namespace world {

// The distance within which the update keeps the object active.
inline constexpr int32_t kWorldObjectActiveRadius = 600;
// The attachment counter's ceiling.
inline constexpr int32_t kAttachCounterLimit = 60;

}  // namespace world
