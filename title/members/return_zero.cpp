// The one routine that answers 0 for every class whose method has nothing to say, also called
// directly (the pack reader's pause, the main function's option query, a surface query).
#include <cstdint>

#include "host/runtime/bind.h"

namespace members {

// Reads no argument and pops nothing, so callers may pass what they like.
uint32_t ReturnZero() { return 0; }
GUEST_ROUTINE(0x105137, ReturnZero, guest::Cdecl);

}  // namespace members
