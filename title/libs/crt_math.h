#pragma once
// The C runtime's arithmetic: integer and floating-point functions (doubles on the guest
// stack, results on the x87 stack), the x87-register entries of square root and tangent,
// the compiler's 64-bit helpers and the floating-point control word.
//
// The other x87 entries of the library (sine, cosine, arc cosine, logarithms, the power
// routine's core) are host overrides of the controller and title-adaptation layer.

#include <cstdint>

#include "host/runtime/context.h"

namespace crt {

int32_t Abs(int32_t value);
double Fabs(double value);
double Floor(double value);
double Ceil(double value);
double Fmod(double x, double y);
double Atan2(double y, double x);

// x87 entries: operand in ST(0), result in ST(0), only the return address popped.
void SqrtX87(X86Context& c);
void TanX87(X86Context& c);
// pow's x87 entry: the base in ST(1), the exponent in ST(0); one register is popped and the
// result left in the new ST(0).
void PowX87(X86Context& c);

// ST(0) popped and truncated toward zero into edx:eax (the integer-indefinite value
// 0x8000000000000000 when it does not fit).
void FloatToInt64(X86Context& c);
// edx:eax shifted by cl (arithmetic right, left), as the compiler's helpers do: counts of
// 64 and more give all sign bits (right) or zero (left).
void Int64ShiftRight(X86Context& c);
void Int64ShiftLeft(X86Context& c);
uint64_t Int64Multiply(uint64_t a, uint64_t b);
uint64_t UInt64Divide(X86Context& c, uint64_t dividend, uint64_t divisor);

// The library's control-word call: sets the bits of `mask` to those of `value` (in the
// library's portable encoding) in the calling thread's x87 control word (fpu::ControlWord)
// and returns the word as it was before, in that encoding. A zero mask only reads it.
uint32_t SetFloatControlWord(X86Context& c, uint32_t value, uint32_t mask);
// The x87 control word for a portable control word, and back.
uint16_t X87ControlFromPortable(uint32_t portable);
uint32_t PortableFromX87Control(uint16_t control);

}  // namespace crt
