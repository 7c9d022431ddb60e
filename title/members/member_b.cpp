// MemberB's routines: construction, the per-step motion, and the vector and flag accessors.

#include "title/members/member_b.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/members/member_calls.h"

namespace members {
namespace {

using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1DE2A4> kMemberBGravity;
constexpr guest::ImageConstant<float, 0x1BD248> kMemberBStepTime;
constexpr guest::ImageConstant<float, 0x1B4790> kMemberBSlowSquared;
constexpr guest::ImageConstant<float, 0x1C7890> kMemberBDragDefeated;
constexpr guest::ImageConstant<float, 0x1BD0CC> kMemberBDrag;
constexpr guest::ImageConstant<float, 0x1B4B34> kMemberBStopSquared;

// The parts member's animation state flags (slot 35 -> 6 -> 8): bit 1 = the animation moves
// the object itself.
uint32_t MemberBAnimationFlags(X86Context& c, uint32_t owner) {
  const uint32_t parts = MemberOf(c, owner, kObjParts);
  const uint32_t controller = MemberOf(c, parts, 6);
  return MemberSlot<uint32_t(uint32_t)>(c, controller, 8);
}

void MemberBInit(X86Context& c, MemberB& b) {
  b.vector = {0.0f, 0.0f, 0.0f};
  b.fall = float(fpu::Round(c, double(kMemberBGravity()) * kMemberBStepTime()));
  b.flags = 0;
}

}  // namespace

uint32_t MemberB::Construct(X86Context& c, uint32_t self) {
  MemberB& b = memory::Ref<MemberB>(self);
  b.vtable = kMemberBVtable;
  MemberBInit(c, b);
  return self;
}
GUEST_ROUTINE(0x105890, MemberB::Construct, Thiscall);

void MemberB::Destroy(uint32_t self) { memory::Ref<MemberB>(self).vtable = kMemberBVtable; }
GUEST_ROUTINE(0x1039B8, MemberB::Destroy, Thiscall);

void MemberB::Reset(X86Context& c, uint32_t self) { MemberBInit(c, memory::Ref<MemberB>(self)); }
GUEST_ROUTINE(0x1039BF, MemberB::Reset, Thiscall);

uint8_t MemberB::Step(X86Context& c, uint32_t self, uint32_t record) {
  const uint32_t o = memory::Load32(record);
  math::Vec3f v = memory::Ref<MemberB>(self).vector;
  const uint8_t moving = (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f) ? 1 : 0;
  const bool animated = (MemberBAnimationFlags(c, o) & 2) != 0;
  if (animated || MemberSlot<uint8_t(uint32_t)>(c, MemberOf(c, o, kObjMemberD), 9) != 0) {
    v.z = 0.0f;
  } else if ((MemberSlot<uint8_t(uint32_t)>(c, self, kMemberBSlotGetFlags) & 2) != 0 &&
             MemberSlot<uint8_t(uint32_t)>(c, MemberOf(c, o, kObjMemberD), 8) == 0 &&
             fpu::Round(c, fpu::Round(c, double(v.x) * v.x) + fpu::Round(c, double(v.y) * v.y)) <
                 kMemberBSlowSquared()) {
    v = {0.0f, 0.0f, 0.0f};
  } else {
    v.z = float(fpu::Round(c, double(v.z) + memory::Ref<MemberB>(self).fall));
  }
  if ((MemberBAnimationFlags(c, o) & 2) != 0 && (v.x != 0.0f || v.y != 0.0f)) {
    const float f = (kWorldGetStateMask(c, o) & 0x800000) ? kMemberBDragDefeated() : kMemberBDrag();
    v.x = float(fpu::Round(c, double(v.x) * f));
    v.y = float(fpu::Round(c, double(v.y) * f));
    if (fpu::Round(c, fpu::Round(c, double(v.x) * v.x) + fpu::Round(c, double(v.y) * v.y)) < kMemberBStopSquared())
      v.x = v.y = 0.0f;
  }
  memory::Ref<MemberB>(self).vector = v;
  math::Vec3f& d = memory::Ref<math::Vec3f>(record + 8);
  d.x = float(fpu::Round(c, double(d.x) + v.x));
  d.y = float(fpu::Round(c, double(d.y) + v.y));
  d.z = float(fpu::Round(c, double(d.z) + v.z));
  return moving;
}
GUEST_ROUTINE(0x1039FF, MemberB::Step, Thiscall);

void MemberB::AddVectorFrom(X86Context& c, uint32_t self, uint32_t record) {
  const math::Vec3f& p = memory::Ref<math::Vec3f>(record + 20);
  MemberB& b = memory::Ref<MemberB>(self);
  b.vector.x = float(fpu::Round(c, double(b.vector.x) + p.x));
  b.vector.y = float(fpu::Round(c, double(b.vector.y) + p.y));
  b.vector.z = float(fpu::Round(c, double(b.vector.z) + p.z));
}
GUEST_ROUTINE(0x103C05, MemberB::AddVectorFrom, Thiscall);

uint32_t MemberB::GetVector(uint32_t self, uint32_t out) {
  memory::Ref<math::Vec3f>(out) = memory::Ref<MemberB>(self).vector;
  return out;
}
GUEST_ROUTINE(0x103C39, MemberB::GetVector, Thiscall);

// A non-zero vector wakes an owner that rests in list state 0x80.
void MemberB::SetVector(X86Context& c, uint32_t self, uint32_t owner, uint32_t vector) {
  const math::Vec3f v = memory::Ref<math::Vec3f>(vector);
  memory::Ref<MemberB>(self).vector = v;
  if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) return;
  if (kWorldGetStateMask(c, owner) & 0x80) world::kWorldEnterListState10(c, owner);
}
GUEST_ROUTINE(0x103C4C, MemberB::SetVector, Thiscall);

double MemberB::GetFallAmount(uint32_t self) { return memory::Ref<MemberB>(self).fall; }
GUEST_ROUTINE(0x103CA9, MemberB::GetFallAmount, Thiscall);

void MemberB::SetFallAmount(uint32_t self, float value) { memory::Ref<MemberB>(self).fall = value; }
GUEST_ROUTINE(0x103CAD, MemberB::SetFallAmount, Thiscall);

uint8_t MemberB::GetFlags(uint32_t self) { return memory::Ref<MemberB>(self).flags; }
GUEST_ROUTINE(0x103CBB, MemberB::GetFlags, Thiscall);

void MemberB::SetFlags(uint32_t self, uint32_t value) { memory::Ref<MemberB>(self).flags = uint8_t(value); }
GUEST_ROUTINE(0x103CBF, MemberB::SetFlags, Thiscall);

}  // namespace members
