#pragma once
// The slot table component: a fixed sequence of 52 node numbers that characters carry once;
// the component's drawing code outlines the owner's skeleton through them.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"

namespace components {

inline constexpr uint32_t kSlotTableComponentVtable = 0x1B6174;
inline constexpr uint32_t kSlotTableCount = 52;

struct SlotTableComponent {
  RegisteredObject base;
  uint32_t ownerObject;           // +12, the owner as passed in
  int32_t slots[kSlotTableCount];  // +16

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);  // SlotTableComponent::SlotTableComponent
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(SlotTableComponent) == 224 && offsetof(SlotTableComponent, slots) == 16);

bool AttachSlotTableComponent(X86Context& c, uint32_t owner);

// The run-time type record that an image table's locator word names: the class's
// ComponentTypeId when the image gives only its table.
uint32_t TypeIdOfImageTable(uint32_t vtable);

}  // namespace components
