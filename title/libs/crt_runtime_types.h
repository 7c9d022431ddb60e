#pragma once
// The C runtime's run-time type routines over the image's type records, in the title
// compiler's 32-bit layout: the word before an object's virtual table points at its
// complete-object locator, which names the object's type descriptor and its class
// hierarchy (a list of base-class descriptors, the class itself first).

#include <cstdint>

#include "host/runtime/context.h"
#include "host/runtime/memory.h"

namespace crt {

// A type record ("type_info"): its virtual table, a word the runtime keeps the readable
// name in once asked, then the decorated name (".?AVName@@") as text.
struct TypeDescriptor {
  uint32_t vtable;
  uint32_t undecoratedName;
  // char decoratedName[] follows
};
static_assert(sizeof(TypeDescriptor) == 8);
inline constexpr uint32_t kDecoratedNameOffset = 8;

struct MemberDisplacement {
  int32_t member;       // offset of the base within the class
  int32_t vbtable;      // offset of the virtual-base table pointer, -1 for none
  int32_t vbtableSlot;  // offset of the base's entry in that table
};
static_assert(sizeof(MemberDisplacement) == 12);

struct BaseClassDescriptor {
  Ptr<TypeDescriptor> type;
  uint32_t containedBases;
  MemberDisplacement where;
  uint32_t attributes;
};
static_assert(sizeof(BaseClassDescriptor) == 24);
inline constexpr uint32_t kBaseNotVisible = 0x1;
inline constexpr uint32_t kBaseAmbiguous = 0x2;

struct ClassHierarchyDescriptor {
  uint32_t signature;
  uint32_t attributes;  // kMultipleInheritance, kVirtualInheritance
  uint32_t baseCount;
  Ptr<Ptr<BaseClassDescriptor>> bases;
};
static_assert(sizeof(ClassHierarchyDescriptor) == 16);
inline constexpr uint32_t kMultipleInheritance = 0x1;
inline constexpr uint32_t kVirtualInheritance = 0x2;

struct CompleteObjectLocator {
  uint32_t signature;
  uint32_t offset;        // of this virtual table's subobject in the complete object
  uint32_t constructorDisplacement;
  Ptr<TypeDescriptor> type;
  Ptr<ClassHierarchyDescriptor> hierarchy;
};
static_assert(sizeof(CompleteObjectLocator) == 20);

// (object, vfptr delta, source type, target type, is-reference) -> the object as the target
// class, or 0 when it is not one (a failed reference cast traps as the library's would throw).
uint32_t DynamicCast(X86Context& c, uint32_t object, int32_t vfDelta, uint32_t sourceType,
                     uint32_t targetType, uint32_t isReference);
// The type record of an object (through its virtual table).
uint32_t TypeIdOfObject(X86Context& c, uint32_t object);
// 1 when the two records name the same type (same decorated name), else 0.
uint32_t TypeInfoEquals(X86Context& c, uint32_t self, uint32_t other);
// The readable name ("class Name", "struct Outer::Inner"), made once and kept in the record.
uint32_t TypeInfoName(X86Context& c, uint32_t self);

// The readable form of a decorated type name (the decorated text itself where it has a
// form this does not know).
std::string UndecorateTypeName(const std::string& decorated);

}  // namespace crt
