#pragma once
// The names of the heroes' powers: ten name pointers for each hero, in the image.

#include <cstdint>

#include "host/runtime/bind.h"

namespace script {

inline constexpr uint32_t kHeroPowerNameTable = 0x1BAF10;
inline constexpr uint32_t kHeroPowerNamesPerHero = 10;

uint32_t GetHeroPowerName(int32_t hero, int32_t power);

}  // namespace script
