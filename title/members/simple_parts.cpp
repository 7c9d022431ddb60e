// SimpleParts' routines: construction and teardown, and the step that advances the animated
// part at the rate the owner's component list gives.

#include "title/members/simple_parts.h"

#include "title/members/member_calls.h"
#include "title/core/entries.h"

namespace members {
namespace {

using guest::Thiscall;

constexpr uint32_t kSimplePartsListRate = 13;  // the component list's slot: the animation rate
constexpr uint32_t kSimplePartsPartStep = 1;   // the AnimatedPart's per-step slot

}  // namespace

// The controller keeps the absolute guest address of the part inside this same object, self + 4. A
// byte copy of the object to another place would leave its controller pointing at the old part.
uint32_t SimpleParts::Construct(X86Context& c, uint32_t self) {
  memory::Store32(self, kSimplePartsVtable);
  AnimatedPart::Construct(c, self + offsetof(SimpleParts, part));
  SimpleParts& p = memory::Ref<SimpleParts>(self);
  p.controller.vtable = kSimpleControllerVtable;
  p.controller.part = self + offsetof(SimpleParts, part);
  return self;
}
GUEST_ROUTINE(0x10849B, SimpleParts::Construct, Thiscall);

// Puts both tables back before the part is torn down. The controller owns nothing, so it needs no
// teardown call.
void SimpleParts::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kSimplePartsVtable);
  memory::Ref<SimpleParts>(self).controller.vtable = kSimpleControllerVtable;
  AnimatedPart::Destroy(c, self + offsetof(SimpleParts, part));
}
GUEST_ROUTINE(0x1050EA, SimpleParts::Destroy, Thiscall);

uint32_t SimpleParts::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Teardown happens for any flags, but only bit 0 releases the memory.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x1084C3, SimpleParts::DeletingDestructor, Thiscall);

// Bit 0 must be clear for a controller embedded in a SimpleParts, since self is then inside a
// larger allocation.
uint32_t SimpleController::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Store32(self, kSimpleControllerVtable);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x1074AC, SimpleController::DeletingDestructor, Thiscall);

// Self is ignored: all objects share one fixed address, which callers must not free.
uint32_t SimpleParts::GetDefaultSettings(uint32_t) { return kSimplePartsDefaultSettings; }
GUEST_ROUTINE(0x105102, SimpleParts::GetDefaultSettings, Thiscall);

// The record's first word is the owner, whose component list supplies the rate. The part then
// receives the same record along with that rate.
void SimpleParts::Step(X86Context& c, uint32_t self, uint32_t record) {
  const uint32_t owner = memory::Load32(record);
  const uint32_t list = MemberOf(c, owner, kObjComponents);
  // The list answers with a double, while the part's slot takes a 32-bit float.
  const float rate = float(MemberSlot<double(uint32_t)>(c, list, kSimplePartsListRate));
  MemberSlot<void(uint32_t, uint32_t, float)>(c, self + offsetof(SimpleParts, part), kSimplePartsPartStep, record,
                                              rate);
}
GUEST_ROUTINE(0x105108, SimpleParts::Step, Thiscall);

}  // namespace members
