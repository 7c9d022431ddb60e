#pragma once
// Constants of the title's read-only data that the math routines share.

#include <cstdint>

#include "host/runtime/globals.h"

namespace math {

GUEST_IMAGE_VALUE(float, kOne, 0x1B3D70);         // 1.0
GUEST_IMAGE_VALUE(float, kMinusOne, 0x1B47FC);    // -1.0
GUEST_IMAGE_VALUE(float, kTwo, 0x1B4944);         // 2.0
GUEST_IMAGE_VALUE(float, kHalf, 0x1B4990);        // 0.5
GUEST_IMAGE_VALUE(float, kThree, 0x1B4788);       // 3.0
GUEST_IMAGE_VALUE(float, kFour, 0x1B4B34);        // 4.0
// Small thresholds several routines share: the trace threshold of the matrix-to-quaternion
// conversion (also the squared length below which a side vector is left as it is), and the
// smallest pivot of the general inverse (also the smallest squared displacement a sweep
// against a circle accepts).
GUEST_IMAGE_VALUE(float, kSmallThreshold, 0x1B3D48);
GUEST_IMAGE_VALUE(float, kTinyThreshold, 0x1B4A18);

// The scalar SSE conversion of a float to a 32-bit integer: truncation toward zero, and
// 0x80000000 for a value that does not fit (or NaN).
inline int32_t TruncateSingle(float v) {
  if (!(v > -2147483904.0f && v < 2147483648.0f)) return INT32_MIN;
  return int32_t(v);
}

}  // namespace math
