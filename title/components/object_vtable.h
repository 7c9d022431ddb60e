#pragma once
// Virtual tables for game-object classes of this role whose own tables are not placed in
// the image: slots the class does not replace run the base game object's operation, read
// from the base table when called, as the class's own table would have held it.

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"

namespace components {

inline constexpr uint32_t kBaseGameObjectVtable = 0x1B9F3C;
inline constexpr uint32_t kGameObjectSlotCount = 44;

template <uint32_t Slot>
void ForwardToBaseGameObjectSlot(X86Context& c) {
  dispatch::JumpIndirect(c, memory::Load32(kBaseGameObjectVtable + 4 * Slot));
}

using OwnSlots = std::initializer_list<std::pair<uint32_t, HostFunction>>;

template <uint32_t Slot>
HostFunction OwnOrBaseSlot(OwnSlots own) {
  for (const auto& [slot, fn] : own)
    if (slot == Slot) return fn;
  return &ForwardToBaseGameObjectSlot<Slot>;
}

template <uint32_t... Slots>
dispatch::OwnedVtable MakeGameObjectTable(const char* name, OwnSlots own, std::integer_sequence<uint32_t, Slots...>) {
  return dispatch::OwnedVtable(name, {OwnOrBaseSlot<Slots>(own)...});
}

// The base's slots with the given ones replaced.
inline dispatch::OwnedVtable GameObjectTable(const char* name, OwnSlots own) {
  return MakeGameObjectTable(name, own, std::make_integer_sequence<uint32_t, kGameObjectSlotCount>());
}

}  // namespace components
