/*
 * Converts layout units to display pixels by multiplying with the display size and a unit scale,
 * then rounding halves away from zero. SetScreenScaleMode chooses between two pairs of unit
 * scales, and the unit conversions read that choice on each call. The viewport functions ignore it
 * and use the platform's progressive scale instead. Pixel functions return whole numbers, while
 * the width and height variants keep the fraction.
 */
#include "title/script/screen_scaling.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/core/entries.h"

namespace script {
namespace {

using guest::Cdecl;

// Zero selects the first scale and any other mode byte the second; UnitScaleY follows the same
// switch, so both axes change together.
float UnitScaleX() { return ScreenScaleMode ? kUnitScaleX1() : kUnitScaleX0(); }
float UnitScaleY() { return ScreenScaleMode ? kUnitScaleY1() : kUnitScaleY0(); }

// The single-precision truncation: values outside the signed 32-bit range (and NaN) give
// 0x80000000.
int32_t TruncateSingle(float v) {
  // The lower bound is the next float below -2147483648, so that value itself still passes. NaN
  // fails both comparisons, and the test comes first because C++ leaves an out-of-range cast
  // undefined.
  if (!(v > -2147483904.0f && v < 2147483648.0f)) return int32_t(0x80000000u);
  return int32_t(v);
}

// Halves away from zero with the image's offset and sign reference.
int32_t RoundSingle(float p) {
  // Truncation drops the fraction, so the offset is moved outward first: with 0.5, 2.5 becomes 3.0
  // and gives 3, and -2.5 becomes -3.0 and gives -3.
  return TruncateSingle(p >= kScreenRoundingSign() ? p + kScreenRoundingOffset() : p - kScreenRoundingOffset());
}

// Each step goes through fpu::Round with the context, unlike RoundSingle, so the result follows
// the guest's floating-point precision. A size of 640 at scale 0.05 gives 32, then 32.5, then 32.
int32_t ScaleToViewport(X86Context& c, int32_t size) {
  const double p = fpu::Round(c, double(float(size)) * platform::kGetProgressiveScale(c));
  const double sign = kScreenRoundingSign();
  const double q = p >= sign ? fpu::Round(c, p + kScreenRoundingOffset()) : fpu::Round(c, p - kScreenRoundingOffset());
  return fpu::Truncate(q);
}

}  // namespace

void SetScreenScaleMode(uint8_t mode) { ScreenScaleMode = mode; }
GUEST_ROUTINE(kSetScreenScaleModeAt, SetScreenScaleMode, guest::Cdecl);

int32_t ScreenXFromUnit(X86Context& c, float u) {
  return RoundSingle(float(core::kGetDisplayWidth(c)) * u * UnitScaleX());
}
GUEST_ROUTINE(0x68AD9, ScreenXFromUnit, guest::Cdecl);

int32_t ScreenYFromUnit(X86Context& c, float u) {
  return RoundSingle(float(core::kGetDisplayHeight(c)) * u * UnitScaleY());
}
GUEST_ROUTINE(0x68B97, ScreenYFromUnit, guest::Cdecl);

int32_t ScreenXFromUnitArg(X86Context& c, int32_t u) { return ScreenXFromUnit(c, float(u)); }
GUEST_ROUTINE(0x68C55, ScreenXFromUnitArg, guest::Cdecl);

int32_t ScreenYFromUnitArg(X86Context& c, int32_t u) { return ScreenYFromUnit(c, float(u)); }
GUEST_ROUTINE(0x68C68, ScreenYFromUnitArg, guest::Cdecl);

float ScreenWidthScaled(X86Context& c, float u) {
  const double p = fpu::Round(c, double(core::kGetDisplayWidth(c)) * u);
  return float(fpu::Round(c, p * UnitScaleX()));
}
GUEST_ROUTINE(kScreenWidthScaledAt, ScreenWidthScaled, guest::Cdecl);

float ScreenHeightScaled(X86Context& c, float u) {
  const double p = fpu::Round(c, double(core::kGetDisplayHeight(c)) * u);
  return float(fpu::Round(c, p * UnitScaleY()));
}
GUEST_ROUTINE(0x68CB4, ScreenHeightScaled, guest::Cdecl);

// A float holds 24 significant bits, so larger values may change: 16777217 comes back as 16777216.
// The largest int32 becomes 2147483648.0 and so gives 0x80000000.
int32_t IntThroughFloat(int32_t x) { return TruncateSingle(float(x)); }
GUEST_ROUTINE(0x68CED, IntThroughFloat, guest::Cdecl);

int32_t ScaleToViewportX(X86Context& c) { return ScaleToViewport(c, core::kGetDisplayWidth(c)); }
GUEST_ROUTINE(0x68CF8, ScaleToViewportX, guest::Cdecl);

// The margin is what remains of the display: 640 - 32 = 608, or 0 at a scale of 1.
int32_t ScaleToViewportXFromRight(X86Context& c) { return core::kGetDisplayWidth(c) - ScaleToViewportX(c); }
GUEST_ROUTINE(0x68D5D, ScaleToViewportXFromRight, guest::Cdecl);

int32_t ScaleToViewportY(X86Context& c) { return ScaleToViewport(c, core::kGetDisplayHeight(c)); }
GUEST_ROUTINE(0x68DCD, ScaleToViewportY, guest::Cdecl);

int32_t ScaleToViewportYFromBottom(X86Context& c) { return core::kGetDisplayHeight(c) - ScaleToViewportY(c); }
GUEST_ROUTINE(0x68E32, ScaleToViewportYFromBottom, guest::Cdecl);

}  // namespace script
