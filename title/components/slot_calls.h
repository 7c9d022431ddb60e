#pragma once
// Calls of an object's virtual slot, for the component families that reach their owners and
// members through their tables.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace components {

// Slot `slot` of `object`'s table with the object in ecx (thiscall) and the given arguments.
template <class Sig, class... A>
auto CallObjectSlot(X86Context& c, uint32_t object, uint32_t slot, A... args) {
  return guest::CallAt<guest::Thiscall, Sig>(c, core::VirtualSlot(object, slot), object, args...);
}

}  // namespace components
