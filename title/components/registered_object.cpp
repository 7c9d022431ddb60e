/*
 * Ties a component's lifetime to two links, the owner handle and the registry pair. Construction
 * fills the handle, clears out an earlier orphan and only then lists the new object; destruction
 * releases both links, and the deleting form may free the storage afterwards.
 */
#include "title/components/registered_object.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

#include "host/runtime/trap.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The slots the base class leaves to its derived classes: reached only on a bare base,
// which no attach factory builds.
void RegisteredObjectAbstractSlot(X86Context& c) {
  runtime::Trap(&c, c.eip, "a slot of the component base that only derived classes fill");
}

constexpr HostFunction kAbstract = &RegisteredObjectAbstractSlot;
// Position is the slot number: twenty trapping entries fill slots 0 to 19, which puts the
// destructor at 20.
const dispatch::OwnedVtable kRegisteredObjectTable(
    "RegisteredObject",
    {kAbstract, kAbstract, kAbstract, kAbstract, kAbstract, kAbstract, kAbstract, kAbstract,
     kAbstract, kAbstract, kAbstract, kAbstract, kAbstract, kAbstract, kAbstract, kAbstract,
     kAbstract, kAbstract, kAbstract, kAbstract,
     &guest::Thunk<&RegisteredObject::DeletingDestructor, Thiscall>});

}  // namespace

uint32_t RegisteredObjectVtable() { return kRegisteredObjectTable.address(); }

uint32_t RegisteredObject::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  memory::Store32(self + offsetof(RegisteredObject, vtable), RegisteredObjectVtable());
  // New storage may hold leftovers, so the pair must read as empty before it is linked.
  memory::Store32(self + offsetof(RegisteredObject, registryLinks), 0);
  math::kInitFrom(c, self + offsetof(RegisteredObject, owner), owner);
  // The orphan may be deleted here; this object is not yet listed, so it is never the one.
  kDeleteOrphanRegisteredObject(c);
  core::kLinkPair(c, RegistryList.kAddress, self + offsetof(RegisteredObject, registryLinks), self);
  return self;
}
GUEST_ROUTINE(0x2C0BC, RegisteredObject::Construct, guest::Thiscall);

void RegisteredObject::Destroy(X86Context& c, uint32_t self) {
  // With the base table back in place, a virtual call from here on cannot reach a derived class's
  // slots.
  memory::Store32(self + offsetof(RegisteredObject, vtable), RegisteredObjectVtable());
  math::kReleaseLinks(c, self + offsetof(RegisteredObject, owner));
  math::kReleaseLinks(c, self + offsetof(RegisteredObject, registryLinks));
}
GUEST_ROUTINE(0x2C0F3, RegisteredObject::Destroy, guest::Thiscall);

uint32_t RegisteredObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Only bit 0 asks for freeing; flags of 0 leave the storage to the caller.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

uint32_t CopyObjectHandle(X86Context& c, uint32_t self, uint32_t source) {
  // The destination is raw storage, so it becomes an empty handle before the set.
  memory::Store32(self, 0);
  math::kObjectHandleSet(c, self, core::kObjectHandleGet(c, source));
  return self;
}
GUEST_ROUTINE(0x2BDFB, CopyObjectHandle, guest::Thiscall);

}  // namespace components
