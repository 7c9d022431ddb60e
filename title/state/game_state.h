#pragma once
// Game-state words that the script's text database and the main loop's game-state routines
// share: the text database's one instance.

#include <cstdint>

#include "host/runtime/globals.h"

namespace state {

GUEST_GLOBAL(uint32_t, TextDatabasePointer, 0x2C2BB4);

}  // namespace state
