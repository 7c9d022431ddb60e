#pragma once
// The base of every component: a weak handle to the owner and one membership pair that
// lies first in the global list of unattached components, then in the owner's component
// list. Constructing a component deletes the one left unattached before it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"

namespace components {

struct RegisteredObject {
  uint32_t vtable;
  uint32_t registryLinks;  // LinkList head: the node whose partner is in the holding list
  uint32_t owner;          // ObjectHandle

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);  // RegisteredObject::RegisteredObject
  static void Destroy(X86Context& c, uint32_t self);                         // ~RegisteredObject
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);  // slot 20
};
static_assert(sizeof(RegisteredObject) == 12 && offsetof(RegisteredObject, registryLinks) == 4 &&
              offsetof(RegisteredObject, owner) == 8);

// Virtual slots generic code calls on a component.
inline constexpr uint32_t kAcceptsSiblingSlot = 5;
inline constexpr uint32_t kDeletingDestructorSlot = 20;

// The components constructed and not yet attached: at most one.
GUEST_GLOBAL(uint32_t, RegistryList, 0x2AE328);

// The base class's own table (slots other than 20 belong to derived classes).
uint32_t RegisteredObjectVtable();

// ObjectHandle::ObjectHandle(const ObjectHandle&): the copy refers to the source's target.
uint32_t CopyObjectHandle(X86Context& c, uint32_t self, uint32_t source);

}  // namespace components
