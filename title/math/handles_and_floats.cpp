#include "title/math/handles_and_floats.h"

#include <emmintrin.h>
#include <bit>
#include <cmath>
#include <cstring>

#include "host/runtime/fpu.h"

namespace math {
namespace {

constexpr guest::Entry<0xD0246, guest::Cdecl, void(uint32_t handle, uint32_t target)> kObjectHandleSet;
constexpr guest::Entry<0x528A8, guest::Cdecl, void(uint32_t head)> kHandlesReleaseLinks;

}  // namespace

uint32_t ObjectHandle::Init(X86Context& c, uint32_t self) {
  memory::Store32(self, 0);
  kObjectHandleSet(c, self, 0);
  return self;
}
GUEST_ROUTINE(0x13C80, ObjectHandle::Init, guest::Thiscall);

uint32_t ObjectHandle::InitFrom(X86Context& c, uint32_t self, uint32_t target) {
  memory::Store32(self, 0);
  kObjectHandleSet(c, self, target);
  return self;
}
GUEST_ROUTINE(0x13C94, ObjectHandle::InitFrom, guest::Thiscall);

void ObjectHandle::Destroy(X86Context& c, uint32_t self) { kHandlesReleaseLinks(c, self); }
GUEST_ROUTINE(0x13CAC, ObjectHandle::Destroy, guest::Thiscall);

uint32_t HitRecord::Construct(X86Context& c, uint32_t self, uint32_t object) {
  ObjectHandle::InitFrom(c, self + offsetof(HitRecord, target), object);
  ObjectHandle::Init(c, self + offsetof(HitRecord, source));
  HitRecord& r = memory::Ref<HitRecord>(self);
  r.strength = 0.0f;
  for (uint32_t& w : r.words) w = 0;
  r.flagA = 0;
  r.flagB = 1;
  return self;
}
GUEST_ROUTINE(0x13CB4, HitRecord::Construct, guest::Thiscall);

void HitRecord::Destroy(X86Context& c, uint32_t self) {
  kHandlesReleaseLinks(c, self + offsetof(HitRecord, source));
  kHandlesReleaseLinks(c, self + offsetof(HitRecord, target));
}
GUEST_ROUTINE(0x13CF1, HitRecord::Destroy, guest::Thiscall);

uint32_t GetWord44(uint32_t self) { return memory::Load32(self + 44); }
GUEST_ROUTINE(0x13C7C, GetWord44, guest::Thiscall);

double Powf(float a, float b) { return std::pow(double(a), double(b)); }
GUEST_ROUTINE(0x1436F, Powf, guest::Cdecl);

double Fmodf(float a, float b) { return std::fmod(double(a), double(b)); }
GUEST_ROUTINE(0x14302, Fmodf, guest::Cdecl);

// The raw estimate, no refinement step. The result's bits also stay in the argument slot,
// where the routine built them.
double InvSqrtApprox(X86Context& c, float x) {
  int32_t word;
  std::memcpy(&word, &x, 4);
  double u = double(word);
  if (word < 0) u = fpu::Round(c, u + double(kTwoTo32()));
  double r = fpu::Round(c, double(kInvSqrtFactor()) * u);
  r = fpu::Round(c, r + double(kInvSqrtOffset()));
  // The truncated value's low word are the result's bits. While the value fits in 32 bits the
  // SSE unit's own truncation gives them without a trip through the integer registers.
  const float result = std::fabs(r) < 2147483648.0
                           ? _mm_cvtss_f32(_mm_castsi128_ps(_mm_cvttpd_epi32(_mm_set_sd(r))))
                           : std::bit_cast<float>(fpu::Truncate(r));
  memory::StoreF32(c.esp + 4, result);
  return result;
}
GUEST_ROUTINE(0x14616, InvSqrtApprox, guest::Cdecl);

uint32_t ClearBlock48(uint32_t block) {
  memory::FillGuest(block, 0, 48);
  return block;
}
GUEST_ROUTINE(0x1467B, ClearBlock48, guest::Thiscall);

}  // namespace math
