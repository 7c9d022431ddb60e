#pragma once
// Two free routines of the power base: the target a moving power object should go for in a
// strip laid out from a point, and a sprite on every section of an object's model.

#include <cstdint>

#include "host/runtime/bind.h"

namespace powers {

// mode 1: the strip starts at the origin and runs forward; otherwise it is centred on it.
uint32_t FindTargetInStrip(X86Context& c, uint32_t searcher, uint32_t origin, uint32_t direction, float width,
                           float length, uint8_t mode);
// jitter: 0 or {minimum, range}; offset: 0 or a vector. Mode 1 pushes every sprite of the call
// by the offset and one shared random vector.
void QueueSectionSprites(X86Context& c, uint32_t object, int32_t mode, uint32_t colour, float size, uint32_t jitter,
                         uint32_t offset);

}  // namespace powers
