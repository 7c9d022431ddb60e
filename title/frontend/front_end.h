#pragma once
// The front end's own words: the active level list and the screen-request state that the
// entry points keep and the timelines and the interpreter read.

#include <cstdint>

#include "host/runtime/globals.h"

namespace frontend {

// The active level list (a one-word list object holding the first level), or null.
GUEST_GLOBAL(uint32_t, FrontEndLevelList, 0x46A390);
// Set while a requested screen waits for the next update; timelines show nothing meanwhile.
GUEST_UNLOCATED_GLOBAL(uint8_t, FrontEndScreenRequestPending, 30, 0x10000, 0);

}  // namespace frontend
