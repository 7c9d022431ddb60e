#pragma once
// What a level needs beyond its geometry block: the packs its placed models name, the
// resident texture items and the streaming area sized for the worst 3 x 3 neighbourhood of
// cells; and giving it all back when the level's pack item is unloaded.

#include <cstdint>

#include "host/runtime/bind.h"

namespace scene {

void LoadLevelResources(X86Context& c, uint32_t level);
void ReleaseLevelResources(X86Context& c, uint32_t level);

}  // namespace scene
