#pragma once
// Components that bring back a dead object (state bit 0x800000): one revives its own owner
// once the owner's model reports the right animation state; the other resets an attached
// object, places it at an attachment node of the owner and attaches it again, in one update.

#include <cstdint>

#include "host/runtime/bind.h"

namespace components {

bool ReviveComponentUpdate(X86Context& c, uint32_t self, uint32_t record);
// The respawn's record is its factory's (HandleByteComponent): the node byte at +12 and the
// attached object's handle at +16.
bool RespawnAttachedComponentUpdate(X86Context& c, uint32_t self, uint32_t record);

}  // namespace components
