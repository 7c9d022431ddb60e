/*
 * Command handlers for the script machine's float arithmetic, plus the call that binds them to a
 * module. A handler finds its operands as raw float bits in the argument block, computes in double
 * and returns the result as float bits inside an int32_t; rounding and comparison return plain
 * integers instead. Square root and logarithm report a bad operand through the module's error
 * field. The three trigonometric commands share one angle conversion, so they accept the same
 * units.
 */
#include "title/script/float_commands.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/script/script_machine.h"

namespace script {

int32_t ScriptRegister(uint32_t module, uint32_t list, int32_t count);

namespace {

// Longest text FloatFromText reads.
constexpr uint32_t kFloatTextMax = 59;

// Commands count their arguments from 1; the word at args itself is not an operand.
float Arg(uint32_t args, uint32_t i) { return std::bit_cast<float>(memory::Load32(args + 4 * i)); }
int32_t IntArg(uint32_t args, uint32_t i) { return int32_t(memory::Load32(args + 4 * i)); }
int32_t Cell(float v) { return std::bit_cast<int32_t>(v); }
// The value goes through fpu::Round with the caller's context before it is narrowed, so results
// follow that context's FPU state and not just the host's.
float Single(const X86Context& c, double v) { return float(fpu::Round(c, v)); }

// The returned 0 is also the bit pattern of 0.0f, so only the error field tells a failure from a
// true zero.
int32_t DomainError(uint32_t module) {
  memory::Ref<ScriptModule>(module).error = kScriptDomain;
  return 0;
}

// The text of a script string of 1 to 59 characters; empty otherwise.
std::string FloatText(uint32_t module, int32_t address) {
  const auto& m = memory::Ref<ScriptModule>(module);
  // Valid addresses lie below hea or from stk up to, not including, stp. With hea 400, stk 900 and
  // stp 1000, 399 and 900 pass while 400, 899 and 1000 are refused.
  if (address < 0 || address >= m.stp || (m.hea <= address && address < m.stk)) return {};
  const uint32_t cells = m.base + uint32_t(memory::Ref<ScriptImageHeader>(m.base).dat) + uint32_t(address);
  std::string text;
  // A packed string puts its first character in the top byte of the first cell, which makes the
  // cell exceed 0xFFFFFF; an unpacked cell carries one character in its low byte.
  const bool packed = memory::Load32(cells) > 0xFFFFFFu;
  // Reading goes on to a 60th character so that a text that is too long can be told from one of
  // exactly 59.
  for (uint32_t i = 0; text.size() <= kFloatTextMax; ++i) {
    uint32_t ch;
    // Packed characters run from the high byte down: i = 5 loads the cell at byte offset 4 and
    // shifts by 16.
    if (packed) ch = (memory::Load32(cells + (i & ~3u)) >> (24 - 8 * (i & 3))) & 0xFF;
    else ch = memory::Load32(cells + 4 * i) & 0xFF;
    if (ch == 0) break;
    text.push_back(char(ch));
  }
  if (text.empty() || text.size() > kFloatTextMax) return {};
  return text;
}

}  // namespace

int32_t RegisterFloatCommands(uint32_t module) {
  // The list ends with a null name, so -1 is passed in place of a count.
  return ScriptRegister(module, kFloatCommandList.kAddress, -1);
}
GUEST_ROUTINE(kRegisterFloatCommandsAt, RegisterFloatCommands, guest::Cdecl);

// Mode 1 is degrees and mode 2 grades (200 grades give pi); for other modes the angle counts as
// radians already.
float AngleToRadians(X86Context& c, float angle, int32_t mode) {
  if (mode == 1) return Single(c, double(angle) * kDegreesToRadians());
  if (mode == 2) return Single(c, double(angle) * kGradesToRadians());
  return angle;
}
GUEST_ROUTINE(kAngleToRadiansAt, AngleToRadians, guest::Cdecl);

int32_t FloatFromInt(uint32_t, uint32_t args) { return Cell(float(IntArg(args, 1))); }
GUEST_ROUTINE(kFloatFromIntAt, FloatFromInt, guest::Cdecl);

// A refused address, an overlong text and a text with no leading number all give 0.0; strtod
// ignores what follows the number.
int32_t FloatFromText(uint32_t module, uint32_t args) {
  const std::string text = FloatText(module, IntArg(args, 1));
  if (text.empty()) return Cell(0.0f);
  return Cell(float(std::strtod(text.c_str(), nullptr)));
}
GUEST_ROUTINE(kFloatFromTextAt, FloatFromText, guest::Cdecl);

int32_t FloatMul(X86Context& c, uint32_t, uint32_t args) { return Cell(Single(c, double(Arg(args, 1)) * Arg(args, 2))); }
GUEST_ROUTINE(kFloatMulAt, FloatMul, guest::Cdecl);

int32_t FloatDiv(X86Context& c, uint32_t, uint32_t args) { return Cell(Single(c, double(Arg(args, 1)) / Arg(args, 2))); }
GUEST_ROUTINE(kFloatDivAt, FloatDiv, guest::Cdecl);

int32_t FloatAdd(X86Context& c, uint32_t, uint32_t args) { return Cell(Single(c, double(Arg(args, 1)) + Arg(args, 2))); }
GUEST_ROUTINE(kFloatAddAt, FloatAdd, guest::Cdecl);

int32_t FloatSub(X86Context& c, uint32_t, uint32_t args) { return Cell(Single(c, double(Arg(args, 1)) - Arg(args, 2))); }
GUEST_ROUTINE(kFloatSubAt, FloatSub, guest::Cdecl);

int32_t FloatFract(X86Context& c, uint32_t, uint32_t args) {
  const float a = Arg(args, 1);
  const float whole = float(std::floor(double(a)));
  return Cell(Single(c, double(a) - whole));
}
GUEST_ROUTINE(kFloatFractAt, FloatFract, guest::Cdecl);

int32_t FloatRound(X86Context& c, uint32_t, uint32_t args) {
  const float a = Arg(args, 1);
  double r;
  switch (IntArg(args, 2)) {
    case 1: r = std::floor(double(a)); break;
    case 2: r = std::ceil(double(a)); break;
    case 3: r = a >= 0.0f ? std::floor(double(a)) : std::ceil(double(a)); break;
    // Halves go upward: 2.5 becomes 3 and -2.5 becomes -2.
    default: r = std::floor(fpu::Round(c, double(a) + 0.5)); break;
  }
  const float rounded = float(r);
  return fpu::ToInt32(c, rounded);
}
GUEST_ROUTINE(kFloatRoundAt, FloatRound, guest::Cdecl);

int32_t FloatCompare(uint32_t, uint32_t args) {
  const float a = Arg(args, 1), b = Arg(args, 2);
  if (a == b) return 0;
  if (a > b) return 1;
  // Unordered operands land here too, so a NaN on either side compares as -1.
  return -1;
}
GUEST_ROUTINE(kFloatCompareAt, FloatCompare, guest::Cdecl);

int32_t FloatSqrt(uint32_t module, uint32_t args) {
  const float a = Arg(args, 1);
  if (a < 0.0f) return DomainError(module);
  return Cell(float(std::sqrt(double(a))));
}
GUEST_ROUTINE(kFloatSqrtAt, FloatSqrt, guest::Cdecl);

int32_t FloatPower(uint32_t, uint32_t args) { return Cell(float(std::pow(double(Arg(args, 1)), double(Arg(args, 2))))); }
GUEST_ROUTINE(kFloatPowerAt, FloatPower, guest::Cdecl);

int32_t FloatLog(X86Context& c, uint32_t module, uint32_t args) {
  const float a = Arg(args, 1), base = Arg(args, 2);
  // The negated tests also refuse NaN, which a plain a <= 0 would let through.
  if (!(a > 0.0f) || !(base > 0.0f)) return DomainError(module);
  if (base == 10.0f) return Cell(float(std::log10(double(a))));
  return Cell(Single(c, std::log(double(a)) / std::log(double(base))));
}
GUEST_ROUTINE(kFloatLogAt, FloatLog, guest::Cdecl);

int32_t FloatSin(X86Context& c, uint32_t, uint32_t args) {
  return Cell(float(std::sin(double(AngleToRadians(c, Arg(args, 1), IntArg(args, 2))))));
}
GUEST_ROUTINE(kFloatSinAt, FloatSin, guest::Cdecl);

int32_t FloatCos(X86Context& c, uint32_t, uint32_t args) {
  return Cell(float(std::cos(double(AngleToRadians(c, Arg(args, 1), IntArg(args, 2))))));
}
GUEST_ROUTINE(kFloatCosAt, FloatCos, guest::Cdecl);

int32_t FloatTan(X86Context& c, uint32_t, uint32_t args) {
  return Cell(float(std::tan(double(AngleToRadians(c, Arg(args, 1), IntArg(args, 2))))));
}
GUEST_ROUTINE(kFloatTanAt, FloatTan, guest::Cdecl);

int32_t FloatAbs(X86Context& c, uint32_t, uint32_t args) {
  const float a = Arg(args, 1);
  // Zero of either sign comes back unchanged; -3 takes the subtraction and becomes 3.
  return Cell(a >= 0.0f ? a : Single(c, 0.0 - double(a)));
}
GUEST_ROUTINE(kFloatAbsAt, FloatAbs, guest::Cdecl);

}  // namespace script
