/*
 * Measures and normalises 2D and 3D vectors, takes dot products of point differences, normalises,
 * builds and multiplies quaternions, and empties and merges boxes. Routines take records as guest
 * addresses, reach them through memory::Ref and work in place or write to a result address, which
 * they hand back. Some steps run in plain float; others pass through fpu::Round with the context,
 * so their result depends on its control word, and regrouping terms can change the last bits. Both
 * ways into the quaternion normalisation end in one scaling helper.
 */
#include "title/math/vectors.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/math/constants.h"
#include "title/math/entries.h"

namespace math {
namespace {

// Steps 2 and 3 of the quaternion normalisation, from the root of the squared length.
void ScaleQuaternionByInverse(const X86Context& c, uint32_t q, double root) {
  Quaternion& v = memory::Ref<Quaternion>(q);
  // A root of zero makes the inverse infinite, and a zero component times it becomes NaN.
  const double inv = fpu::Round(c, double(kOne()) / root);
  v.w = float(fpu::Round(c, double(v.w) * inv));
  v.x = float(fpu::Round(c, double(v.x) * inv));
  v.y = float(fpu::Round(c, double(v.y) * inv));
  v.z = float(fpu::Round(c, double(v.z) * inv));
}

}  // namespace

double Vec3Length(uint32_t v) {
  const Vec3f& p = memory::Ref<Vec3f>(v);
  // The sum is cut to float before the root, but the root itself is returned as a double,
  // unrounded.
  const float s = (p.x * p.x + p.y * p.y) + p.z * p.z;
  return std::sqrt(double(s));
}
GUEST_ROUTINE(0x112B8, Vec3Length, guest::Cdecl);

// The length is left on the x87 stack for the callers that want it.
double Vec3Normalize(uint32_t v) {
  const float len = float(Vec3Length(v));
  // No zero test: a zero vector returns length 0 and its components become NaN. For (3, 0, 4) the
  // length is 5 and the inverse 0.2, giving about (0.6, 0, 0.8).
  const float inv = 1.0f / len;
  Vec3f& p = memory::Ref<Vec3f>(v);
  p.x = p.x * inv;
  p.y = p.y * inv;
  p.z = p.z * inv;
  return len;
}
GUEST_ROUTINE(0x112FF, Vec3Normalize, guest::Cdecl);

double Vec3Distance(uint32_t a, uint32_t b) {
  const Vec3f& p = memory::Ref<Vec3f>(a);
  const Vec3f& q = memory::Ref<Vec3f>(b);
  const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
  const float s = (dx * dx + dy * dy) + dz * dz;
  return std::sqrt(double(s));
}
GUEST_ROUTINE(0x11343, Vec3Distance, guest::Cdecl);

double Vec3DistanceSquared(const X86Context& c, uint32_t a, uint32_t b) {
  const Vec3f& p = memory::Ref<Vec3f>(a);
  const Vec3f& q = memory::Ref<Vec3f>(b);
  const double dx = fpu::Round(c, double(p.x) - q.x);
  const double dy = fpu::Round(c, double(p.y) - q.y);
  const double dz = fpu::Round(c, double(p.z) - q.z);
  const double xy = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
  return fpu::Round(c, xy + fpu::Round(c, dz * dz));
}
GUEST_ROUTINE(0x1139B, Vec3DistanceSquared, guest::Cdecl);

uint32_t Vec2f::Normalize(X86Context& c, uint32_t self, uint32_t result) {
  Vec2f& v = memory::Ref<Vec2f>(self);
  const float s = v.y * v.y + v.x * v.x;
  const double inv = kInvSqrtApprox(c, s);
  // Both components are computed before either store, so result may be the same address as self,
  // which is overwritten too.
  const Vec2f n = {float(fpu::Round(c, double(v.x) * inv)), float(fpu::Round(c, double(v.y) * inv))};
  v = n;
  memory::Ref<Vec2f>(result) = n;
  return result;
}
GUEST_ROUTINE(0x37395, Vec2f::Normalize, guest::Thiscall);

// The dot product of b with (cArg - a), summed z, y, then x. With a = (0, 0, 1), b = (0, 0, 2) and
// cArg = (0, 0, 4) it gives 2 * 3 = 6.
double DotOfDifference(const X86Context& c, uint32_t a, uint32_t b, uint32_t cArg) {
  const Vec3f& p = memory::Ref<Vec3f>(a);
  const Vec3f& n = memory::Ref<Vec3f>(b);
  const Vec3f& q = memory::Ref<Vec3f>(cArg);
  const double z = fpu::Round(c, double(n.z) * fpu::Round(c, double(q.z) - p.z));
  const double y = fpu::Round(c, double(n.y) * fpu::Round(c, double(q.y) - p.y));
  const double x = fpu::Round(c, double(n.x) * fpu::Round(c, double(q.x) - p.x));
  return fpu::Round(c, fpu::Round(c, z + y) + x);
}
GUEST_ROUTINE(0x37531, DotOfDifference, guest::Cdecl);

double DotOfDifference2D(const X86Context& c, uint32_t a, uint32_t b, uint32_t cArg) {
  const Vec2f& p = memory::Ref<Vec2f>(a);
  const Vec2f& n = memory::Ref<Vec2f>(b);
  const Vec2f& q = memory::Ref<Vec2f>(cArg);
  const double y = fpu::Round(c, double(n.y) * fpu::Round(c, double(q.y) - p.y));
  const double x = fpu::Round(c, double(n.x) * fpu::Round(c, double(q.x) - p.x));
  return fpu::Round(c, y + x);
}
GUEST_ROUTINE(0x3755A, DotOfDifference2D, guest::Cdecl);

void Quaternion::Normalize(const X86Context& c, uint32_t q) {
  const Quaternion& v = memory::Ref<Quaternion>(q);
  const float s = ((v.x * v.x + v.y * v.y) + v.z * v.z) + v.w * v.w;
  ScaleQuaternionByInverse(c, q, std::sqrt(double(s)));
}
GUEST_ROUTINE(0x373DD, Quaternion::Normalize, guest::Cdecl);

// The instruction after the square root: the root on the x87 stack, the quaternion in the
// routine's own argument slot.
void QuaternionNormalizeAfterRoot(X86Context& c) {
  const double root = c.FpuPop();
  ScaleQuaternionByInverse(c, memory::Load32(c.esp + 4), root);
  // Drops only the return address; the argument stays for the caller to remove, as in a Cdecl
  // return.
  c.esp += 4;
}
GUEST_ROUTINE(0x37437, QuaternionNormalizeAfterRoot, guest::Raw);

uint32_t Quaternion::SetAxisAngle(X86Context& c, uint32_t out, int32_t angle, float x, float y, float z) {
  const double sum = fpu::Round(c, fpu::Round(c, fpu::Round(c, double(x) * x) + fpu::Round(c, double(y) * y)) +
                                fpu::Round(c, double(z) * z));
  const double len = std::sqrt(sum);
  const float inv = float(fpu::Round(c, double(kOne()) / len));
  // Only the low 16 bits count, read as signed, and 65536 units make a full turn. A quarter turn,
  // 0x4000, halves to 0x2000, so w is about 0.707; 0xC000 is -16384 and halves to -8192.
  const int32_t half = int32_t(int16_t(angle)) >> 1;
  const float s = float(kSinAngle16(c, half));
  Quaternion& q = memory::Ref<Quaternion>(out);
  q.w = float(kCosAngle16(c, half));
  // The axis need not be unit length, since its inverse length is folded into the sine; a zero
  // axis yields NaN components.
  const float k = s * inv;
  q.x = k * x;
  q.y = k * y;
  q.z = k * z;
  return out;
}
GUEST_ROUTINE(0x38A6A, Quaternion::SetAxisAngle, guest::Cdecl);

uint32_t Quaternion::Multiply(uint32_t out, uint32_t a, uint32_t b) {
  // Copies, so out may be a or b.
  const Quaternion p = memory::Ref<Quaternion>(a);
  const Quaternion q = memory::Ref<Quaternion>(b);
  Quaternion t;
  // The product a * b, where order matters: x-axis (1, 0, 0, 0) times y-axis (0, 1, 0, 0) gives z
  // = 1, and swapping them gives z = -1.
  t.w = p.w * q.w - (p.x * q.x + (p.y * q.y + p.z * q.z));
  t.x = p.w * q.x + (q.w * p.x + (p.y * q.z - q.y * p.z));
  t.y = q.w * p.y + (p.w * q.y + (p.z * q.x - q.z * p.x));
  t.z = p.w * q.z + (q.w * p.z + (q.y * p.x - q.x * p.y));
  memory::Ref<Quaternion>(out) = t;
  return out;
}
GUEST_ROUTINE(0x38AE4, Quaternion::Multiply, guest::Cdecl);

uint32_t Bounds3f::SetEmpty(uint32_t box) {
  Bounds3f& b = memory::Ref<Bounds3f>(box);
  b.minX = b.minY = b.minZ = kEmptyBoxMin();
  b.maxX = b.maxY = b.maxZ = kEmptyBoxMax();
  return box;
}
GUEST_ROUTINE(0x37F04, Bounds3f::SetEmpty, guest::Cdecl);

// Strict comparisons: equal values and NaN leave the box as it is.
uint32_t Bounds3f::Merge(uint32_t box, uint32_t other) {
  Bounds3f& b = memory::Ref<Bounds3f>(box);
  const Bounds3f& o = memory::Ref<Bounds3f>(other);
  // Minimums only fall and maximums only rise: an x range of 0..2 merged with 1..5 becomes 0..5.
  if (b.minX > o.minX) b.minX = o.minX;
  if (b.minY > o.minY) b.minY = o.minY;
  if (b.minZ > o.minZ) b.minZ = o.minZ;
  if (o.maxX > b.maxX) b.maxX = o.maxX;
  if (o.maxY > b.maxY) b.maxY = o.maxY;
  if (o.maxZ > b.maxZ) b.maxZ = o.maxZ;
  return box;
}
GUEST_ROUTINE(0x37E42, Bounds3f::Merge, guest::Cdecl);

}  // namespace math
