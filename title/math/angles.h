#pragma once
// 16-bit angles: 0x10000 is a full turn. Every routine reads the low 16 bits of its angle
// argument, sign-extended; angles it returns are full 32-bit words.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/math/constants.h"

namespace math {

// Half of one angle unit in radians, the sine series' coefficients, and units per radian.
GUEST_IMAGE_VALUE(float, kHalfUnitRadians, 0x1B7B34);
GUEST_IMAGE_VALUE(float, kSineC3, 0x1B7B30);
GUEST_IMAGE_VALUE(float, kSineC5, 0x1B7B2C);
GUEST_IMAGE_VALUE(float, kSineC7, 0x1B7B28);
GUEST_IMAGE_VALUE(float, kUnitsPerRadian, 0x1B7B44);

inline double CosAngle16(const X86Context& c, int32_t angle) {
  int32_t a = int16_t(angle);
  float sign = kOne();
  // Fold the half turn around 180 degrees onto -0x4000..0x3FFF; the cosine changes sign.
  if (((a >> 15) ^ (a >> 14)) & 1) {
    sign = kMinusOne();
    a = int32_t(uint32_t(a) << 17) >> 17;
  }
  // Half the folded angle: the series gives sin(x), and cos(2x) = 1 - 2 sin^2 x.
  const float x = float(a) * kHalfUnitRadians();
  const float x2 = x * x;
  const float x3 = x2 * x;
  const float t = x - x3 * kSineC3();
  const float x5 = x3 * x2;
  const float x7 = x5 * x2;
  const float s = ((x5 * kSineC5()) + t) - x7 * kSineC7();
  double r = fpu::Round(c, double(s) * double(s));
  r = fpu::Round(c, r + r);
  r = fpu::Round(c, double(kOne()) - r);
  return fpu::Round(c, double(sign) * r);
}
inline double SinAngle16(const X86Context& c, int32_t angle) { return CosAngle16(c, int32_t(uint32_t(angle) - 0x4000)); }
double Atan2f(float y, float x);
int64_t Atan2Angle16(const X86Context& c, float y, float x);
int32_t TurnDirection16(int32_t from, int32_t to, uint32_t diffOut);
int32_t TurnTowardsAngle16(int32_t current, int32_t target, float rate, float minStep, float maxStep);

}  // namespace math
