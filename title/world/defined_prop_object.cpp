// The defined prop object: construction from its definition, and the update that zeroes its
// velocity every step.

#include "title/world/defined_prop_object.h"

#include "title/world/world_calls.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x5D65A, Thiscall, uint32_t(uint32_t self, uint32_t name, float x, float y, float z, uint32_t properties)>
    kPropGameObjectConstruct;
constexpr Entry<0x5D7EA, Thiscall, void(uint32_t self)> kPropGameObjectDestroy;
constexpr Entry<0x1084DF, Thiscall, uint32_t(uint32_t self)> kPropMemberAConstruct;
constexpr Entry<0x105EDC, Thiscall, uint32_t(uint32_t self)> kPropMemberDConstruct;
constexpr Entry<0x105890, Thiscall, uint32_t(uint32_t self)> kPropMemberBConstruct;
constexpr Entry<0x10513A, Thiscall, void(uint32_t self)> kPropMemberADestroy;
constexpr Entry<0x105EFD, Thiscall, void(uint32_t self)> kPropMemberDDestroy;
constexpr Entry<0x1039B8, Thiscall, void(uint32_t self)> kPropMemberBDestroy;
constexpr Entry<0xCDF6F, Cdecl, void(uint32_t object, uint32_t name)> kPropReadDefinitionProperties;
constexpr Entry<0x5A9AB, Cdecl, void(uint32_t object)> kPropLeaveListState;

constexpr uint32_t kPropMemberRelease = 4;  // handle member: (owner, 0)
constexpr uint32_t kPropMotionSetVelocity = 4;

}  // namespace

uint32_t DefinedPropObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z) {
  kPropGameObjectConstruct(c, self, name, x, y, z, 0);
  memory::Store32(self, kDefinedPropVtable);
  kPropMemberAConstruct(c, self + offsetof(DefinedPropObject, renderPart));
  kPropMemberDConstruct(c, self + offsetof(DefinedPropObject, handles));
  kPropMemberBConstruct(c, self + offsetof(DefinedPropObject, motion));
  kPropReadDefinitionProperties(c, self, memory::Ref<core::GameObject>(self).name);
  const uint64_t mask = kWorldGetStateMask(c, self);
  kWorldSetStateMask(c, self, uint32_t(mask) | 0x80002400, uint32_t(mask >> 32));
  return self;
}
GUEST_ROUTINE(0xE5BA2, DefinedPropObject::Construct, Thiscall);

void DefinedPropObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kDefinedPropVtable);
  kPropMemberBDestroy(c, self + offsetof(DefinedPropObject, motion));
  kPropMemberDDestroy(c, self + offsetof(DefinedPropObject, handles));
  kPropMemberADestroy(c, self + offsetof(DefinedPropObject, renderPart));
  kPropGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xE5B00, DefinedPropObject::Destroy, Thiscall);

uint32_t DefinedPropObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) kWorldOperatorDelete(c, self);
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
    kPropLeaveListState(c, self);
  }
  const uint32_t motion = WorldMember(c, self, kSlotMotion);
  guest::StackFrame frame(c);
  auto zero = frame.New<math::Vec3f>();
  WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, motion, kPropMotionSetVelocity, self, zero.address);
}
GUEST_ROUTINE(0xE5B44, DefinedPropObject::Update, Thiscall);

}  // namespace world
