#pragma once
// Script commands that re-initialise and emit particle templates.

#include <cstdint>

#include "host/runtime/globals.h"

namespace script {

// The table of particle templates that scripts name by number. It stands in for the
// image's table: its place and length are the image's, so a number is checked against
// this length and an empty entry is refused as well.
inline constexpr uint32_t kEffectTemplateCount = 64;
GUEST_UNLOCATED_DATA(kEffectTemplateTable, 17, 0x58000, 4 * kEffectTemplateCount);

// Scales a script's integer velocity into world units per tick; stands in for the image's
// constant.
GUEST_STAND_IN_VALUE(float, kEffectVelocityScale, 12, 0x58000, 1.0f);

}  // namespace script
