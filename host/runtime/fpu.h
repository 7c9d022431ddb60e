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

// v rounded to the precision the thread's word selects (see above).
double Round(double v);

// v rounded to 24 significant bits in the given rounding control, keeping the double's
// exponent range.
double RoundTo24Bits(double v, uint16_t rounding);

// The forms translated routines use: the word is the one of the context the routine runs
// on, which is the calling thread's.
inline double Round(const X86Context& c, double v) {
  const uint16_t word = c.fpuControl;
  if ((word & kPrecisionMask) != kPrecision24) return v;
  return RoundTo24Bits(v, word & kRoundingMask);
}

// The guest's fist/fistp: v rounded to an integer as the word's rounding control says; the
// integer-indefinite value (0x80000000, 0x8000000000000000) when it does not fit or is NaN.
int32_t ToInt32(double v);
int64_t ToInt64(double v);
int32_t ToInt32(const X86Context& c, double v);
int64_t ToInt64(const X86Context& c, double v);

// The C runtime's float-to-integer conversion used by the title's (int) casts: truncation
// toward zero into edx:eax whatever the word says, of which the caller keeps eax (the low 32
// bits; 0 when the value does not fit in 64 bits).
int32_t Truncate(double v);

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
