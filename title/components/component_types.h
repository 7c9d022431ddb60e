#pragma once
// Run-time type records of component classes whose records the image does not locate: a type
// descriptor with the decorated class name, a one-entry class hierarchy and the complete-object
// locator that an owned virtual table carries in front of its slots. ComponentList::FindByType
// and the run time's type routines see them as they see the image's own.

#include <cstddef>
#include <cstdint>

#include "host/runtime/globals.h"

namespace components {

struct ComponentTypeRecord {
  // Type descriptor: its table word, the runtime's name word, then the decorated name.
  uint32_t descriptorVtable;
  uint32_t undecoratedName;
  char decoratedName[40];
  // The class's own base-class descriptor.
  uint32_t baseType;
  uint32_t containedBases;
  int32_t member, vbtable, vbtableSlot;
  uint32_t baseAttributes;
  uint32_t baseList;  // the one entry of the hierarchy's base list
  // Class hierarchy descriptor.
  uint32_t hierarchySignature, hierarchyAttributes, baseCount, bases;
  // Complete-object locator.
  uint32_t locatorSignature, offset, constructorDisplacement, type, hierarchy;
};
static_assert(offsetof(ComponentTypeRecord, baseType) == 48 && offsetof(ComponentTypeRecord, baseList) == 72);
static_assert(offsetof(ComponentTypeRecord, hierarchySignature) == 76 &&
              offsetof(ComponentTypeRecord, locatorSignature) == 92 && sizeof(ComponentTypeRecord) == 112);

// The record laid out at guest address `at`, naming the class `decorated` (".?AVName@@").
constexpr ComponentTypeRecord MakeComponentTypeRecord(uint32_t at, const char* decorated) {
  ComponentTypeRecord r{};
  for (size_t i = 0; i + 1 < sizeof(r.decoratedName) && decorated[i] != 0; ++i) r.decoratedName[i] = decorated[i];
  r.baseType = at;
  r.vbtable = -1;
  r.baseList = at + uint32_t(offsetof(ComponentTypeRecord, baseType));
  r.baseCount = 1;
  r.bases = at + uint32_t(offsetof(ComponentTypeRecord, baseList));
  r.type = at;
  r.hierarchy = at + uint32_t(offsetof(ComponentTypeRecord, hierarchySignature));
  return r;
}

inline constexpr uint32_t TypeLocatorOf(uint32_t record) {
  return record + uint32_t(offsetof(ComponentTypeRecord, locatorSignature));
}

// Declares the records of a class in the block of subsystem 14 at `offset`; `name` is the
// address of its type descriptor (its ComponentTypeId).
#define COMPONENT_TYPE_RECORD(name, offset, decorated)                                                   \
  GUEST_UNLOCATED_VALUE(::components::ComponentTypeRecord, name##Record, 14, offset,                     \
                        ::components::MakeComponentTypeRecord(                                           \
                            ::guest::UnlocatedData(14, offset, sizeof(::components::ComponentTypeRecord)), \
                            decorated));                                                                 \
  inline constexpr uint32_t name = decltype(name##Record)::kAddress

}  // namespace components

namespace components {

inline constexpr uint32_t kPieceScatterTypeOffset = 0xCC100;

}  // namespace components

namespace components {


}  // namespace components

namespace components {

inline constexpr uint32_t kHeroTrailBurstTypeOffset = 0xCCA00;

}  // namespace components
