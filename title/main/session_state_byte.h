#pragma once
// The session's state byte and the accessor the HUD callbacks read it through.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace mainloop {

GUEST_GLOBAL(uint8_t, SessionStateByte, 0x2C106E);

uint8_t GetSessionStateByte();

}  // namespace mainloop
