#pragma once
// Float-to-integer conversions as the title's code does them.

#include <cmath>
#include <cstdint>

namespace core {

// Truncation toward zero with the processor's answer for values that do not fit a signed
// 32-bit integer (and NaN): the "integer indefinite" 0x80000000.
inline int32_t TruncOrIndefinite(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return int32_t(v);
}

// Truncation through the C runtime's 64-bit conversion, keeping the low word: what the
// lighting code does; values outside the signed 32-bit range come out as 0 there.
inline int32_t TruncOrZero(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
  return int32_t(v);
}

// The C runtime's FloatToInt64: truncation to 64 bits, 0x8000000000000000 out of range.
inline int64_t TruncInt64(double v) {
  if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return INT64_MIN;
  return int64_t(v);
}

// Rounding half away from zero (the C runtime's rounding helpers), indefinite when out of
// range.
inline int32_t RoundHalfAway(double v) {
  return TruncOrIndefinite(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

}  // namespace core
