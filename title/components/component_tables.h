#pragma once
// Virtual tables for the component and kind classes of this role whose own tables are not
// placed in the image. Each table carries a run-time type locator naming the class's type
// record, so that finding a component by its ComponentTypeId and converting it work on
// these classes as on the image's.

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "host/runtime/trap.h"

namespace components {

// A complete-object locator with a one-class hierarchy: the class itself at offset 0.
struct OwnedClassTypeInfo {
  uint32_t signature, offset, constructorDisplacement, type, hierarchy;  // locator
  uint32_t hierarchySignature, attributes, baseCount, bases;             // hierarchy
  uint32_t baseArray;                                                    // the one base
  uint32_t baseType, containedBases;
  int32_t member, vbtable, vbtableSlot;
  uint32_t baseAttributes;
};
static_assert(sizeof(OwnedClassTypeInfo) == 64);

constexpr OwnedClassTypeInfo MakeTypeInfo(uint32_t at, uint32_t typeRecord) {
  return {0, 0, 0, typeRecord, at + 20, 0, 0, 1, at + 36, at + 40, typeRecord, 0, 0, -1, 0, 0};
}

// Declares the type locator of a class whose type record is `typeRecord`.
#define COMPONENTS_TYPE_INFO(name, offset, typeRecord)                                             \
  GUEST_UNLOCATED_VALUE(::components::OwnedClassTypeInfo, name, 14, offset,                        \
                        ::components::MakeTypeInfo(::guest::UnlocatedData(14, offset, 64), typeRecord))

// Component slots that the component list calls on every listed component, and the defaults
// of a class that has no operation of its own there.
inline constexpr uint32_t kComponentSlotCount = 21;
inline constexpr uint32_t kComponentStepSlot = 1;  // (frame step record) -> byte

inline void ComponentNoOp0(uint32_t) {}
inline uint8_t ComponentNoStep(uint32_t, uint32_t) { return 0; }
inline void ComponentNoOp1(uint32_t, uint32_t) {}
inline uint8_t ComponentAcceptsAll(uint32_t, uint32_t) { return 1; }
inline void ComponentSlotNotProvided(X86Context& c) {
  runtime::Trap(&c, c.eip, "a component slot this class does not provide");
}

using ComponentOwnSlots = std::initializer_list<std::pair<uint32_t, HostFunction>>;

template <uint32_t Slot>
HostFunction ComponentSlotOrDefault(ComponentOwnSlots own) {
  for (const auto& [slot, fn] : own)
    if (slot == Slot) return fn;
  if constexpr (Slot == 0) return &guest::Thunk<&ComponentNoOp0, guest::Thiscall>;
  else if constexpr (Slot == 1) return &guest::Thunk<&ComponentNoStep, guest::Thiscall>;
  else if constexpr (Slot >= 2 && Slot <= 4) return &guest::Thunk<&ComponentNoOp1, guest::Thiscall>;
  else if constexpr (Slot == 5) return &guest::Thunk<&ComponentAcceptsAll, guest::Thiscall>;
  else return &ComponentSlotNotProvided;
}

template <uint32_t... Slots>
dispatch::OwnedVtable MakeComponentTable(const char* name, uint32_t typeInfo, ComponentOwnSlots own,
                                         std::integer_sequence<uint32_t, Slots...>) {
  return dispatch::OwnedVtable(name, {ComponentSlotOrDefault<Slots>(own)...}, typeInfo);
}

// A component class's table: slot 20 (the deleting destructor) must be among `own`.
inline dispatch::OwnedVtable ComponentTable(const char* name, uint32_t typeInfo, ComponentOwnSlots own) {
  return MakeComponentTable(name, typeInfo, own, std::make_integer_sequence<uint32_t, kComponentSlotCount>());
}

}  // namespace components
