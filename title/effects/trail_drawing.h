#pragma once
// The trail drawing of the particle drawing callback: the per-frame rebuild of the trail
// pairs' bolts, then every trail as a textured triangle strip.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/effects/particle_drawing.h"

namespace effects {

// The texture row table that a trail's first drawing value indexes.
inline constexpr uint32_t kTrailRowTable = 0x1DF1B8;

void DrawTrails(X86Context& c);

}  // namespace effects
