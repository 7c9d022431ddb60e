#pragma once
// The draw-command queue: the frame's 2D drawing recorded as 64-byte records in one list per
// layer, replayed layer by layer before the present. Placement keeps an owner's records of a
// frame together and puts each new group at the front of its layer.

#include <cstdint>

#include "host/runtime/bind.h"

namespace platform {

uint32_t AllocDrawCommand(int32_t layer, uint32_t after, uint32_t flags, uint32_t owner);
void ResetDrawQueue();
void RunDrawLayers(X86Context& c, int32_t first, int32_t last);

}  // namespace platform
