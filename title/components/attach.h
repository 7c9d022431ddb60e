#pragma once
// The attach patterns every component factory follows. The owner's component list is
// asked for afresh (its slot 41) each time it is named and never kept. `construct` builds
// the component in fresh storage with the owner and the factory's own arguments.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace components {

// The owner's side and the component list's operations (the list's code lies with the
// shared member classes).
inline constexpr uint32_t kGetComponentListSlot = 41;

uint32_t ComponentListOf(X86Context& c, uint32_t owner);
uint32_t FindComponent(X86Context& c, uint32_t owner, uint32_t typeId);
void DeleteComponent(X86Context& c, uint32_t component);  // slot 20 with flags 1

// Adds a built component; a refused one is deleted. True when attached.
bool AddOrDelete(X86Context& c, uint32_t owner, uint32_t component);

// always adds
template <class Construct>
bool AttachAlwaysAdds(X86Context& c, uint32_t owner, uint32_t size, Construct construct) {
  uint32_t at = core::kOperatorNew(c, size);
  if (!at) return false;  // nothing to add when storage ran out
  return AddOrDelete(c, owner, construct(at));
}

// get-or-add: nothing is built when the class is already attached.
template <class Construct>
bool AttachGetOrAdd(X86Context& c, uint32_t owner, uint32_t typeId, uint32_t size, Construct construct) {
  if (FindComponent(c, owner, typeId)) return false;
  return AttachAlwaysAdds(c, owner, size, construct);
}

// get-or-add, unchecked: a refused component stays an orphan until the next construction.
template <class Construct>
bool AttachGetOrAddUnchecked(X86Context& c, uint32_t owner, uint32_t typeId, uint32_t size,
                             Construct construct) {
  if (FindComponent(c, owner, typeId)) return false;
  uint32_t at = core::kOperatorNew(c, size);
  if (!at) return false;
  kOwnedObjectListAdd(c, ComponentListOf(c, owner), construct(at));
  return true;
}

// replace: a component of the class already attached makes room for the new one.
template <class Construct>
bool AttachReplace(X86Context& c, uint32_t owner, uint32_t typeId, uint32_t size, Construct construct) {
  if (uint32_t old = FindComponent(c, owner, typeId)) DeleteComponent(c, old);
  return AttachAlwaysAdds(c, owner, size, construct);
}

// one-shot: the constructor does the work and deletes its own object; `this` is gone after
// it, so nothing of the object is touched again.
template <class Construct>
bool AttachOneShot(X86Context& c, uint32_t size, Construct construct) {
  uint32_t at = core::kOperatorNew(c, size);
  if (!at) return false;
  construct(at);
  return true;
}

}  // namespace components
