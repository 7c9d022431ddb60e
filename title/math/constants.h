#pragma once
// Constants of the title's read-only data that the math routines share.

#include <cstdint>

#include "host/runtime/globals.h"

namespace math {

inline constexpr guest::ImageConstant<float, 0x1B3D70> kOne;         // 1.0
inline constexpr guest::ImageConstant<float, 0x1B47FC> kMinusOne;    // -1.0
inline constexpr guest::ImageConstant<float, 0x1B4944> kTwo;         // 2.0
inline constexpr guest::ImageConstant<float, 0x1B4990> kHalf;        // 0.5
inline constexpr guest::ImageConstant<float, 0x1B4788> kThree;       // 3.0
inline constexpr guest::ImageConstant<float, 0x1B4B34> kFour;        // 4.0

// The scalar SSE conversion of a float to a 32-bit integer: truncation toward zero, and
// 0x80000000 for a value that does not fit (or NaN).
inline int32_t TruncateSingle(float v) {
  if (!(v > -2147483904.0f && v < 2147483648.0f)) return INT32_MIN;
  return int32_t(v);
}

}  // namespace math
