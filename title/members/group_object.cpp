// GroupObject's construction and teardown.

#include "title/members/group_object.h"

#include "title/members/member_calls.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/effects/entries.h"

namespace members {
namespace {

using guest::Thiscall;

}  // namespace

// The object starts asleep in list state 0x80 until a component wakes it.
uint32_t GroupObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  // The table goes in after the base constructor, and the parts are built before the last two
  // calls, so the list state change and the definition work on an object that already has its own
  // table, render part and component list.
  memory::Store32(self, kGroupObjectVtable);
  mainloop::kMemberAConstruct(c, self + offsetof(GroupObject, render));
  BuildOwnedObjectListInPlace(self + offsetof(GroupObject, components));
  core::kEnterListState80(c, self);
  mainloop::kApplyDefinition(c, self);
  return self;
}
GUEST_ROUTINE(0x108736, GroupObject::Construct, Thiscall);

void GroupObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kGroupObjectVtable);
  // Teardown runs against the build order: components go first, while render part and base still
  // stand. Storing the render table is all MemberA::Destroy does, so it is done inline.
  effects::kOwnedObjectListDestroy(c, self + offsetof(GroupObject, components));
  memory::Store32(self + offsetof(GroupObject, render), kMemberAVtable);
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0x108795, GroupObject::Destroy, Thiscall);

}  // namespace members
