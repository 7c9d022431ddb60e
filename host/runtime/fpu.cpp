#include "host/runtime/fpu.h"

#include <bit>
#include <cmath>

#include "host/runtime/trap.h"

namespace fpu {
namespace {

// The word of a host thread that runs no guest context.
thread_local uint16_t t_ownWord = kInitialControlWord;

uint16_t& Word() {
  X86Context* c = runtime::CurrentContext();
  return c ? c->fpuControl : t_ownWord;
}

}  // namespace

// The x87 rounds the significand only. Zeros, subnormal doubles, infinities and NaNs are
// left as they are.
double RoundTo24Bits(double v, uint16_t rounding) {
  constexpr int kDropped = 52 - 23;
  constexpr uint64_t kUlp = uint64_t(1) << kDropped;
  constexpr uint64_t kHalf = kUlp >> 1;
  uint64_t bits = std::bit_cast<uint64_t>(v);
  const uint32_t exponent = uint32_t(bits >> 52) & 0x7FF;
  if (exponent == 0 || exponent == 0x7FF) return v;
  const bool negative = bits >> 63;
  const uint64_t rest = bits & (kUlp - 1);
  bits -= rest;
  bool up = false;
  switch (rounding) {
    case kRoundNearest: up = rest > kHalf || (rest == kHalf && (bits & kUlp)); break;
    case kRoundDown: up = rest != 0 && negative; break;
    case kRoundUp: up = rest != 0 && !negative; break;
    default: break;  // toward zero
  }
  if (up) bits += kUlp;  // a carry moves into the exponent, as it should
  return std::bit_cast<double>(bits);
}

namespace {

// v rounded to an integral value as the rounding control says.
double RoundIntegral(double v, uint16_t rounding) {
  switch (rounding) {
    case kRoundDown: return std::floor(v);
    case kRoundUp: return std::ceil(v);
    case kRoundTowardZero: return std::trunc(v);
    default: break;
  }
  double low = std::floor(v);
  double fraction = v - low;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(low, 2.0) != 0.0)) low += 1.0;
  return low;
}

int64_t Int64OrIndefinite(double r) {
  // 2^63 is exact in a double; anything at or beyond it (and NaN) does not fit.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return INT64_MIN;
  return int64_t(r);
}

}  // namespace

uint16_t ControlWord() { return Word(); }

uint16_t SetControlWord(uint16_t word) {
  uint16_t& w = Word();
  uint16_t old = w;
  w = word;
  return old;
}

double detail::RoundSingleSlow(double v, uint16_t word) { return RoundTo24Bits(v, word & kRoundingMask); }

int32_t detail::ToInt32Slow(double v, uint16_t word) {
  double r = RoundIntegral(v, word & kRoundingMask);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
  return int32_t(r);
}

int64_t detail::ToInt64Slow(double v, uint16_t word) {
  return Int64OrIndefinite(RoundIntegral(v, word & kRoundingMask));
}

double Round(double v) {
  const uint16_t word = Word();
  if ((word & kPrecisionMask) != kPrecision24) return v;
  return RoundTo24Bits(v, word & kRoundingMask);
}

int32_t ToInt32(double v) { return detail::ToInt32Slow(v, Word()); }

int64_t ToInt64(double v) { return detail::ToInt64Slow(v, Word()); }

ScopedControlWord::ScopedControlWord(uint16_t word) : saved_(SetControlWord(word)) {}
ScopedControlWord::~ScopedControlWord() { SetControlWord(saved_); }

}  // namespace fpu
