#pragma once
// The height of the ground a game object stands on: the highest floor within a reach around
// it, raised to the top of a solid neighbouring object it stands on. Nothing moves; the
// object's state mask passes through a change and back.

#include <cstdint>

#include "host/runtime/bind.h"

namespace scene {

double ObjectGroundHeight(X86Context& c, uint32_t level, uint32_t object);

}  // namespace scene
