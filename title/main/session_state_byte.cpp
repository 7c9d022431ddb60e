/*
 * Returns the shared byte unchanged and registers the accessor's guest entry.
 */
#include "title/main/session_state_byte.h"

namespace mainloop {

uint8_t GetSessionStateByte() { return SessionStateByte; }
GUEST_ROUTINE(0x3E685, GetSessionStateByte, guest::Cdecl);

}  // namespace mainloop
