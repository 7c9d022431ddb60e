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
// Set once a movie has been loaded; the entry points that show movies wait for it.
GUEST_UNLOCATED_GLOBAL(uint8_t, FrontEndLoaded, 30, 0x10001, 0);
// Which of the two hero-movie levels the next load of that movie goes to (0 or 1).
GUEST_UNLOCATED_GLOBAL(uint8_t, FrontEndLevelToggle, 30, 0x10002, 0);
// Cleared when a list's movies are started.
GUEST_UNLOCATED_GLOBAL(uint8_t, FrontEndIdleFlag, 30, 0x10003, 0);
// The three level lists (one-word list objects): shown screens, the entered menu, the opened
// front end.
GUEST_UNLOCATED_GLOBAL(uint32_t, FrontEndScreenLevels, 30, 0x10004, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, FrontEndEnterLevels, 30, 0x10008, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, FrontEndOpenLevels, 30, 0x1000C, 0);
// The title's render device, kept for drawing.
GUEST_UNLOCATED_GLOBAL(uint32_t, FrontEndRenderDevice, 30, 0x10010, 0);

}  // namespace frontend
