#pragma once
// A strip of particle effects laid on the floor along a line: surface effects chosen by the
// floor under each edge of the strip, and the caller's template just above them.

#include <cstdint>

#include "host/runtime/bind.h"

namespace components {

// (template, owner, start point, end point); the owner gives the strip's width and how high
// above the floor it starts.
void EmitEffectTrail(X86Context& c, uint32_t def, uint32_t owner, uint32_t start, uint32_t end);

}  // namespace components
