#pragma once
// The platform layer's, the allocator's and the Direct3D and swizzle libraries' routines that
// the texture cache and the texture decoder both call, one view of each for the folder.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"

namespace scene {

// The P8 format of the textures both create.
inline constexpr uint32_t kFormatP8 = 11;

}  // namespace scene
