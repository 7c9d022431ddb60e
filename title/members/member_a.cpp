// MemberA's routines: construction, reset, the model and its part mask, and the accessors
// its table hands out.

#include "title/members/member_a.h"
#include "title/core/entries.h"

#include "host/runtime/globals.h"

namespace members {
namespace {

using guest::Thiscall;

// Read from the image and not written as a literal, so construction and reset give whatever float
// lies at this address; a test has to plant 1.0 there first.
constexpr guest::ImageConstant<float, 0x1B3D70> kMemberAOne;
// The part mask of a model record for a set of variant bits (low word in eax, high in edx).

void MemberAClear(MemberA& a) {
  // The table word, word4, the padding and both floats are left alone, so each caller sets the
  // floats itself.
  a.maskLow = a.maskHigh = 0;
  a.model = 0;
  a.word20 = 0;
  a.variantBits = 0;
  a.word28 = 0;
  a.word32 = 0;
  a.flag36 = 0;
}

}  // namespace

uint32_t MemberA::Construct(uint32_t self) {
  MemberA& a = memory::Ref<MemberA>(self);
  a.vtable = kMemberAVtable;
  MemberAClear(a);
  a.float40 = 0.0f;
  a.float44 = kMemberAOne();
  return self;
}
GUEST_ROUTINE(0x1084DF, MemberA::Construct, Thiscall);

void MemberA::Destroy(uint32_t self) { memory::Ref<MemberA>(self).vtable = kMemberAVtable; }
GUEST_ROUTINE(0x10513A, MemberA::Destroy, Thiscall);

// Ends in the same state as Construct but does not store the table word, so it suits only a member
// that has been built already.
void MemberA::Reset(uint32_t self) {
  MemberA& a = memory::Ref<MemberA>(self);
  a.float40 = 0.0f;
  MemberAClear(a);
  a.float44 = kMemberAOne();
}
GUEST_ROUTINE(0x105141, MemberA::Reset, Thiscall);

// The stored variant bits are not applied: a new model shows its plain mask.
void MemberA::SetModel(X86Context& c, uint32_t self, uint32_t model) {
  memory::Ref<MemberA>(self).model = model;
  // A zero model skips the call and gives mask 0, which selects no parts. GetVariantBits still
  // reports the older bits afterwards, although the new mask was asked for with bits 0.
  const uint64_t mask = model ? core::kModelPartMask(c, model, 0) : 0;
  MemberA& a = memory::Ref<MemberA>(self);
  // The 64-bit mask is split over two words: 0x0000123400005008 leaves 0x5008 in maskLow and
  // 0x1234 in maskHigh.
  a.maskLow = uint32_t(mask);
  a.maskHigh = uint32_t(mask >> 32);
}
GUEST_ROUTINE(0x105171, MemberA::SetModel, Thiscall);

uint32_t MemberA::GetWord20(uint32_t self) { return memory::Ref<MemberA>(self).word20; }
GUEST_ROUTINE(0x10519C, MemberA::GetWord20, Thiscall);

void MemberA::SetWord20(uint32_t self, uint32_t value) { memory::Ref<MemberA>(self).word20 = value; }
GUEST_ROUTINE(0x1051A0, MemberA::SetWord20, Thiscall);

uint64_t MemberA::GetModelMask(uint32_t self) {
  const MemberA& a = memory::Ref<MemberA>(self);
  // The cast must come before the shift, since shifting a 32-bit value by 32 is undefined.
  return (uint64_t(a.maskHigh) << 32) | a.maskLow;
}
GUEST_ROUTINE(0x1051AA, MemberA::GetModelMask, Thiscall);

void MemberA::SetModelMask(uint32_t self, uint32_t low, uint32_t high) {
  MemberA& a = memory::Ref<MemberA>(self);
  // The mask given here does not come from the variant table, so the stored bits are dropped and
  // GetVariantBits answers 0.
  a.variantBits = 0;
  a.maskLow = low;
  a.maskHigh = high;
}
GUEST_ROUTINE(0x1051B1, MemberA::SetModelMask, Thiscall);

uint32_t MemberA::GetVariantBits(uint32_t self) { return memory::Ref<MemberA>(self).variantBits; }
GUEST_ROUTINE(0x1051C6, MemberA::GetVariantBits, Thiscall);

// Without a model the bits are not kept.
void MemberA::SetVariantBits(X86Context& c, uint32_t self, uint32_t bits) {
  const uint32_t model = memory::Ref<MemberA>(self).model;
  // Leaving here also keeps the mask and any earlier bits as they were.
  if (model == 0) return;
  memory::Ref<MemberA>(self).variantBits = bits;
  // The mask is built anew from the model and not merged into the old one, so bits 0 brings back
  // the plain mask that SetModel gives.
  const uint64_t mask = core::kModelPartMask(c, model, bits);
  MemberA& a = memory::Ref<MemberA>(self);
  a.maskLow = uint32_t(mask);
  a.maskHigh = uint32_t(mask >> 32);
}
GUEST_ROUTINE(0x1051CA, MemberA::SetVariantBits, Thiscall);

uint32_t MemberA::GetWord32(uint32_t self) { return memory::Ref<MemberA>(self).word32; }
GUEST_ROUTINE(0x1051EE, MemberA::GetWord32, Thiscall);

uint8_t MemberA::GetFlag36(uint32_t self) { return memory::Ref<MemberA>(self).flag36; }
GUEST_ROUTINE(0x1051F2, MemberA::GetFlag36, Thiscall);

// Only the low byte is kept: 0x1234567C stores 0x7C, and the padding after it is not written.
void MemberA::SetFlag36(uint32_t self, uint32_t value) { memory::Ref<MemberA>(self).flag36 = uint8_t(value); }
GUEST_ROUTINE(0x1051F6, MemberA::SetFlag36, Thiscall);

double MemberA::GetFloat40(uint32_t self) { return memory::Ref<MemberA>(self).float40; }
GUEST_ROUTINE(0x105200, MemberA::GetFloat40, Thiscall);

void MemberA::SetFloat40(uint32_t self, float value) { memory::Ref<MemberA>(self).float40 = value; }
GUEST_ROUTINE(0x105204, MemberA::SetFloat40, Thiscall);

double MemberA::GetFloat44(uint32_t self) { return memory::Ref<MemberA>(self).float44; }
GUEST_ROUTINE(0x105212, MemberA::GetFloat44, Thiscall);

void MemberA::SetFloat44(uint32_t self, float value) { memory::Ref<MemberA>(self).float44 = value; }
GUEST_ROUTINE(0x105216, MemberA::SetFloat44, Thiscall);

// Works on the bare offset because its classes share no type; for MemberA the assert in the header
// ties word32 to +32.
void SetMember32(uint32_t self, uint32_t value) { memory::Store32(self + 32, value); }
GUEST_ROUTINE(0x105234, SetMember32, Thiscall);

}  // namespace members
