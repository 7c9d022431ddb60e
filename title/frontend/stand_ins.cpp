// Stand-ins for front-end routines whose bodies are not known here: each leaves its callers on
// their "nothing done" path and says so in the log the first time it runs.

#include <cstdint>

#include "host/runtime/stand_in.h"
#include "title/frontend/front_end_buffer_set.h"

namespace frontend {
namespace {

// The front end's buffer set, built on first use: the set is left as its zero-filled storage
// holds it (no buffers) and handed back.
uint32_t FrontEndBufferSetInstance() { return kFrontEndBufferSet; }
GUEST_STAND_IN(0x14416B, FrontEndBufferSetInstance, guest::Cdecl);

}  // namespace
}  // namespace frontend
