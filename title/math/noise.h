#pragma once
// The periodic noise curve (a 256-entry table of 16-bit values built once from the
// title's random generator), Hermite interpolation of scalars and points, and the integer
// base-2 logarithm of a 64-bit value.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/random.h"

namespace math {

// Entry n is the curve at position 16 n; positions wrap after 4096.
GUEST_DATA(kNoiseTable, 0x2AF828, 512);
inline constexpr uint32_t kNoiseTableEntries = 256;
// The title's random state, right after the table.
inline constexpr guest::Global<uint32_t, 0x2AFA28> NoiseRandomState;

// A random value is (state >> 16) * scale - 0.5 (kHalf).
// The image's random scale (0x1B4954), declared with the random-number generator.
inline constexpr auto kNoiseRandomScale = kAuxRandomScale;
GUEST_IMAGE_VALUE(float, kNoiseTableScale, 0x1B7B54);
GUEST_IMAGE_VALUE(float, kNoiseBlendStep, 0x1B7B38);  // 1/16
GUEST_IMAGE_VALUE(float, kNoiseResultScale, 0x1B5894);

void BuildNoiseTable(X86Context& c);
double InterpolateShortTable(const X86Context& c, int32_t position);
double HermiteInterpolate(const X86Context& c, float t, float p0, float p1, float m0, float m1);
uint32_t HermiteInterpolateVec3(float t, uint32_t p0, uint32_t p1, uint32_t m0, uint32_t m1, uint32_t out);
int32_t Log2Int64(uint32_t low, int32_t high);

}  // namespace math
