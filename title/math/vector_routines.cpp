// The vector routines that the whole title calls: cross product, squared length, the
// approximate normalisation and the sum.

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "title/math/handles_and_floats.h"
#include "title/math/vector.h"

namespace math {
namespace {

constexpr guest::InlineEntry<0x14616, guest::Cdecl, double(float x), &InvSqrtApprox> kVectorRoutinesInvSqrtApprox;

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
[[gnu::always_inline]] inline double VectorRoutinesLengthSquared(const X86Context& c, const Vec3f& v) {
  const double xy = fpu::Round(c, fpu::Round(c, double(v.x) * v.x) + fpu::Round(c, double(v.y) * v.y));
  return fpu::Round(c, xy + fpu::Round(c, double(v.z) * v.z));
}

}  // namespace

double Vec3f::LengthSquared(const X86Context& c, uint32_t self) {
  return VectorRoutinesLengthSquared(c, memory::Ref<Vec3f>(self));
}
GUEST_ROUTINE(0x1730D, Vec3f::LengthSquared, guest::Thiscall);

// No zero test: a zero vector stays zero (the estimate for 0 is finite). The result is
// near unit length, within the estimate's accuracy.
uint32_t Vec3f::Normalize(X86Context& c, uint32_t self, uint32_t result) {
  const double s = kVectorRoutinesInvSqrtApprox(c, float(VectorRoutinesLengthSquared(c, memory::Ref<Vec3f>(self))));
  // The copy to the result is of the values just stored, taken from registers rather than read
  // back from the stores.
  Vec3f& v = memory::Ref<Vec3f>(self);
  const Vec3f n = {float(fpu::Round(c, double(v.x) * s)), float(fpu::Round(c, double(v.y) * s)),
                   float(fpu::Round(c, double(v.z) * s))};
  v = n;
  memory::Ref<Vec3f>(result) = n;
  return result;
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
