#pragma once
// What a level needs beyond its geometry block: the packs its placed models name, the
// resident texture items and the streaming area sized for the worst 3 x 3 neighbourhood of
// cells; and giving it all back when the level's pack item is unloaded.

#include <cstdint>

#include "host/runtime/bind.h"

namespace scene {

inline constexpr uint32_t kStreamPageBytes = 0x20000;
inline constexpr int32_t kStreamCellSide = 100;

void LoadLevelResources(X86Context& c, uint32_t level);
void ReleaseLevelResources(X86Context& c, uint32_t level);

}  // namespace scene
