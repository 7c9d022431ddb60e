// The slot table component's construction and its factory.

#include "title/components/slot_table_component.h"

#include "title/components/attach.h"
#include "title/components/entries.h"
#include "title/components/marker_components.h"

namespace components {

using guest::Entry;
using guest::Thiscall;

namespace {

constexpr Entry<0x2C0BC, Thiscall, uint32_t(uint32_t self, uint32_t owner)> kSlotTableBaseConstruct;

// The same for every instance: each node number 1..16 appears three or four times.
constexpr int32_t kSlotTableSequence[kSlotTableCount] = {
    14, 3,  12, 15, 14, 5,  11, 15, 4, 12, 11, 6,  4,  6,  5,  3, 6, 5,  13, 1,  2, 16, 1, 2, 9, 16,
    10, 10, 1,  7,  7,  13, 8,  8,  2, 9,  16, 14, 1,  15, 13, 11, 2, 12, 8,  6, 10, 5, 7,  4, 9, 3};

}  // namespace

uint32_t TypeIdOfImageTable(uint32_t vtable) {
  const uint32_t locator = memory::Load32(vtable - 4);
  return locator ? memory::Load32(locator + 12) : 0;
}

uint32_t SlotTableComponent::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  kSlotTableBaseConstruct(c, self, owner);
  SlotTableComponent& s = memory::Ref<SlotTableComponent>(self);
  s.base.vtable = kSlotTableComponentVtable;
  s.ownerObject = owner;
  // Without an owner the table stays unfilled; the object is left to the orphan sweep rather
  // than deleted under its caller's feet.
  if (owner == 0) return self;
  for (uint32_t i = 0; i < kSlotTableCount; ++i) s.slots[i] = kSlotTableSequence[i];
  return self;
}
GUEST_ROUTINE(0x2EFEE, SlotTableComponent::Construct, Thiscall);

uint32_t SlotTableComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return EarlyComponentDeletingDestructor(c, self, flags, kSlotTableComponentVtable);
}
GUEST_VIRTUAL(kSlotTableComponentVtable, kDeletingDestructorSlot, SlotTableComponent::DeletingDestructor, Thiscall);
GUEST_ROUTINE(kSlotTableDeletingDestructorAt, SlotTableComponent::DeletingDestructor, Thiscall);

bool AttachSlotTableComponent(X86Context& c, uint32_t owner) {
  if (owner == 0) return false;  // no list to ask, and nothing to outline
  return AttachGetOrAdd(c, owner, TypeIdOfImageTable(kSlotTableComponentVtable), sizeof(SlotTableComponent),
                        [&](uint32_t at) { return SlotTableComponent::Construct(c, at, owner); });
}
GUEST_ROUTINE(0x33C84, AttachSlotTableComponent, guest::Cdecl);

}  // namespace components
