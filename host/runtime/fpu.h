#pragma once
// The guest's x87 control word and the arithmetic helpers that honour it.
//
// The word belongs to the guest thread: it is the fpuControl field of the context that
// runs on the calling host thread (runtime::CurrentContext(), set by the kernel for each
// guest thread, by dispatch::CallGuest and by the test fixture), so reading the context and
// calling ControlWord() always agree. A host thread with no guest context has a word of its
// own, 0x27F when the thread starts.
//
// Translated code keeps x87 values as doubles and passes the result of every x87
// arithmetic step through Round, in the routine's order of steps:
//
//     double r = fpu::Round(double(s) * s);
//     r = fpu::Round(r + r);
//     r = fpu::Round(1.0 - r);
//
// Precision control (bits 8-9): 24 bits rounds to float's mantissa, 53 bits leaves the
// double as it is, and 64 bits also leaves it as a double: the host offers nothing wider,
// so such results carry 53 bits. The rounding to 24 bits keeps the double's exponent range,
// as the x87 keeps its own, and follows the word's rounding control (bits 10-11). The host's
// own double operations round to nearest, so a word that asks for directed rounding at 53
// or 64 bits is honoured only by the conversions below.
//
// Scalar SSE steps are single precision whatever the word says: plain float arithmetic.
// The C runtime's maths replaced on the host (sqrt, pow, fmod, atan2) stay double.

#include <emmintrin.h>

#include <bit>
#include <cstdint>

#include "host/runtime/context.h"

namespace fpu {

inline constexpr uint16_t kInitialControlWord = 0x27F;  // all exceptions masked, 53 bits, nearest
inline constexpr uint16_t kPrecisionMask = 0x300;
inline constexpr uint16_t kPrecision24 = 0x000;
inline constexpr uint16_t kPrecision53 = 0x200;
inline constexpr uint16_t kPrecision64 = 0x300;
inline constexpr uint16_t kRoundingMask = 0xC00;
inline constexpr uint16_t kRoundNearest = 0x000;
inline constexpr uint16_t kRoundDown = 0x400;
inline constexpr uint16_t kRoundUp = 0x800;
inline constexpr uint16_t kRoundTowardZero = 0xC00;

// The calling thread's x87 control word.
uint16_t ControlWord();
// Sets the calling thread's word; returns the old one.
uint16_t SetControlWord(uint16_t word);

// v rounded to 24 significant bits in the given rounding control, keeping the double's
// exponent range.
double RoundTo24Bits(double v, uint16_t rounding);

namespace detail {
// The cases the inline forms below leave to a call: 24-bit results outside a float's normal
// range, directed rounding, and conversions under directed rounding.
double RoundSingleSlow(double v, uint16_t word);
int32_t ToInt32Slow(double v, uint16_t word);
int64_t ToInt64Slow(double v, uint16_t word);
}  // namespace detail

// The forms translated routines use: the word is the one of the context the routine runs
// on, which is the calling thread's. They cost nothing at 53 bits beyond the arithmetic.
//
// At 24 bits in round-to-nearest, a value whose magnitude lies in [2^-126, 2^127) rounds to
// the float nearest it, which is a normal float: the host's conversion to float and back
// gives the x87's result (the host's SSE unit rounds to nearest, as every host thread
// starts). Below that range a float would lose bits the x87 keeps, above it the rounding may
// carry past float's largest exponent; both, zeros, infinities, NaNs and directed rounding
// take the slow path, which keeps the double's exponent range.
//
// A routine may read the word once (HeldWord) for a run of steps between which it calls nothing
// that could set it: each step then tests the value it already holds instead of reading the
// context again after every guest store (which, as far as the compiler knows, may write it).
struct HeldWord {
  uint16_t bits;
  explicit HeldWord(const X86Context& c) : bits(c.fpuControl) {}
  // 24 bits, round to nearest: where every operand of a step is a float and its exact result
  // lies in float's normal range, the step done in float gives the x87's bits (a double
  // carries more than twice a float's bits plus two, so rounding the exact result to double
  // and then to 24 bits is rounding it to 24 bits once). A routine whose values it has bounded
  // (ZeroOrWithin) may run such steps in float.
  bool SingleNearest() const { return (bits & (kPrecisionMask | kRoundingMask)) == (kPrecision24 | kRoundNearest); }
  // 24 bits in any rounding; otherwise every Round leaves the double as it is.
  bool Single() const { return (bits & kPrecisionMask) == kPrecision24; }
};

[[gnu::always_inline]] inline double Round(HeldWord w, double v) {
  const uint16_t word = w.bits;
  if ((word & kPrecisionMask) != kPrecision24) [[likely]]
    return v;
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  const uint32_t exponent = uint32_t(bits >> 52) & 0x7FF;
  if ((word & kRoundingMask) == kRoundNearest && exponent - (1023 - 126) < 253) [[likely]]
    return double(float(v));
  return detail::RoundSingleSlow(v, word);
}
[[gnu::always_inline]] inline double Round(const X86Context& c, double v) { return Round(HeldWord(c), v); }

// Whether v is a zero or a float whose magnitude lies in [2^-k, 2^k) (0 < k < 127); for a
// double, also whether it is a float's value.
[[gnu::always_inline]] inline bool ZeroOrWithin(float v, int k) {
  const uint32_t magnitude = std::bit_cast<uint32_t>(v) << 1;  // sign dropped, exponent on top
  return magnitude == 0 || (magnitude >> 24) - uint32_t(127 - k) < uint32_t(2 * k);
}
[[gnu::always_inline]] inline bool ZeroOrWithin(double v, int k) {
  const uint64_t magnitude = std::bit_cast<uint64_t>(v) << 1;
  return (magnitude & ((uint64_t(1) << 30) - 1)) == 0 &&  // none of the 29 bits a float lacks
         (magnitude == 0 || (magnitude >> 53) - uint64_t(1023 - k) < uint64_t(2 * k));
}

// The guest's fist/fistp: v rounded to an integer as the word's rounding control says; the
// integer-indefinite value (0x80000000, 0x8000000000000000) when it does not fit or is NaN.
// In round-to-nearest that is the host's own conversion (cvtsd2si), which rounds to nearest
// even and gives the same indefinite value.
[[gnu::always_inline]] inline int32_t ToInt32(const X86Context& c, double v) {
  const uint16_t word = c.fpuControl;
  if ((word & kRoundingMask) == kRoundNearest) [[likely]]
    return _mm_cvtsd_si32(_mm_set_sd(v));
  return detail::ToInt32Slow(v, word);
}
[[gnu::always_inline]] inline int64_t ToInt64(const X86Context& c, double v) {
  const uint16_t word = c.fpuControl;
  if ((word & kRoundingMask) == kRoundNearest) [[likely]]
    return _mm_cvtsd_si64(_mm_set_sd(v));
  return detail::ToInt64Slow(v, word);
}

// The same for host code that runs a guest step with no context at hand: the word is the
// calling thread's (ControlWord()).
double Round(double v);
int32_t ToInt32(double v);
int64_t ToInt64(double v);

// The C runtime's float-to-integer conversion used by the title's (int) casts: truncation
// toward zero into edx:eax whatever the word says, of which the caller keeps eax (the low 32
// bits; 0 when the value does not fit in 64 bits). The host's truncating conversion gives the
// same indefinite value (whose low word is 0) for what does not fit.
inline int32_t Truncate(double v) { return int32_t(uint32_t(uint64_t(_mm_cvttsd_si64(_mm_set_sd(v))))); }

// Sets the calling thread's word for a scope and restores the old one (tests, and host code
// that runs a guest step at a given precision).
class ScopedControlWord {
 public:
  explicit ScopedControlWord(uint16_t word);
  ~ScopedControlWord();
  ScopedControlWord(const ScopedControlWord&) = delete;
  ScopedControlWord& operator=(const ScopedControlWord&) = delete;

 private:
  uint16_t saved_;
};

}  // namespace fpu
