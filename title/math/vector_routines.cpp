// The vector routines that the whole title calls: cross product, squared length, the
// approximate normalisation and the sum.

#include <emmintrin.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "title/math/handles_and_floats.h"
#include "title/math/vector.h"

namespace math {
namespace {

// Run in line as its value alone: the slot the bound routine leaves its bits in is its guest
// callers', and a direct call has none.
constexpr guest::InlineEntry<0x14616, guest::Cdecl, double(float x), &InvSqrtApprox, HVN_BINDING_FRAME,
                             &InvSqrtApproxValue>
    kVectorRoutinesInvSqrtApprox;

}  // namespace

uint32_t Vec3f::Cross(uint32_t result, uint32_t a, uint32_t b) {
  const Vec3f p = memory::Ref<Vec3f>(a);
  const Vec3f q = memory::Ref<Vec3f>(b);
  memory::Ref<Vec3f>(result) = {p.y * q.z - q.y * p.z, p.z * q.x - q.z * p.x, p.x * q.y - p.y * q.x};
  return result;
}
GUEST_ROUTINE(0x16B25, Vec3f::Cross, guest::Cdecl);

namespace {

// The squared length's steps, which Normalize runs in line.
[[gnu::always_inline]] inline double VectorRoutinesLengthSquared(fpu::HeldWord word, const Vec3f& v) {
  const double xy = fpu::Round(word, fpu::Round(word, double(v.x) * v.x) + fpu::Round(word, double(v.y) * v.y));
  return fpu::Round(word, xy + fpu::Round(word, double(v.z) * v.z));
}

[[gnu::always_inline]] inline __m128 VectorRoutinesXY(const Vec3f& v) {
  return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v.x)));
}

// Components that are zeros or within [2^-50, 2^50): their squares, the squares' sums and their
// products with a factor within [2^-64, 2^64) all lie in float's normal range (or are zeros).
// The test runs on the components' bits in integer registers, so that it takes nothing of the
// vector unit, which runs the steps: a float's bits moved up by one drop its sign and order as
// its magnitude (a NaN's or an infinity's lie above the upper bound's); each magnitude less the
// lower bound, or 0 for a zero, lies below the range's width, the three tested as their largest.
inline constexpr uint32_t kVectorRoutinesLow = std::bit_cast<uint32_t>(0x1p-50f) << 1;
inline constexpr uint32_t kVectorRoutinesHigh = std::bit_cast<uint32_t>(0x1p50f) << 1;
[[gnu::always_inline]] inline uint32_t VectorRoutinesAboveLow(const float& v) {
  uint32_t word;
  std::memcpy(&word, &v, 4);
  const uint32_t magnitude = word << 1, above = magnitude - kVectorRoutinesLow;
  return magnitude != 0 ? above : magnitude;
}
[[gnu::always_inline]] inline bool VectorRoutinesBounded(const Vec3f& v) {
  const uint32_t x = VectorRoutinesAboveLow(v.x), y = VectorRoutinesAboveLow(v.y), z = VectorRoutinesAboveLow(v.z);
  const uint32_t xy = x < y ? y : x;
  return (xy < z ? z : xy) < kVectorRoutinesHigh - kVectorRoutinesLow;
}

// fpu::ZeroOrWithin(s, 64), the range tested first: an estimate is almost never zero.
[[gnu::always_inline]] inline bool VectorRoutinesEstimateBounded(float s) {
  const uint32_t magnitude = std::bit_cast<uint32_t>(s) << 1;
  if ((magnitude >> 24) - uint32_t(127 - 64) < uint32_t(2 * 64)) [[likely]]
    return true;
  return magnitude == 0;
}

}  // namespace

double Vec3f::LengthSquared(const X86Context& c, uint32_t self) {
  return VectorRoutinesLengthSquared(fpu::HeldWord(c), memory::Ref<Vec3f>(self));
}
GUEST_ROUTINE(0x1730D, Vec3f::LengthSquared, guest::Thiscall);

namespace {

[[gnu::always_inline]] inline uint32_t VectorRoutinesStoreNormalized(uint32_t self, uint32_t result, const Vec3f& n) {
  memory::Ref<Vec3f>(self) = n;
  memory::Ref<Vec3f>(result) = n;
  return result;
}

// Normalize's steps for any word and whatever is bound at the estimate's entry.
[[gnu::noinline]] uint32_t VectorRoutinesNormalizeAnyWord(guest::LazyFrame c, uint32_t self, uint32_t result) {
  const fpu::HeldWord word(c);
  const Vec3f& p = memory::Ref<Vec3f>(self);
  float lengthSquared;
  if (word.SingleNearest() && VectorRoutinesBounded(p))
    lengthSquared = (p.x * p.x + p.y * p.y) + p.z * p.z;
  else
    lengthSquared = float(VectorRoutinesLengthSquared(word, p));
  const double s = kVectorRoutinesInvSqrtApprox(c, lengthSquared);
  // The estimate's call may have set the word. The copy to the result is of the values just
  // stored, taken from registers rather than read back from the stores.
  const fpu::HeldWord after(c);
  const Vec3f& v = memory::Ref<Vec3f>(self);
  if (after.SingleNearest() && fpu::ZeroOrWithin(s, 64) && VectorRoutinesBounded(v)) {
    const float f = float(s);
    return VectorRoutinesStoreNormalized(self, result, {v.x * f, v.y * f, v.z * f});
  }
  return VectorRoutinesStoreNormalized(self, result,
                                       {float(fpu::Round(after, double(v.x) * s)),
                                        float(fpu::Round(after, double(v.y) * s)),
                                        float(fpu::Round(after, double(v.z) * s))});
}

}  // namespace

// No zero test: a zero vector stays zero (the estimate for 0 is finite). The result is
// near unit length, within the estimate's accuracy.
//
// At 24 bits in round-to-nearest, with the components and the estimate bounded so that every
// step's result lies in float's normal range, the steps run in float: the same bits as each
// step rounded to 24 bits.
//
// While the estimate's own binding runs in line, the word's two common cases call nothing: at 53
// or 64 bits the steps are the plain double steps (no rounding changes them), and at 24 bits in
// round-to-nearest the float steps, the estimate a float's value and the word unchanged by it.
// The estimate's steps for those two words run in line as its own helpers (what its in-line call
// would run once it had tested the word again). Anything else takes the steps for any word.
uint32_t Vec3f::Normalize(guest::LeafFrame c, uint32_t self, uint32_t result) {
  using Estimate = decltype(kVectorRoutinesInvSqrtApprox);
  if (Estimate::InLine()) [[likely]] {
    const fpu::HeldWord word(c);
    const Vec3f& p = memory::Ref<Vec3f>(self);
    // Run in line, the estimate writes no guest memory, but for the words below the stack pointer
    // that a checking build marks: only there are the components read again after it.
    // 24 bits in round-to-nearest first, the word a game's graphics library leaves on its
    // threads: one test of the word.
    if (word.SingleNearest()) [[likely]] {
      if (VectorRoutinesBounded(p)) [[likely]] {
        // The sum of squares of bounded components is not negative (a zero's square is +0), so
        // its estimate runs in float.
        if (InvSqrtImageConstants()) [[likely]] {
          // The components loaded again as floats (the range test read them as integers), the
          // steps in the lowest lanes.
          const __m128 x = _mm_load_ss(&p.x), y = _mm_load_ss(&p.y), z = _mm_load_ss(&p.z);
          const __m128 lengthSquared =
              _mm_add_ss(_mm_add_ss(_mm_mul_ss(x, x), _mm_mul_ss(y, y)), _mm_mul_ss(z, z));
          // With the image's factor and offset the estimate needs no range test: the sum is zero
          // or within [2^-100, 3 * 2^100], and the estimate falls as the sum's bits grow, from
          // 0x5F375A00 for zero (in [2^63, 2^64)) through 0x58775A00 for 2^-100 (just below
          // 2^50) to 0x26175A00 for 3 * 2^100 (just above 2^-51).
          const __m128 s = InvSqrtApproxImageSingleNearest(lengthSquared);
          if (!guest::kMarkUnwrittenArguments || VectorRoutinesBounded(p)) [[likely]] {
            const __m128 xy = _mm_mul_ps(VectorRoutinesXY(p), _mm_shuffle_ps(s, s, 0));
            return VectorRoutinesStoreNormalized(
                self, result,
                {_mm_cvtss_f32(xy), _mm_cvtss_f32(_mm_shuffle_ps(xy, xy, _MM_SHUFFLE(1, 1, 1, 1))),
                 _mm_cvtss_f32(_mm_mul_ss(_mm_load_ss(&p.z), s))});
          }
        } else {
          const Vec3f q = p;
          const float s = InvSqrtApproxSingleNearest((q.x * q.x + q.y * q.y) + q.z * q.z);
          const Vec3f v = guest::kMarkUnwrittenArguments ? memory::Ref<Vec3f>(self) : q;
          if (VectorRoutinesEstimateBounded(s) && (!guest::kMarkUnwrittenArguments || VectorRoutinesBounded(v)))
            return VectorRoutinesStoreNormalized(self, result, {v.x * s, v.y * s, v.z * s});
        }
      }
    } else if (!word.Single()) {
      // The estimate is a float's value, so each scaling's double product of two floats is exact
      // and its rounding to float is the float product.
      const Vec3f q = p;
      const float lengthSquared = float((double(q.x) * q.x + double(q.y) * q.y) + double(q.z) * q.z);
      // With the image's factor and offset the estimate's steps run in integer registers; a sum
      // with its sign bit set (only a NaN's), which reads the image's 2^32, and any other factor
      // or offset take the double steps.
      float s;
      if (InvSqrtImageConstants() && !std::signbit(lengthSquared)) [[likely]]
        s = InvSqrtApproxImageWide(lengthSquared);
      else
        s = InvSqrtApproxWide(lengthSquared);
      const Vec3f v = guest::kMarkUnwrittenArguments ? memory::Ref<Vec3f>(self) : q;
      return VectorRoutinesStoreNormalized(self, result, {v.x * s, v.y * s, v.z * s});
    }
  }
  return c.Then<&VectorRoutinesNormalizeAnyWord>(self, result);
}
GUEST_ROUTINE(0x1732C, Vec3f::Normalize, guest::Thiscall);

uint32_t Vec3f::Add(uint32_t self, uint32_t result, uint32_t b) {
  const Vec3f p = memory::Ref<Vec3f>(self);
  const Vec3f q = memory::Ref<Vec3f>(b);
  memory::Ref<Vec3f>(result) = {p.x + q.x, p.y + q.y, p.z + q.z};
  return result;
}
GUEST_ROUTINE(0x172D8, Vec3f::Add, guest::Thiscall);

}  // namespace math
