#pragma once
// Copies through the kit's rings of guest bytes: the read-ahead ring and the tracks' sample
// rings. A position wraps to the ring's start when it reaches its end.

#include <algorithm>
#include <cstdint>

#include "host/runtime/memory.h"

namespace video {

// n bytes out of the ring [start, end) from position, which moves past them.
inline void CopyOutOfRing(uint32_t start, uint32_t end, uint32_t& position, uint32_t destination, uint32_t n) {
  while (n > 0 && end > start) {
    if (position < start || position >= end) position = start;
    const uint32_t piece = std::min(n, end - position);
    memory::MoveInGuest(destination, position, piece);
    destination += piece;
    n -= piece;
    position += piece;
    if (position >= end) position = start;
  }
}

// n bytes into the ring at position, which ends right after them (at the end itself when the
// last piece reaches it).
inline void CopyIntoRing(uint32_t start, uint32_t end, uint32_t& position, uint32_t source, uint32_t n) {
  while (n > 0 && end > start) {
    if (position < start || position >= end) position = start;
    const uint32_t piece = std::min(n, end - position);
    memory::MoveInGuest(position, source, piece);
    source += piece;
    n -= piece;
    position += piece;
  }
}

}  // namespace video
