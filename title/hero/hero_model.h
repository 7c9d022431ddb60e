#pragma once
// The hero's model instance and its per-step transform.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

inline constexpr uint32_t kCreateHeroModelInstanceAt = 0x7CDBD;

uint32_t CreateHeroModelInstance(X86Context& c, uint32_t asset, int32_t hero, uint32_t position, int32_t heading);

}  // namespace hero
