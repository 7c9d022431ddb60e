#pragma once
// Owned virtual tables of the component classes of these families: the component list's
// default slots 0 to 5 (no per-step work, any sibling accepted), the class's deleting
// destructor in slot 20, and its further operations from slot 21 on. Slots 6 to 19, which
// these classes do not fill, trap when reached.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "title/components/component_tables.h"

// name: the table's variable; label: its class name; deleting: the slot-20 thunk; locator:
// the type locator word; the remaining arguments fill slots 21 onward.
#define COMPONENT_OWNED_TABLE(name, label, deleting, locator, ...)                                                   \
  const ::dispatch::OwnedVtable name(                                                                                \
      label,                                                                                                         \
      {::components::ComponentSlotOrDefault<0>({}), ::components::ComponentSlotOrDefault<1>({}),                     \
       ::components::ComponentSlotOrDefault<2>({}), ::components::ComponentSlotOrDefault<3>({}),                     \
       ::components::ComponentSlotOrDefault<4>({}), ::components::ComponentSlotOrDefault<5>({}),                     \
       &::components::ComponentSlotNotProvided, &::components::ComponentSlotNotProvided,                             \
       &::components::ComponentSlotNotProvided, &::components::ComponentSlotNotProvided,                             \
       &::components::ComponentSlotNotProvided, &::components::ComponentSlotNotProvided,                             \
       &::components::ComponentSlotNotProvided, &::components::ComponentSlotNotProvided,                             \
       &::components::ComponentSlotNotProvided, &::components::ComponentSlotNotProvided,                             \
       &::components::ComponentSlotNotProvided, &::components::ComponentSlotNotProvided,                             \
       &::components::ComponentSlotNotProvided, &::components::ComponentSlotNotProvided,                             \
       deleting __VA_OPT__(, ) __VA_ARGS__},                                                                         \
      locator)
