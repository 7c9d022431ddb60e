// Stand-ins for hero-power routines that other families call and whose bodies are not known
// here: each leaves its callers on their "nothing done" path and says so in the log the first
// time it runs.

#include <cstdint>

#include "host/runtime/stand_in.h"
#include "title/characters/beam_components.h"

namespace powers {
namespace {

// The particle emitter component of the power layer: not attached.
uint8_t AttachEmitterComponent(uint32_t, uint32_t, float, uint32_t, int32_t, float, float, uint32_t, int32_t) {
  return 0;
}
GUEST_STAND_IN(characters::kAttachEmitterComponentAt, AttachEmitterComponent, guest::Cdecl);

}  // namespace
}  // namespace powers
