#include "title/libs/crt_math.h"
#include "title/libs/entries.h"

#include <cmath>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"

namespace crt {

int32_t Abs(int32_t value) { return value < 0 ? int32_t(0u - uint32_t(value)) : value; }
GUEST_ROUTINE(0x16309E, Abs, guest::Cdecl);

double Fabs(double value) { return std::fabs(value); }
GUEST_ROUTINE(0x162E8F, Fabs, guest::Cdecl);

double Floor(double value) { return std::floor(value); }
GUEST_ROUTINE(0x163B00, Floor, guest::Cdecl);

double Ceil(double value) { return std::ceil(value); }
GUEST_ROUTINE(0x163A2D, Ceil, guest::Cdecl);

double Fmod(double x, double y) { return std::fmod(x, y); }
GUEST_OVERRIDE(libs::kFmodAt, Fmod, guest::Cdecl);

double Atan2(double y, double x) { return std::atan2(y, x); }
GUEST_ROUTINE(0x1634A0, Atan2, guest::Cdecl);

// The square root of a non-negative value is the processor's (correctly rounded); below
// zero the result is a NaN, as the library's.
void SqrtX87(X86Context& c) {
  c.St(0) = std::sqrt(c.St(0));
  c.esp += 4;
}
GUEST_ROUTINE(0x161CE0, SqrtX87, guest::Raw);

void TanX87(X86Context& c) {
  c.St(0) = std::tan(c.St(0));
  c.esp += 4;
}
GUEST_ROUTINE(0x16417C, TanX87, guest::Raw);

void PowX87(X86Context& c) {
  double exponent = c.FpuPop();
  c.St(0) = std::pow(c.St(0), exponent);
  c.esp += 4;
}
GUEST_OVERRIDE(libs::kPowX87At, PowX87, guest::Raw);

void FloatToInt64(X86Context& c) {
  double v = std::trunc(c.FpuPop());
  uint64_t r = 0x8000000000000000ull;
  if (v >= -9223372036854775808.0 && v < 9223372036854775808.0) r = uint64_t(int64_t(v));
  c.eax = uint32_t(r);
  c.edx = uint32_t(r >> 32);
  c.esp += 4;
}
GUEST_ROUTINE(0x161E30, FloatToInt64, guest::Raw);

void Int64ShiftRight(X86Context& c) {
  int64_t v = int64_t((uint64_t(c.edx) << 32) | c.eax);
  unsigned count = c.ecx & 0xFF;
  v = count >= 64 ? (v < 0 ? -1 : 0) : v >> count;
  c.eax = uint32_t(uint64_t(v));
  c.edx = uint32_t(uint64_t(v) >> 32);
  c.esp += 4;
}
GUEST_ROUTINE(0x1634C0, Int64ShiftRight, guest::Raw);

void Int64ShiftLeft(X86Context& c) {
  uint64_t v = (uint64_t(c.edx) << 32) | c.eax;
  unsigned count = c.ecx & 0xFF;
  v = count >= 64 ? 0 : v << count;
  c.eax = uint32_t(v);
  c.edx = uint32_t(v >> 32);
  c.esp += 4;
}
GUEST_OVERRIDE(libs::kInt64ShiftLeftAt, Int64ShiftLeft, guest::Raw);

uint64_t Int64Multiply(uint64_t a, uint64_t b) { return a * b; }
GUEST_OVERRIDE(libs::kInt64MultiplyAt, Int64Multiply, guest::Stdcall);

uint64_t UInt64Divide(X86Context& c, uint64_t dividend, uint64_t divisor) {
  if (!divisor) runtime::Trap(&c, c.eip, "divide error");
  return dividend / divisor;
}
GUEST_OVERRIDE(libs::kUInt64DivideAt, UInt64Divide, guest::Stdcall);

// Portable encoding: precision 0x30000 (0x20000 24 bits, 0x10000 53 bits, 0 64 bits),
// rounding 0x300 (0 nearest, 0x100 down, 0x200 up, 0x300 toward zero), infinity 0x40000,
// exception masks 0x8001F (0x10 invalid, 0x80000 denormal, 0x08 zero divide, 0x04
// overflow, 0x02 underflow, 0x01 inexact).
namespace {

struct MaskBit {
  uint32_t portable;
  uint16_t x87;
};
constexpr MaskBit kExceptionMasks[] = {
    {0x10, 0x01}, {0x80000, 0x02}, {0x08, 0x04}, {0x04, 0x08}, {0x02, 0x10}, {0x01, 0x20},
};

}  // namespace

uint16_t X87ControlFromPortable(uint32_t portable) {
  uint16_t control = 0x40;  // a reserved bit the processor always reads as set
  for (const MaskBit& m : kExceptionMasks)
    if (portable & m.portable) control |= m.x87;
  switch (portable & 0x30000) {
    case 0x20000: break;                      // 24 bits: 00
    case 0x10000: control |= 0x200; break;    // 53 bits: 10
    default: control |= 0x300; break;         // 64 bits: 11
  }
  control |= uint16_t(((portable & 0x300) >> 8) << 10);
  if (portable & 0x40000) control |= 0x1000;
  return control;
}

uint32_t PortableFromX87Control(uint16_t control) {
  uint32_t portable = 0;
  for (const MaskBit& m : kExceptionMasks)
    if (control & m.x87) portable |= m.portable;
  switch (control & 0x300) {
    case 0x000: portable |= 0x20000; break;
    case 0x200: portable |= 0x10000; break;
    default: break;  // 64 bits (and the reserved 01)
  }
  portable |= uint32_t((control >> 10) & 3) << 8;
  if (control & 0x1000) portable |= 0x40000;
  return portable;
}

uint32_t SetFloatControlWord(X86Context& c, uint32_t value, uint32_t mask) {
  // The word is the calling guest thread's; c is that thread's context, whose fpuControl is
  // the same word, and is written too in case a host caller hands in another context.
  const uint16_t old = fpu::ControlWord();
  const uint32_t current = PortableFromX87Control(old);
  const uint16_t next = X87ControlFromPortable((current & ~mask) | (value & mask));
  fpu::SetControlWord(next);
  c.fpuControl = next;
  return current;
}
GUEST_OVERRIDE(libs::kSetFloatControlWordAt, SetFloatControlWord, guest::Cdecl);

}  // namespace crt
