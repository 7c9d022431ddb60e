#include "title/math/angles.h"

#include <cmath>
#include <cstdlib>

#include "host/runtime/fpu.h"
#include "title/math/constants.h"

namespace math {

// Defined in the header, so that callers that can see it run it in line (guest::InlineEntry).
GUEST_ROUTINE(0x3748B, CosAngle16, guest::Cdecl);

GUEST_ROUTINE(0x37520, SinAngle16, guest::Cdecl);

double Atan2f(float y, float x) { return std::atan2(double(y), double(x)); }
GUEST_ROUTINE(0x36E1C, Atan2f, guest::Cdecl);

int64_t Atan2Angle16(const X86Context& c, float y, float x) {
  const double units = fpu::Round(c, Atan2f(y, x) * double(kUnitsPerRadian()));
  // The C runtime's 64-bit conversion: truncation, the indefinite value when out of range.
  if (!(units > -9223372036854775808.0 && units < 9223372036854775808.0)) return INT64_MIN;
  return int64_t(units);
}
GUEST_ROUTINE(0x38BDE, Atan2Angle16, guest::Cdecl);

namespace {

// +1 when turning up reaches `to` the shorter way (or either way), else -1; the absolute
// 16-bit difference on the side.
int32_t AngleTurnDirection(int32_t from, int32_t to, int32_t* difference) {
  const int32_t d = int16_t(uint32_t(from) - uint32_t(to));
  if (difference) *difference = std::abs(d);
  return d <= 0 ? 1 : -1;
}

}  // namespace

int32_t TurnDirection16(int32_t from, int32_t to, uint32_t diffOut) {
  int32_t difference = 0;
  const int32_t dir = AngleTurnDirection(from, to, diffOut ? &difference : nullptr);
  if (diffOut) memory::Store32(diffOut, uint32_t(difference));
  return dir;
}
GUEST_ROUTINE(0x37E0E, TurnDirection16, guest::Cdecl);

int32_t TurnTowardsAngle16(int32_t current, int32_t target, float rate, float minStep, float maxStep) {
  int32_t diff = 0;
  const int32_t dir = AngleTurnDirection(current, target, &diff);
  float step = float(diff) * rate;
  if (minStep > step && minStep != kMinusOne()) step = minStep;
  if (maxStep != kMinusOne() && step > maxStep) step = maxStep;
  // The minimum is not cut to the remaining difference: it may carry past the target.
  return int32_t(uint32_t(current) + uint32_t(dir) * uint32_t(TruncateSingle(step)));
}
GUEST_ROUTINE(0x39034, TurnTowardsAngle16, guest::Cdecl);

}  // namespace math
