/*
 * Binds small shared routines to fixed guest addresses. Objects are passed as guest addresses and
 * reached through memory:: calls, not host pointers. A handle is set up in two stages, the word
 * zeroed and then kObjectHandleSet called with the target, and it is given up through
 * kReleaseLinks. A hit record builds and releases its two handles by the same routes, so its
 * memory must go through Construct before Destroy.
 */
#include "title/math/handles_and_floats.h"
#include "title/math/entries.h"

#include <emmintrin.h>
#include <bit>
#include <cmath>
#include <cstring>

#include "host/runtime/fpu.h"

namespace math {

uint32_t ObjectHandle::Init(X86Context& c, uint32_t self) {
  // The word may hold anything at this point; zeroing it first means the set finds an empty
  // handle, not a stray node.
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

void ObjectHandle::Destroy(X86Context& c, uint32_t self) { kReleaseLinks(c, self); }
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
  // Released in the reverse of Construct's order, which builds target before source.
  kReleaseLinks(c, self + offsetof(HitRecord, source));
  kReleaseLinks(c, self + offsetof(HitRecord, target));
}
GUEST_ROUTINE(0x13CF1, HitRecord::Destroy, guest::Thiscall);

uint32_t GetWord44(uint32_t self) { return memory::Load32(self + 44); }
GUEST_ROUTINE(0x13C7C, GetWord44, guest::Thiscall);

double Powf(float a, float b) { return std::pow(double(a), double(b)); }
GUEST_ROUTINE(0x1436F, Powf, guest::Cdecl);

double Fmodf(float a, float b) { return std::fmod(double(a), double(b)); }
GUEST_ROUTINE(0x14302, Fmodf, guest::Cdecl);

// Defined in the header, so that callers that can see it run it in line (guest::InlineEntry).
GUEST_ROUTINE(0x14616, InvSqrtApprox, guest::Cdecl);

uint32_t ClearBlock48(uint32_t block) {
  memory::FillGuest(block, 0, 48);
  return block;
}
GUEST_ROUTINE(0x1467B, ClearBlock48, guest::Thiscall);

}  // namespace math
