#pragma once
// Three small services world objects, effects, components and characters share: a random
// float from the object-seed generator, a draw with both draw words set, and a handle test
// used by the hit handling.

#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

double ObjectRandomFloat(X86Context& c);
void PrepareObjectRenderNow(X86Context& c, uint32_t self);
// 1 when the handle targets the object, or when it is empty and the object is not 0.
uint32_t HandleIsFreeOrTargets(uint32_t object, uint32_t handle);

}  // namespace world
