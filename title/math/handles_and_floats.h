#pragma once
// Small routines the whole title shares: the initialisers of object handle members, the
// hit record, a field accessor, and float wrappers over the C runtime with the bit-trick
// inverse square root.

#include <emmintrin.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"

namespace math {

// A weak reference to a game object: 0 when empty, else the link node whose value is the
// target. Its get and set belong to the world objects; its initialisers are here.
struct ObjectHandle {
  uint32_t node;

  static uint32_t Init(X86Context& c, uint32_t self);
  static uint32_t InitFrom(X86Context& c, uint32_t self, uint32_t target);
  static void Destroy(X86Context& c, uint32_t self);  // ObjectHandle::~ObjectHandle
};
static_assert(sizeof(ObjectHandle) == 4);

// A hit: a handle to the object hit, a second handle empty at first, and a strength
// (+8) that the hit reactions read. Users embed it; +12 and the bytes after +33 belong to
// them.
struct HitRecord {
  ObjectHandle target;
  ObjectHandle source;
  float strength;
  uint32_t userWord;
  uint32_t words[4];
  uint8_t flagA;
  uint8_t flagB;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t object);  // HitRecord::HitRecord
  static void Destroy(X86Context& c, uint32_t self);                         // HitRecord::~HitRecord
};
static_assert(offsetof(HitRecord, strength) == 8 && offsetof(HitRecord, words) == 16 &&
              offsetof(HitRecord, flagA) == 32 && offsetof(HitRecord, flagB) == 33);

// The bit trick's factor (-0.5) and offset, and 2^32 to read a word as unsigned.
GUEST_IMAGE_VALUE(float, kInvSqrtFactor, 0x1B4950);
GUEST_IMAGE_VALUE(float, kInvSqrtOffset, 0x1B494C);
GUEST_IMAGE_VALUE(float, kTwoTo32, 0x1B47A0);

uint32_t GetWord44(uint32_t self);
double Powf(float a, float b);
double Fmodf(float a, float b);
// The raw estimate, no refinement step: its value, which callers that run it in line use.
//
// At 24 bits in round-to-nearest and for a word that is not negative, the steps run in float with
// the x87's bits. The product of the factor and the word, rounded once to double as every step
// is, is rounded to 24 bits by its conversion to float; one below float's normal range is a
// multiple of float's smallest step, held exactly. The sum of two floats, rounded to double and
// then to 24 bits, is their float sum (a double holds more than twice a float's bits plus two).
// Only a product or a sum past float's largest value differs (infinite in float, finite in the
// x87's wider exponent range), and both then truncate to the indefinite value, whose low word is
// the same 0.
//
// The steps of the two common words are helpers of their own, kept in line wherever they are
// called, so that a caller that has tested the word itself runs them with no call and no test
// of the word again.
//
// At 53 and 64 bits no step rounds.
[[gnu::always_inline]] inline float InvSqrtApproxWide(float x) {
  int32_t word;
  std::memcpy(&word, &x, 4);
  const double u = word < 0 ? double(word) + double(kTwoTo32()) : double(word);
  return std::bit_cast<float>(fpu::Truncate(double(kInvSqrtFactor()) * u + double(kInvSqrtOffset())));
}
// At 24 bits in round-to-nearest, for a float whose sign bit is clear. The truncated value's
// low word are the result's bits: from a float, the 64-bit truncation of the float itself
// (fpu::Truncate's, with no conversion to double before it). Where the factor is -0.5, as the
// image's is, the product is the float product of the word rounded to float: scaling by a power
// of two, exact here (the word is below 2^31), commutes with the rounding.
[[gnu::always_inline]] inline float InvSqrtApproxSingleNearest(float x) {
  int32_t word;
  std::memcpy(&word, &x, 4);
  const float factor = kInvSqrtFactor();
  float product;
  if (std::bit_cast<uint32_t>(factor) == std::bit_cast<uint32_t>(-0.5f)) [[likely]]
    product = float(word) * -0.5f;
  else
    product = float(double(factor) * double(word));
  const float r = product + kInvSqrtOffset();
  return std::bit_cast<float>(uint32_t(uint64_t(_mm_cvttss_si64(_mm_set_ss(r)))));
}
// The image's own factor and offset (the nearest float to 0x5F3759DF), which the image keeps side
// by side: whether the image holds them is one load of the pair and one compare.
inline constexpr float kInvSqrtImageFactor = -0.5f, kInvSqrtImageOffset = 1597463040.0f;
[[gnu::always_inline]] inline bool InvSqrtImageConstants() {
  static_assert(kInvSqrtFactor.kAddress == kInvSqrtOffset.kAddress + 4, "the offset, then the factor");
  constexpr uint64_t kPair = uint64_t(std::bit_cast<uint32_t>(kInvSqrtImageFactor)) << 32 |
                             std::bit_cast<uint32_t>(kInvSqrtImageOffset);
  return memory::Load64(kInvSqrtOffset.kAddress) == kPair;
}
// InvSqrtApproxSingleNearest once InvSqrtImageConstants() has found the image's factor and
// offset, on the float in the lowest lane (the other lanes' results are of no use). For a word
// in [0, 2^31) the sum lies in (2^29, 2^31), so its truncation to 32 bits is the 64-bit one's
// low word; the steps stay in vector registers: the word converted where it is, the sum
// truncated where it is.
[[gnu::always_inline]] inline __m128 InvSqrtApproxImageSingleNearest(__m128 x) {
  const __m128 word = _mm_cvtepi32_ps(_mm_castps_si128(x));
  const __m128 r = _mm_add_ss(_mm_mul_ss(word, _mm_set_ss(kInvSqrtImageFactor)), _mm_set_ss(kInvSqrtImageOffset));
  return _mm_castsi128_ps(_mm_cvttps_epi32(r));
}
// InvSqrtApproxWide once InvSqrtImageConstants() has found the image's factor and offset, for a
// float whose sign bit is clear, in integer registers: the double steps are exact there (half the
// word and the offset less it are integers or halves below 2^31, the sum above 2^29), so the
// truncation is the offset less half the word rounded up.
[[gnu::always_inline]] inline float InvSqrtApproxImageWide(float x) {
  uint32_t word;
  std::memcpy(&word, &x, 4);
  return std::bit_cast<float>(uint32_t(kInvSqrtImageOffset) - (word + 1) / 2);
}
inline double InvSqrtApproxValue(const X86Context& c, float x) {
  int32_t word;
  std::memcpy(&word, &x, 4);
  const fpu::HeldWord held(c);
  if (!held.Single()) return InvSqrtApproxWide(x);
  if (held.SingleNearest() && word >= 0) return InvSqrtApproxSingleNearest(x);
  const float factor = kInvSqrtFactor(), offset = kInvSqrtOffset();
  double u = double(word);
  if (word < 0) u = fpu::Round(c, u + double(kTwoTo32()));
  double r = fpu::Round(c, double(factor) * u);
  r = fpu::Round(c, r + double(offset));
  return std::bit_cast<float>(fpu::Truncate(r));
}
// The bound routine: the estimate, whose bits also stay in the argument slot, where the routine
// built them (a guest caller's slot; a direct call wrote none).
inline double InvSqrtApprox(X86Context& c, float x) {
  const float result = float(InvSqrtApproxValue(c, x));
  memory::StoreF32(c.esp + 4, result);
  return result;
}
uint32_t ClearBlock48(uint32_t block);

}  // namespace math
