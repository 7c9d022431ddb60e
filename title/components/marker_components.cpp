// Marker and value components: an empty marker, a pair of words that a new one replaces, and
// four words whose key decides replacement; and the early classes' deleting destructors.

#include "title/components/marker_components.h"

#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/entries.h"
#include "title/core/entries.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;

namespace {

// Each of these three wrappers supplies its own class's table to the shared destructor. The table
// is fetched at call time, since the class object that provides it is itself built from the
// wrapper.
uint32_t MarkerDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  return EarlyComponentDeletingDestructor(c, self, flags, MarkerComponentVtable());
}
uint32_t PairValueDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  return EarlyComponentDeletingDestructor(c, self, flags, PairValueComponentVtable());
}
uint32_t TypedCDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  return EarlyComponentDeletingDestructor(c, self, flags, TypedComponentCVtable());
}

const ComponentClass kMarkerClass("MarkerComponent", kMarkerComponentTypeOffset, LocatedTypeRecord{kMarkerComponentType},
                                  {{kDeletingDestructorSlot, &guest::Thunk<&MarkerDeleting, Thiscall>}});
// No located type record is passed here, unlike for the other two classes, so the type id has to
// be asked of the class object through PairValueComponentType().
const ComponentClass kPairValueClass("PairValueComponent", kPairValueComponentTypeOffset,
                                     {{kDeletingDestructorSlot, &guest::Thunk<&PairValueDeleting, Thiscall>}});
const ComponentClass kTypedCClass("TypedComponentC", kTypedComponentCTypeOffset, LocatedTypeRecord{kTypedComponentCType},
                                  {{kDeletingDestructorSlot, &guest::Thunk<&TypedCDeleting, Thiscall>}});

}  // namespace

uint32_t MarkerComponentVtable() { return kMarkerClass.vtable(); }
uint32_t PairValueComponentVtable() { return kPairValueClass.vtable(); }
uint32_t PairValueComponentType() { return kPairValueClass.typeId(); }
uint32_t TypedComponentCVtable() { return kTypedCClass.vtable(); }

uint32_t EarlyComponentDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags, uint32_t vtable,
                                          ComponentDestructionWork work) {
  // The class's own table goes in first, so that its destruction work and the base destructor run
  // with it in place whatever table the object carried before.
  memory::Store32(self, vtable);
  // Class-specific work runs before the base destructor, while the component is still a registered
  // object.
  if (work) work(c, self);
  kRegisteredObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  // The address is returned even when bit 0 had the storage freed; after that it must not be read
  // through.
  return self;
}

// An owner has at most one marker from this routine: if one is present, nothing is allocated and
// the result is false.
bool AttachMarkerComponent(X86Context& c, uint32_t owner) {
  return AttachGetOrAdd(c, owner, kMarkerComponentType, sizeof(MarkerComponent), [&](uint32_t at) {
    kRegisteredObjectConstruct(c, at, owner);
    // Must follow the base constructor, so that the marker's table is the one that stays.
    memory::Store32(at, MarkerComponentVtable());
    return at;
  });
}
GUEST_ROUTINE(0x337A7, AttachMarkerComponent, Cdecl);

bool AttachPairValueComponent(X86Context& c, uint32_t owner, uint32_t first, uint32_t second) {
  return AttachReplace(c, owner, PairValueComponentType(), sizeof(PairValueComponent), [&](uint32_t at) {
    kRegisteredObjectConstruct(c, at, owner);
    PairValueComponent& p = memory::Ref<PairValueComponent>(at);
    p.base.vtable = PairValueComponentVtable();
    p.first = first;
    p.second = second;
    // No argument sets this word; it starts at zero.
    p.extra = 0;
    return at;
  });
}
GUEST_ROUTINE(kAttachPairValueComponentAt, AttachPairValueComponent, Cdecl);

bool AttachTypedComponentC(X86Context& c, uint32_t owner, uint32_t first, float value, uint32_t second,
                           uint32_t key) {
  // One lookup by type, with no search beyond the component found: an older component with the
  // same key stays attached. The old one is deleted before the new one is added, so the lookup
  // can't meet the new one.
  if (const uint32_t old = FindComponent(c, owner, kTypedComponentCType))
    if (memory::Ref<TypedComponentC>(old).key == key) DeleteComponent(c, old);
  return AttachAlwaysAdds(c, owner, sizeof(TypedComponentC), [&](uint32_t at) {
    kRegisteredObjectConstruct(c, at, owner);
    TypedComponentC& t = memory::Ref<TypedComponentC>(at);
    t.base.vtable = TypedComponentCVtable();
    t.first = first;
    t.value = value;
    t.second = second;
    t.extra = 0;
    t.key = key;
    return at;
  });
}
GUEST_ROUTINE(0x339CB, AttachTypedComponentC, Cdecl);

}  // namespace components
