#include "title/math/bits.h"

namespace math {

// Shifts the mask down, as a signed 64-bit value, while more than its lowest bit is left:
// 0, 1 and every negative mask give 0.
int32_t HighestSetBit64(uint32_t low, uint32_t high) {
  int64_t v = int64_t((uint64_t(high) << 32) | low);
  int32_t n = 0;
  while (v > 1) {
    v >>= 1;
    ++n;
  }
  return n;
}
GUEST_ROUTINE(kHighestSetBit64At, HighestSetBit64, guest::Cdecl);

}  // namespace math
