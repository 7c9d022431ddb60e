#pragma once
// Script commands that act on named game objects.

#include <cstdint>

#include "host/runtime/globals.h"
#include "title/script/entries.h"

namespace script {

// Set to 1 before the walk of CmdAnyObjectPresent; the walk's callback clears it.
GUEST_UNLOCATED_GLOBAL(uint8_t, AnyObjectFound, 12, 0x50240, 0);

}  // namespace script
