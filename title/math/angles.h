#pragma once
// 16-bit angles: 0x10000 is a full turn. Every routine reads the low 16 bits of its angle
// argument, sign-extended; angles it returns are full 32-bit words.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace math {

// Half of one angle unit in radians, the sine series' coefficients, and units per radian.
GUEST_IMAGE_VALUE(float, kHalfUnitRadians, 0x1B7B34);
GUEST_IMAGE_VALUE(float, kSineC3, 0x1B7B30);
GUEST_IMAGE_VALUE(float, kSineC5, 0x1B7B2C);
GUEST_IMAGE_VALUE(float, kSineC7, 0x1B7B28);
GUEST_IMAGE_VALUE(float, kUnitsPerRadian, 0x1B7B44);

double CosAngle16(const X86Context& c, int32_t angle);
double SinAngle16(const X86Context& c, int32_t angle);
double Atan2f(float y, float x);
int64_t Atan2Angle16(const X86Context& c, float y, float x);
int32_t TurnDirection16(int32_t from, int32_t to, uint32_t diffOut);
int32_t TurnTowardsAngle16(int32_t current, int32_t target, float rate, float minStep, float maxStep);

}  // namespace math
