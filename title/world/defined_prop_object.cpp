// The defined prop object: construction from its definition, and the update that zeroes its
// velocity every step.

#include "title/world/defined_prop_object.h"

#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kPropMemberRelease = 4;  // handle member: (owner, 0)
// The receiver here is the motion member and slot 4 takes the owner plus the guest address of a
// vector; the handle member's slot 4 is a different routine, reached through that member's own
// table.
constexpr uint32_t kPropMotionSetVelocity = 4;

}  // namespace

// The base constructor runs first because the definition reader later takes the name back out of
// the object, where the base has put it. The three members are built before that read, so the
// definition is applied to a fully constructed object.
uint32_t DefinedPropObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z) {
  core::kGameObjectConstruct(c, self, name, x, y, z, 0);
  memory::Store32(self, kDefinedPropVtable);
  mainloop::kMemberAConstruct(c, self + offsetof(DefinedPropObject, renderPart));
  kMemberDConstruct(c, self + offsetof(DefinedPropObject, handles));
  components::kMemberBConstruct(c, self + offsetof(DefinedPropObject, motion));
  components::kReadDefinitionProperties(c, self, memory::Ref<core::GameObject>(self).name);
  // The mask is 64 bits wide but is set as two words. Only the low word gains bits: a mask of
  // 6:00010010 becomes 6:80012410.
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x80002400, uint32_t(mask >> 32));
  return self;
}
GUEST_ROUTINE(0xE5BA2, DefinedPropObject::Construct, Thiscall);

// Restoring this class's table first makes virtual calls during teardown resolve here. Members
// then go in reverse order of construction, the base last.
void DefinedPropObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kDefinedPropVtable);
  components::kMemberBDestroy(c, self + offsetof(DefinedPropObject, motion));
  kMemberDDestroy(c, self + offsetof(DefinedPropObject, handles));
  mainloop::kMemberADestroy(c, self + offsetof(DefinedPropObject, renderPart));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xE5B00, DefinedPropObject::Destroy, Thiscall);

uint32_t DefinedPropObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 of the flags asks for the storage to be freed. The returned address is then only a
  // number and must not be dereferenced.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xE5C0A, DefinedPropObject::DeletingDestructor, Thiscall);

uint32_t DefinedPropObject::Motion(uint32_t self) { return self + offsetof(DefinedPropObject, motion); }
GUEST_ROUTINE(0xE5B39, DefinedPropObject::Motion, Thiscall);

uint32_t DefinedPropObject::RenderPart(uint32_t self) { return self + offsetof(DefinedPropObject, renderPart); }
GUEST_ROUTINE(0xE5B40, DefinedPropObject::RenderPart, Thiscall);

void DefinedPropObject::Update(X86Context& c, uint32_t self) {
  const uint32_t attachment = WorldMember(c, self, kSlotAttachment);
  if (WorldSlot<uint8_t(uint32_t)>(c, attachment, kAttachmentHangs) != 0) {
    WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, self + offsetof(DefinedPropObject, handles), kPropMemberRelease,
                                                  self, 0u);
    core::kLeaveListState(c, self);
  }
  // This part runs whether or not the object has just left the lists. The motion member is fetched
  // through the object's table, so an override of slot 34 is honoured.
  const uint32_t motion = WorldMember(c, self, kSlotMotion);
  // The callee expects a guest address, so the zero vector lives in a guest stack frame that must
  // stay open until the call returns.
  guest::StackFrame frame(c);
  auto zero = frame.New<math::Vec3f>();
  WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, motion, kPropMotionSetVelocity, self, zero.address);
}
GUEST_ROUTINE(0xE5B44, DefinedPropObject::Update, Thiscall);

}  // namespace world
