/*
 * Fills a table of 256 signed 16-bit values with decaying noise and reads it back with linear
 * blending between neighbours. BuildNoiseTable must run before InterpolateShortTable has a curve
 * to read, and it advances the shared NoiseRandomState. The Hermite routines and the logarithm use
 * neither the table nor that state.
 */
#include "title/math/noise.h"

#include "host/runtime/fpu.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/math/entries.h"

namespace math {
namespace {

// The mask wraps the index, so a caller may pass i + 1 = 256 and get entry 0.
int16_t NoiseEntry(uint32_t i) { return int16_t(memory::Load16(kNoiseTable + 2 * (i & 0xFF))); }

}  // namespace

// Four octaves that walk in straight lines to a new random target every 2^c entries; the
// last targets are 0, so the curve falls towards 0 at its end. Steps the generator 480
// times whatever the targets.
void BuildNoiseTable(X86Context& c) {
  float weight[4];
  // The powers are 8, 4, 2 and 1 to the minus one, so the octave with the longest walk weighs
  // most.
  for (int a = 3; a >= 0; --a) weight[3 - a] = float(kPowf(c, float(1 << a), kMinusOne()));
  float current[4] = {}, step[4] = {};
  for (uint32_t n = 0; n < kNoiseTableEntries; ++n) {
    for (uint32_t o = 0; o < 4; ++o) {
      if ((n & ((1u << o) - 1)) == 0) {
        // Drawn even when the target will be 0, which keeps the count at 256 + 128 + 64 + 32 =
        // 480.
        const uint32_t state = NoiseRandomState * 1664525u + 1013904223u;
        NoiseRandomState = state;
        const float target = n >= 241 ? 0.0f : float(state >> 16) * kNoiseRandomScale() - kHalf();
        // The first step is added in this same pass, so octave 3 starting at entry 248 arrives at
        // entry 255.
        step[o] = (kOne() / float(1u << o)) * (target - current[o]);
      }
      current[o] = current[o] + step[o];
    }
    float sum = 0.0f;
    for (uint32_t o = 0; o < 4; ++o) sum = sum + current[o] * weight[o];
    memory::Store16(kNoiseTable + 2 * n, uint16_t(TruncateSingle(sum * kNoiseTableScale())));
  }
}
GUEST_ROUTINE(0x39096, BuildNoiseTable, guest::Cdecl);

// The low four bits are the fraction and the rest the index: position 40 is halfway between
// entries 2 and 3.
double InterpolateShortTable(const X86Context& c, int32_t position) {
  const double f = fpu::Round(c, double(position & 15) * double(kNoiseBlendStep()));
  const uint32_t i = uint32_t(position >> 4) & 0xFF;
  const double e0 = NoiseEntry(i), e1 = NoiseEntry(i + 1);
  const double blend = fpu::Round(c, fpu::Round(c, e1 * f) + fpu::Round(c, fpu::Round(c, 1.0 - f) * e0));
  return fpu::Round(c, blend * double(kNoiseResultScale()));
}
GUEST_ROUTINE(0x37DB8, InterpolateShortTable, guest::Cdecl);

// At t = 0.5 the ends weigh 0.5 each, m0 0.125 and m1 -0.125.
double HermiteInterpolate(const X86Context& c, float t, float p0, float p1, float m0, float m1) {
  const float t2 = t * t, t3 = t2 * t;
  const float a = kThree() * t2, b = t3 * kTwo();
  const double dt = t, dt2 = t2, dt3 = t3, da = a, db = b;
  double r = fpu::Round(c, double(m0) * fpu::Round(c, fpu::Round(c, dt3 - fpu::Round(c, 2.0 * dt2)) + dt));
  r = fpu::Round(c, fpu::Round(c, double(p0) * fpu::Round(c, double(kOne()) + fpu::Round(c, db - da))) + r);
  r = fpu::Round(c, fpu::Round(c, double(p1) * fpu::Round(c, da - db)) + r);
  return fpu::Round(c, fpu::Round(c, double(m1) * fpu::Round(c, dt3 - dt2)) + r);
}
GUEST_ROUTINE(0x36DAA, HermiteInterpolate, guest::Cdecl);

uint32_t HermiteInterpolateVec3(float t, uint32_t p0, uint32_t p1, uint32_t m0, uint32_t m1, uint32_t out) {
  const float t2 = t * t, t3 = t2 * t;
  const float twoT3 = t3 * kTwo(), threeT2 = t2 * kThree();
  const float h00 = (twoT3 - threeT2) + kOne();
  const float h01 = threeT2 - twoT3;
  const float h10 = (t3 - (t2 + t2)) + t;
  const float h11 = t3 - t2;
  const float* a = &memory::Ref<Vec3f>(p0).x;
  const float* b = &memory::Ref<Vec3f>(p1).x;
  const float* u = &memory::Ref<Vec3f>(m0).x;
  const float* v = &memory::Ref<Vec3f>(m1).x;
  float r[3];
  // Results gather in r before the store, so out may be one of the input points.
  for (int k = 0; k < 3; ++k) r[k] = ((v[k] * h11 + u[k] * h10) + b[k] * h01) + a[k] * h00;
  memory::Ref<Vec3f>(out) = {r[0], r[1], r[2]};
  return out;
}
GUEST_ROUTINE(0x38040, HermiteInterpolateVec3, guest::Cdecl);

int32_t Log2Int64(uint32_t low, int32_t high) {
  if (high < 0) return 0;
  // Dropping one bit first makes 0 and 1 both give 0; 4 becomes 2, which takes two more shifts to
  // empty.
  uint64_t v = ((uint64_t(uint32_t(high)) << 32) | low) >> 1;
  int32_t count = 0;
  while (v != 0) {
    v >>= 1;
    ++count;
  }
  return count;
}
GUEST_ROUTINE(0x37458, Log2Int64, guest::Cdecl);

}  // namespace math
