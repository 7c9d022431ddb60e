#pragma once
// Component classes whose virtual table the image has but no one has located: the table is
// ours. Its run-time type records name the class's type record, which is the image's own
// where that is located and otherwise stands in the subsystem's unlocated data, so that the
// list's exact type test and DynamicCast treat these classes as they treat the image's.
// Unless the class gives its own: slots 0 to 4 (the list's walks) do nothing and answer no,
// slot 5 (AcceptsSibling) accepts every sibling, and the slots of per-frame code not built
// here trap.

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"

namespace components {

inline constexpr uint32_t kOwnedComponentSlots = 24;
// Each class's type records take this many bytes of the block, from the offset it is given.
inline constexpr uint32_t kComponentTypeRecordSize = 0xA4;

// A class's type record that the image holds at `address`.
struct LocatedTypeRecord {
  uint32_t address;
};

using ComponentSlotList = std::initializer_list<std::pair<uint32_t, HostFunction>>;

class ComponentClass {
 public:
  // `name` is the class name; `recordOffset` its records' offset in subsystem 14's block.
  ComponentClass(const char* name, uint32_t recordOffset, ComponentSlotList slots);
  // The same for a class whose type record the image holds: the records at `recordOffset`
  // (locator and hierarchy) name it.
  ComponentClass(const char* name, uint32_t recordOffset, LocatedTypeRecord type, ComponentSlotList slots);
  uint32_t typeId() const { return typeId_; }       // the class's type record
  uint32_t vtable() const { return table_.address(); }

 private:
  uint32_t typeId_;
  dispatch::OwnedVtable table_;
};

// The type records of a class that code here only looks for in component lists (its table is
// not built here): a type descriptor with the decorated class name, in subsystem 14's block.
class ComponentTypeRecord {
 public:
  ComponentTypeRecord(const char* name, uint32_t recordOffset);
  uint32_t typeId() const { return typeId_; }

 private:
  uint32_t typeId_;
};

// The slot of a component's own per-update operation, which the component list's update walk
// calls with its step record.
inline constexpr uint32_t kComponentStepSlot = 1;

// The type record of a class whose table the image holds at `vtable`, as the complete-object
// locator in front of the table names it (for classes whose record's address is not known directly).
inline uint32_t ImageClassType(uint32_t vtable) { return memory::Load32(memory::Load32(vtable - 4) + 12); }

// The base class's type record, which every class's hierarchy names.
uint32_t RegisteredObjectTypeId();

// The common deleting destructor of a class with no destruction work beyond its own table:
// store the table, the base destructor, free with bit 0, return the object.
uint32_t PlainComponentDelete(X86Context& c, uint32_t self, uint32_t flags, uint32_t vtable);
// The same as a slot-20 routine of the class whose table `Vtable` gives.
template <uint32_t (*Vtable)()>
uint32_t PlainComponentDeleteOf(X86Context& c, uint32_t self, uint32_t flags) {
  return PlainComponentDelete(c, self, flags, Vtable());
}

// The base part of a component, then the class's own table; returns the component.
uint32_t ConstructComponentBase(X86Context& c, uint32_t self, uint32_t owner, uint32_t vtable);

}  // namespace components

namespace components {

// The type record of a class whose records stand at `offset` of subsystem 14's block.
constexpr uint32_t ComponentTypeIdAt(uint32_t offset) {
  return guest::kUnlocatedDataBase + 14 * guest::kUnlocatedBlockSize + offset;
}

// Where each class's type records stand.
inline constexpr uint32_t kMarkerComponentBTypeOffset = 0xC1300;
inline constexpr uint32_t kMarkerComponentCTypeOffset = 0xC1400;
inline constexpr uint32_t kPairedMoveComponentTypeOffset = 0xC1A00;
inline constexpr uint32_t kBlockComponentTypeOffset = 0xC1B00;

}  // namespace components

namespace components {


}  // namespace components

namespace components {


}  // namespace components

namespace components {


}  // namespace components

namespace components {

inline constexpr uint32_t kOwnerFlagATypeOffset = 0xC3000;
inline constexpr uint32_t kOwnerFlagBTypeOffset = 0xC3100;
inline constexpr uint32_t kOwnerFlagCTypeOffset = 0xC3200;
inline constexpr uint32_t kTypedComponentJTypeOffset = 0xC3300;
inline constexpr uint32_t kMarkerComponentDTypeOffset = 0xC3600;
inline constexpr uint32_t kMarkerComponentETypeOffset = 0xC3700;

}  // namespace components

namespace components {

inline constexpr uint32_t kBoxSweepDamageTypeOffset = 0xC3900;
inline constexpr uint32_t kTypedComponentLTypeOffset = 0xB2300;
inline constexpr uint32_t kScriptHookTypeOffset = 0xB2400;

}  // namespace components

namespace components {

// Records of the classes of the sound-holding, one-shot burst, owner-override, overlay-model,
// trail, marker and particle ring components.
inline constexpr uint32_t kLoopSoundTypeOffset = 0x6000;
inline constexpr uint32_t kSegmentDamageTypeOffset = 0x6100;
inline constexpr uint32_t kBurstEffectTypeOffset = 0x8000;
inline constexpr uint32_t kBurstEffectBTypeOffset = 0x8100;
inline constexpr uint32_t kTypedComponentMCompanionTypeOffset = 0xC100;
inline constexpr uint32_t kPieceScatterTypeOffset = 0xCC100;
inline constexpr uint32_t kHeroTrailBurstTypeOffset = 0xCCA00;
inline constexpr uint32_t kTypedComponentATypeOffset = 0x10000;
inline constexpr uint32_t kTypedComponentBTypeOffset = 0x10100;
inline constexpr uint32_t kDeferredTrailTypeOffset = 0x12100;
inline constexpr uint32_t kMarkerComponentTypeOffset = 0x14000;
inline constexpr uint32_t kPairValueComponentTypeOffset = 0x14100;
inline constexpr uint32_t kTypedComponentCTypeOffset = 0x14200;
inline constexpr uint32_t kParticleRingTypeOffset = 0x5A000;

}  // namespace components
