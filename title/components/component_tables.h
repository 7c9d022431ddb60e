#pragma once
// Owned virtual tables of component classes whose tables the image does not locate. Slot 5
// (AcceptsSibling) accepts every attached component, slot 20 is the class's deleting
// destructor, and slots this subsystem does not fill trap when reached; a class's further
// operations follow slot 20.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"

namespace components {

// The unfilled slots: operations of the per-step code that this class does not have here.
void ComponentUnfilledSlot(X86Context& c);
// AcceptsSibling (other): the classes without a rule of their own take any sibling.
uint32_t ComponentAcceptsAnySibling(uint32_t self, uint32_t other);

inline constexpr HostFunction kComponentUnfilled = &ComponentUnfilledSlot;
inline constexpr HostFunction kComponentAccepts = &guest::Thunk<&ComponentAcceptsAnySibling, guest::Thiscall>;

}  // namespace components

// name: the table's variable; label: its class name; deleting: the slot-20 thunk; locator:
// the type locator word; the remaining arguments fill slots 21 onward.
#define COMPONENT_OWNED_TABLE(name, label, deleting, locator, ...)                                              \
  const ::dispatch::OwnedVtable name(                                                                           \
      label,                                                                                                    \
      {::components::kComponentUnfilled, ::components::kComponentUnfilled, ::components::kComponentUnfilled,    \
       ::components::kComponentUnfilled, ::components::kComponentUnfilled, ::components::kComponentAccepts,     \
       ::components::kComponentUnfilled, ::components::kComponentUnfilled, ::components::kComponentUnfilled,    \
       ::components::kComponentUnfilled, ::components::kComponentUnfilled, ::components::kComponentUnfilled,    \
       ::components::kComponentUnfilled, ::components::kComponentUnfilled, ::components::kComponentUnfilled,    \
       ::components::kComponentUnfilled, ::components::kComponentUnfilled, ::components::kComponentUnfilled,    \
       ::components::kComponentUnfilled, ::components::kComponentUnfilled, deleting __VA_OPT__(, ) __VA_ARGS__}, \
      locator)
