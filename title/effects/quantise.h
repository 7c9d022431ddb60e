#pragma once
// The conversion the particle and trail writers quantise with: truncation toward zero into
// 32 bits, and the integer-indefinite value (whose low 16 bits are 0) for what does not fit.

#include <cstdint>

namespace effects {

inline int32_t TruncateToInt32(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return int32_t(v);
}

// The low 16 bits of the truncated value.
inline int16_t QuantisedWord(double v) { return int16_t(uint16_t(uint32_t(TruncateToInt32(v)))); }

}  // namespace effects
