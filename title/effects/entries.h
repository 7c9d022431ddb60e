#pragma once
// Routines of the effects layer that other families call and no description places: each stands
// at an unlocated title entry of subsystem 17, where it is bound and where callers reach it.

#include <cstdint>

#include "host/runtime/dispatch.h"

namespace effects {

// The scene test that picks one of two particle templates for a point: (point) -> template.
inline constexpr uint32_t kPickEffectBySceneTestAt = dispatch::TitleEntry(17, 0xF00);

}  // namespace effects
