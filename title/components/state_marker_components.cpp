/*
 * Attaches small marker, flag and value components to an owner and gives their classes a deleting
 * destructor. Each attach function chooses one of three policies: search for a type and add if it
 * is absent, the same without checking the add, or add without a search. The chosen helper is
 * handed a build callback that constructs the base with the class's table, fills the fields and
 * returns the address. Some classes get their tables from ComponentClass objects here, while
 * others use fixed tables in the image.
 */
#include "title/components/state_marker_components.h"

#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/state_bit_components.h"
#include "title/core/game_object.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// The constructor is called through its guest address, with the object in ECX, the same entry that
// the tests call directly.
constexpr Entry<kKindObjectComponentConstructAt, Thiscall, uint32_t(uint32_t self, uint32_t owner)>
    kMarkerKindObjectConstruct;

// Also serves as the answer for no match: 0 to 3 are positions in the word list and 4 means none
// of them.
constexpr int32_t kDefinitionModeWordCount = 4;

// Declared ahead because each class object below names its table function as a template argument,
// while that function in turn reads the class object.
uint32_t OwnerFlagBVtable();
uint32_t OwnerFlagCVtable();
uint32_t TypedJVtable();
uint32_t MarkerDVtable();
uint32_t MarkerEVtable();

constexpr uint32_t kMarker20 = kDeletingDestructorSlot;
// The owner-flag question reads a byte of the owner's character class: its slot is left to
// trap until those classes give the byte.
const ComponentClass kOwnerFlagAClass("OwnerFlagComponentA", kOwnerFlagATypeOffset,
                                      {{kMarker20, &guest::Thunk<&PlainComponentDeleteOf<&OwnerFlagComponentAVtable>, Thiscall>}});
const ComponentClass kOwnerFlagBClass("OwnerFlagComponentB", kOwnerFlagBTypeOffset,
                                      {{kMarker20, &guest::Thunk<&PlainComponentDeleteOf<&OwnerFlagBVtable>, Thiscall>}});
const ComponentClass kOwnerFlagCClass("OwnerFlagComponentC", kOwnerFlagCTypeOffset,
                                      {{kMarker20, &guest::Thunk<&PlainComponentDeleteOf<&OwnerFlagCVtable>, Thiscall>}});
// Unlike the other class objects here, J is also given a located type record.
const ComponentClass kTypedJClass("TypedComponentJ", kTypedComponentJTypeOffset, LocatedTypeRecord{kTypedComponentJType},
                                  {{kMarker20, &guest::Thunk<&PlainComponentDeleteOf<&TypedJVtable>, Thiscall>}});
const ComponentClass kMarkerDClass("MarkerComponentD", kMarkerComponentDTypeOffset,
                                   {{kMarker20, &guest::Thunk<&PlainComponentDeleteOf<&MarkerDVtable>, Thiscall>}});
const ComponentClass kMarkerEClass("MarkerComponentE", kMarkerComponentETypeOffset,
                                   {{kMarker20, &guest::Thunk<&PlainComponentDeleteOf<&MarkerEVtable>, Thiscall>}});

// The destructor thunks hold these functions rather than table addresses, since a table's address
// is known only once its class object exists.
uint32_t OwnerFlagBVtable() { return kOwnerFlagBClass.vtable(); }
uint32_t OwnerFlagCVtable() { return kOwnerFlagCClass.vtable(); }
uint32_t TypedJVtable() { return kTypedJClass.vtable(); }
uint32_t MarkerDVtable() { return kMarkerDClass.vtable(); }
uint32_t MarkerEVtable() { return kMarkerEClass.vtable(); }

// Constructs the base before calling build, so a build callback sets just the fields after it. It
// must return the address it was given, as that becomes the result of the construction.
template <class Build>
bool AttachGetOrAddOf(X86Context& c, uint32_t owner, uint32_t type, uint32_t vtable, uint32_t size, Build build) {
  return AttachGetOrAdd(c, owner, type, size, [&](uint32_t at) { return build(ConstructComponentBase(c, at, owner, vtable)); });
}
// Takes the type to search for and the table to install from the same class. A factory that
// searches for a different class than it makes cannot use it.
template <class Build>
bool AttachGetOrAddOf(X86Context& c, uint32_t owner, const ComponentClass& k, uint32_t size, Build build) {
  return AttachGetOrAddOf(c, owner, k.typeId(), k.vtable(), size, build);
}

// The table is a template argument, so each fixed-table class gets a function of its own with the
// plain signature that a virtual slot needs.
template <uint32_t Vtable>
uint32_t MarkerImageClassDelete(X86Context& c, uint32_t self, uint32_t flags) {
  return PlainComponentDelete(c, self, flags, Vtable);
}

// Turns the owner's property into an index by comparing it with the words in order, ignoring case;
// the first match wins. A value equal to the third word gives 2, while a missing property and an
// unknown word both give 4.
int32_t DefinitionModeOf(X86Context& c, uint32_t owner) {
  const uint32_t value = core::kFindPropertyIn(c, memory::Ref<core::GameObject>(owner).properties, kDefinitionModeKey, 0);
  // Must come before the comparisons, which would otherwise read a string at address 0.
  if (!value) return kDefinitionModeWordCount;
  for (int32_t i = 0; i < kDefinitionModeWordCount; ++i)
    if (crt::kStricmp(c, value, kDefinitionModeWordAt[i]) == 0) return i;
  return kDefinitionModeWordCount;
}

}  // namespace

// These three tables have fixed addresses, so the destructor is bound to their slot directly
// instead of through a ComponentClass.
GUEST_VIRTUAL(kTypedComponentKVtable, kDeletingDestructorSlot, MarkerImageClassDelete<kTypedComponentKVtable>, Thiscall);
GUEST_VIRTUAL(kDefinitionModeVtable, kDeletingDestructorSlot, MarkerImageClassDelete<kDefinitionModeVtable>, Thiscall);
GUEST_VIRTUAL(kIntValueVtable, kDeletingDestructorSlot, MarkerImageClassDelete<kIntValueVtable>, Thiscall);

uint32_t TypedComponentKVtable() { return kTypedComponentKVtable; }
uint32_t OwnerFlagComponentAVtable() { return kOwnerFlagAClass.vtable(); }

bool AttachOwnerFlagComponentA(X86Context& c, uint32_t owner) {
  return AttachGetOrAddOf(c, owner, kOwnerFlagAClass, sizeof(RegisteredObject), [](uint32_t at) { return at; });
}
// Binds the function to its guest address under the cdecl convention, in which the caller removes
// the arguments.
GUEST_ROUTINE(kAttachOwnerFlagComponentAAt, AttachOwnerFlagComponentA, Cdecl);

// Tests the class A, not its own: an attached A keeps B out, B beside B is allowed.
bool AttachOwnerFlagComponentB(X86Context& c, uint32_t owner) {
  // The table installed is still B's own. The exclusion works one way: A's factory searches for A,
  // so an owner that has B can still take A.
  return AttachGetOrAdd(c, owner, kOwnerFlagAClass.typeId(), sizeof(RegisteredObject),
                        [&](uint32_t at) { return ConstructComponentBase(c, at, owner, OwnerFlagBVtable()); });
}
GUEST_ROUTINE(kAttachOwnerFlagComponentBAt, AttachOwnerFlagComponentB, Cdecl);

bool AttachOwnerFlagComponentC(X86Context& c, uint32_t owner) {
  return AttachGetOrAddOf(c, owner, kOwnerFlagCClass, sizeof(RegisteredObject), [](uint32_t at) { return at; });
}
GUEST_ROUTINE(kAttachOwnerFlagComponentCAt, AttachOwnerFlagComponentC, Cdecl);

// The three bytes are stored as given, with no normalising to 0 or 1. They are written while a new
// J is built, so they do not update one that is already attached.
bool AttachTypedComponentJ(X86Context& c, uint32_t owner, uint8_t f1, uint8_t f2, uint8_t f3) {
  return AttachGetOrAddOf(c, owner, kTypedJClass, sizeof(TypedComponentJ), [&](uint32_t at) {
    TypedComponentJ& j = memory::Ref<TypedComponentJ>(at);
    j.excludeFlag = f1;
    j.flagB = f2;
    j.flagC = f3;
    return at;
  });
}
GUEST_ROUTINE(kAttachTypedComponentJAt, AttachTypedComponentJ, Cdecl);

bool AttachTypedComponentK(X86Context& c, uint32_t owner) {
  return AttachGetOrAddOf(c, owner, kTypedComponentKType, kTypedComponentKVtable, sizeof(TypedComponentK), [&](uint32_t at) {
    TypedComponentK& k = memory::Ref<TypedComponentK>(at);
    k.activeFlag = 1;
    // Read while each K is being built, so a later change of the source value does not reach
    // components already made.
    k.startValue = kKStartValue();
    // Cleared explicitly, so the words do not depend on what the allocation held.
    for (uint32_t& w : k.kWords) w = 0;
    return at;
  });
}
GUEST_ROUTINE(kAttachTypedComponentKAt, AttachTypedComponentK, Cdecl);

bool AttachDefinitionModeComponent(X86Context& c, uint32_t owner) {
  // The search is for K, not for this class: an owner with K is turned away, but one without K
  // gets another component at each call.
  if (FindComponent(c, owner, kTypedComponentKType)) return false;
  // Worked out after the refusal and before the allocation, then stored as a number; later changes
  // to the property do not alter it.
  const int32_t mode = DefinitionModeOf(c, owner);
  return AttachAlwaysAdds(c, owner, sizeof(DefinitionModeComponent), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kDefinitionModeVtable);
    memory::Ref<DefinitionModeComponent>(at).definitionMode = mode;
    return at;
  });
}
GUEST_ROUTINE(kAttachDefinitionModeComponentAt, AttachDefinitionModeComponent, Cdecl);

bool AttachMarkerComponentD(X86Context& c, uint32_t owner) {
  return AttachGetOrAddOf(c, owner, kMarkerDClass, sizeof(RegisteredObject), [](uint32_t at) { return at; });
}
GUEST_ROUTINE(kAttachMarkerComponentDAt, AttachMarkerComponentD, Cdecl);

bool AttachMarkerComponentE(X86Context& c, uint32_t owner) {
  // The table comes from the same class as the type searched for; what differs from marker D is
  // the unchecked add.
  return AttachGetOrAddUnchecked(c, owner, kMarkerEClass.typeId(), sizeof(RegisteredObject),
                                 [&](uint32_t at) { return ConstructComponentBase(c, at, owner, MarkerEVtable()); });
}
GUEST_ROUTINE(kAttachMarkerComponentEAt, AttachMarkerComponentE, Cdecl);

// No search is made, so attaching 5 and then 9 builds two components rather than replacing the
// first value.
bool AttachIntValueComponent(X86Context& c, uint32_t owner, uint32_t value) {
  return AttachAlwaysAdds(c, owner, sizeof(IntValueComponent), [&](uint32_t at) {
    ConstructComponentBase(c, at, owner, kIntValueVtable);
    memory::Ref<IntValueComponent>(at).intValue = value;
    return at;
  });
}
GUEST_ROUTINE(kAttachIntValueComponentAt, AttachIntValueComponent, Cdecl);

bool AttachKindObjectComponent(X86Context& c, uint32_t owner) {
  // The search matters beyond avoiding duplicates, because the constructor makes a kind-21 object
  // through the registry. The answer is true even when the owner's list refuses the new component.
  return AttachGetOrAddUnchecked(c, owner, KindObjectComponentTypeId(), sizeof(KindObjectComponent),
                                 [&](uint32_t at) { return kMarkerKindObjectConstruct(c, at, owner); });
}
GUEST_ROUTINE(kAttachKindObjectComponentAt, AttachKindObjectComponent, Cdecl);

}  // namespace components
