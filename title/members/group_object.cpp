// GroupObject's construction and teardown.

#include "title/members/group_object.h"

#include "title/members/member_calls.h"

namespace members {
namespace {

using guest::Thiscall;

constexpr guest::Entry<0x5D65A, Thiscall,
                       uint32_t(uint32_t self, uint32_t name, float x, float y, float z, uint32_t properties)>
    kGroupGameObjectConstruct;
constexpr guest::Entry<0x5D7EA, Thiscall, void(uint32_t self)> kGroupGameObjectDestroy;
constexpr guest::Entry<0x1084DF, Thiscall, uint32_t(uint32_t self)> kGroupMemberAConstruct;
constexpr guest::Entry<0x10871C, Thiscall, void(uint32_t self)> kGroupComponentsDestroy;

}  // namespace

// The object starts asleep in list state 0x80 until a component wakes it.
uint32_t GroupObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                uint32_t properties) {
  kGroupGameObjectConstruct(c, self, name, x, y, z, properties);
  memory::Store32(self, kGroupObjectVtable);
  kGroupMemberAConstruct(c, self + offsetof(GroupObject, render));
  BuildOwnedObjectListInPlace(self + offsetof(GroupObject, components));
  world::kWorldEnterListState80(c, self);
  world::kWorldApplyDefinition(c, self);
  return self;
}
GUEST_ROUTINE(0x108736, GroupObject::Construct, Thiscall);

void GroupObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kGroupObjectVtable);
  kGroupComponentsDestroy(c, self + offsetof(GroupObject, components));
  memory::Store32(self + offsetof(GroupObject, render), kMemberAVtable);
  kGroupGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0x108795, GroupObject::Destroy, Thiscall);

}  // namespace members
