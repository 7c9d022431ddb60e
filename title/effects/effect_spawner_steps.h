#pragma once
// Steps that the effect spawners, the effect objects and the kind effect operations share:
// vector arithmetic on the x87 unit, random vectors drawn into guest locals, one emission of a
// particle template and a normalised copy of a vector.

#include <climits>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"

namespace effects::steps {

using math::Vec3f;

// The vector that effects pass wherever a particle has no velocity of its own; nothing writes it.
inline constexpr uint32_t kNoVelocity = 0x2AFA3C;

// ORs bits into an object's low state word; the high word is written back unchanged.
inline void AddLowStateBits(X86Context& c, uint32_t object, uint32_t bits) {
  const uint64_t mask = core::kGetStateMask(c, object);
  core::kSetStateMask(c, object, uint32_t(mask) | bits, uint32_t(mask >> 32));
}

inline double R(const X86Context& c, double v) { return fpu::Round(c, v); }

// A count from a float product, rounded half away from zero: the half (the image's 0.5) is
// added with the product's sign and the sum truncated; a product out of range gives a negative.
inline int32_t RoundHalfAway(const X86Context& c, double product) {
  constexpr guest::ImageConstant<float, 0x1B4990> half;
  const double h = product < 0.0 ? -double(half()) : double(half());
  const double v = R(c, product + h);
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return fpu::Truncate(v);
}

// v * k, each component one x87 product stored as a float.
inline Vec3f Scale(const X86Context& c, const Vec3f& v, double k) {
  return {float(R(c, double(v.x) * k)), float(R(c, double(v.y) * k)), float(R(c, double(v.z) * k))};
}
inline Vec3f Add(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  return {float(R(c, double(a.x) + b.x)), float(R(c, double(a.y) + b.y)), float(R(c, double(a.z) + b.z))};
}
inline Vec3f Sub(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  return {float(R(c, double(a.x) - b.x)), float(R(c, double(a.y) - b.y)), float(R(c, double(a.z) - b.z))};
}
// p + v * k, the product kept on the x87 stack before the sum.
inline Vec3f AddScaled(const X86Context& c, const Vec3f& p, const Vec3f& v, double k) {
  return {float(R(c, double(p.x) + R(c, double(v.x) * k))), float(R(c, double(p.y) + R(c, double(v.y) * k))),
          float(R(c, double(p.z) + R(c, double(v.z) * k)))};
}

inline Vec3f LoadVec(uint32_t at) { return memory::Ref<Vec3f>(at); }

// One of the random vectors that fill the vector they are given (RandomInUnitSphere,
// RandomVector3 and the like), drawn into a guest local.
template <uint32_t At>
Vec3f DrawVector(X86Context& c) {
  constexpr guest::Entry<At, guest::Cdecl, uint32_t(uint32_t out)> draw;
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  draw(c, v.address);
  return *v;
}
inline Vec3f Sphere(X86Context& c) { return DrawVector<0xE7B8F>(c); }
inline Vec3f Direction(X86Context& c) { return DrawVector<0xE7C24>(c); }
// Vec3f::SetRandomInUnitSphere on a zeroed local.
inline Vec3f Ball(X86Context& c) {
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  math::kSetRandomInUnitSphere(c, v.address);
  return *v;
}
// The low 16 bits of one RandomNext draw.
inline uint32_t Draw16(X86Context& c) { return math::kRandomNext(c) & 0xFFFF; }

// A copy of v normalised with the title's approximate normalisation.
inline Vec3f NormalizedCopy(X86Context& c, const Vec3f& v) {
  guest::StackFrame frame(c);
  auto copy = frame.New<Vec3f>();
  auto result = frame.New<Vec3f>();
  *copy = v;
  math::kVec3fNormalize(c, copy.address, result.address);
  return *result;
}
// A copy of v normalised by its length (Vec3Normalize).
inline Vec3f DividedByLength(X86Context& c, const Vec3f& v) {
  guest::StackFrame frame(c);
  auto copy = frame.New<Vec3f>();
  *copy = v;
  math::kVec3Normalize(c, copy.address);
  return *copy;
}

// DrawableDef::Emit of a template at a point with a velocity and a pre-age.
inline void Emit(X86Context& c, uint32_t def, const Vec3f& at, const Vec3f& velocity, float preAge = 0.0f) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  auto v = frame.New<Vec3f>();
  *p = at;
  *v = velocity;
  script::kEmit(c, def, p.address, v.address, preAge);
}
// The same with the shared vector of no velocity.
inline void EmitStill(X86Context& c, uint32_t def, const Vec3f& at) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  *p = at;
  script::kEmit(c, def, p.address, kNoVelocity, 0.0f);
}

}  // namespace effects::steps
