// The entries of the hit-point members and the strike record's constructor. Each entry is one
// store or load; the owners do the hit arithmetic through the members' slots.

#include "title/world/hit_point_members.h"

#include "host/runtime/globals.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"

namespace world {
namespace {

using guest::Thiscall;

// Read from the image when it is called, so a member gets the value stored at that address at that
// moment.
constexpr guest::ImageConstant<float, 0x1B4B2C> kMemberGDefaultMaximum;

}  // namespace

uint32_t RefRecord::Construct(X86Context& c, uint32_t self, uint32_t object, uint32_t flags, uint32_t striker) {
  RefRecord& r = memory::Ref<RefRecord>(self);
  r.object = object;
  r.flags = flags;
  // The handle is initialised in place at +8. A striker of 0 is accepted and leaves a handle
  // without a target.
  math::kInitFrom(c, self + offsetof(RefRecord, striker), striker);
  RefRecord& s = memory::Ref<RefRecord>(self);
  s.result = 0;
  s.byte16 = 1;
  return self;
}
GUEST_ROUTINE(0xD7450, RefRecord::Construct, Thiscall);

// A new member has a maximum but 0 hit points left, so the owner must set the current value
// itself. pad10 and word12 keep whatever the memory held.
uint32_t MemberG::Construct(uint32_t self) {
  MemberG& m = memory::Ref<MemberG>(self);
  m.vtable = kMemberGVtable;
  m.maximum = kMemberGDefaultMaximum();
  m.word8 = 0;
  m.flagsLow = m.flagsHigh = 0;
  m.current = 0.0f;
  m.word28 = 0;
  return self;
}
GUEST_ROUTINE(0xD747A, MemberG::Construct, Thiscall);

// The table word and +12 are left as they are.
void MemberG::Reset(uint32_t self) {
  MemberG& m = memory::Ref<MemberG>(self);
  m.maximum = kMemberGDefaultMaximum();
  m.word8 = 0;
  m.flagsLow = m.flagsHigh = 0;
  m.current = 0.0f;
  m.word28 = 0;
}
GUEST_ROUTINE(0xD74A9, MemberG::Reset, Thiscall);

// The current value is not clamped when the maximum drops below it, and SetCurrent does not
// compare with the maximum either.
void MemberG::SetMaximum(uint32_t self, float value) { memory::Ref<MemberG>(self).maximum = value; }
GUEST_ROUTINE(0xD74D0, MemberG::SetMaximum, Thiscall);

void MemberG::SetFlags(uint32_t self, uint32_t low, uint32_t high) {
  MemberG& m = memory::Ref<MemberG>(self);
  m.flagsLow = low;
  m.flagsHigh = high;
}
GUEST_ROUTINE(0xD74DE, MemberG::SetFlags, Thiscall);

uint64_t MemberG::GetFlags(uint32_t self) {
  const MemberG& m = memory::Ref<MemberG>(self);
  // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // Low 0x89ABCDEF and high 1 give 0x189ABCDEF, with bit 32 set.
  return (uint64_t(m.flagsHigh) << 32) | m.flagsLow;
}
GUEST_ROUTINE(0xD74EF, MemberG::GetFlags, Thiscall);

void MemberG::SetCurrent(uint32_t self, float value) { memory::Ref<MemberG>(self).current = value; }
GUEST_ROUTINE(0xD74F6, MemberG::SetCurrent, Thiscall);

double MemberG::GetCurrent(uint32_t self) { return memory::Ref<MemberG>(self).current; }
GUEST_ROUTINE(0xD7504, MemberG::GetCurrent, Thiscall);

// The member is not used. `result` must have room for 8 bytes, and its address is returned to the
// caller.
uint32_t MemberG::ZeroPair(uint32_t, uint32_t result) {
  memory::Store32(result, 0);
  memory::Store32(result + 4, 0);
  return result;
}
GUEST_ROUTINE(0xD7508, MemberG::ZeroPair, Thiscall);

// The table word stays, so the member remains usable after clearing.
void ValuePair::Clear(uint32_t self) {
  ValuePair& v = memory::Ref<ValuePair>(self);
  v.first = v.second = 0.0f;
}
GUEST_ROUTINE(0xD679E, ValuePair::Clear, Thiscall);

double ValuePair::GetFirst(uint32_t self) { return memory::Ref<ValuePair>(self).first; }
GUEST_ROUTINE(0xD67AC, ValuePair::GetFirst, Thiscall);

void ValuePair::SetSecond(uint32_t self, float value) { memory::Ref<ValuePair>(self).second = value; }
GUEST_ROUTINE(0xD67B0, ValuePair::SetSecond, Thiscall);

// Bit 32 is therefore clear for such a member, which means it never asks for hits to be ignored.
uint64_t ValuePair::NoFlags(uint32_t) { return 0; }
GUEST_ROUTINE(0xD67C3, ValuePair::NoFlags, Thiscall);

void ResetFlagMember::ClearFlag(uint32_t self) { memory::Ref<ResetFlagMember>(self).flag = 0; }
GUEST_ROUTINE(0xD67BE, ResetFlagMember::ClearFlag, Thiscall);

void ResetFlagMember::SetFlag(uint32_t self, uint32_t value) {
  // Keeps the low byte as it is, without reducing it to 0 or 1: 0x1234503 is stored as 0x03, and
  // 0x100 would be stored as 0.
  memory::Ref<ResetFlagMember>(self).flag = uint8_t(value);
}
GUEST_ROUTINE(0xD67C8, ResetFlagMember::SetFlag, Thiscall);

uint8_t ResetFlagMember::GetFlag(uint32_t self) { return memory::Ref<ResetFlagMember>(self).flag; }
GUEST_ROUTINE(0xD67D2, ResetFlagMember::GetFlag, Thiscall);

}  // namespace world
