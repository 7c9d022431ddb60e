#pragma once
// A bounded strcpy over guest memory for the main loop's fixed-size name fields (the
// comparisons go to the C runtime through title/core/guest_text.h).

#include <cstdint>

#include "host/runtime/memory.h"

namespace mainloop {

// strcpy into a buffer of `room` bytes: at most room - 1 characters and the zero.
inline void GuestTextCopy(uint32_t dst, uint32_t src, uint32_t room) {
  uint32_t i = 0;
  for (; i + 1 < room; ++i) {
    const uint8_t ch = memory::Load8(src + i);
    if (ch == 0) break;
    memory::Store8(dst + i, ch);
  }
  memory::Store8(dst + i, 0);
}

}  // namespace mainloop
