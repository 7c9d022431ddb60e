#pragma once
// The C runtime's strcmp, stricmp and a bounded strcpy over guest memory, as the main
// loop's routines use them (pure functions of the bytes, so they run on the host side).

#include <cstdint>

#include "host/runtime/memory.h"

namespace mainloop {

inline int32_t GuestTextCompare(uint32_t a, uint32_t b) {
  for (;; ++a, ++b) {
    const uint8_t x = memory::Load8(a), y = memory::Load8(b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

inline uint8_t GuestTextLower(uint8_t ch) { return (ch >= 'A' && ch <= 'Z') ? uint8_t(ch + 32) : ch; }

inline int32_t GuestTextCompareNoCase(uint32_t a, uint32_t b) {
  for (;; ++a, ++b) {
    const uint8_t x = GuestTextLower(memory::Load8(a)), y = GuestTextLower(memory::Load8(b));
    if (x != y) return int32_t(x) - int32_t(y);
    if (x == 0) return 0;
  }
}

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
