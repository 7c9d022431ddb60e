/*
 * Gives an owner a component that holds one kind object, chosen by a mode from 0 to 3.
 * AttachKindHolderComponent checks for components that rule it out, then has Construct fill the
 * new storage and ask the kind factory for the object. The component owns that object: Destroy
 * deletes it before the base is torn down, and DeletingDestructor runs Destroy and then frees the
 * storage if asked.
 */
#include "title/components/kind_holder_component.h"

#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/override_components.h"
#include "title/components/tint_component.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

struct KindHolderMode {
  int32_t kind;
  int32_t step;
};
// Indexed by mode, so mode 2 gives kind 25 with step 9. The range test in Construct must follow
// the length of this table.
constexpr KindHolderMode kKindHolderModes[] = {{1, 15}, {21, 9}, {25, 9}, {26, 0}};

}  // namespace

uint32_t KindHolderComponentVtable() { return kKindHolderComponentVtable; }

uint32_t KindHolderComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t mode, float param,
                                        uint32_t point, uint32_t valueA, uint32_t valueB) {
  kRegisteredObjectConstruct(c, self, owner);
  KindHolderComponent& k = memory::Ref<KindHolderComponent>(self);
  // Written after the base constructor has run, so that this class's table is the one that stays.
  k.base.vtable = KindHolderComponentVtable();
  k.mode = mode;
  k.param = param;
  k.valueA = valueA;
  k.valueB = valueB;
  k.state = 0;
  k.kindStep = 0;
  k.point = memory::Ref<math::Vec3f>(point);
  k.kindObject = 0;
  // Any other mode still gives a complete component, with no kind object and a step of 0.
  if (mode >= 0 && mode <= 3) {
    const KindHolderMode& m = kKindHolderModes[mode];
    const uint32_t object = kCreateKindObject(c, kGetKindRegistry(c), owner, m.kind);
    memory::Ref<KindHolderComponent>(self).kindObject = object;
    memory::Ref<KindHolderComponent>(self).kindStep = m.step;
  }
  return self;
}
GUEST_ROUTINE(kKindHolderConstructAt, KindHolderComponent::Construct, Thiscall);

void KindHolderComponent::Destroy(X86Context& c, uint32_t self) {
  memory::Ref<KindHolderComponent>(self).base.vtable = KindHolderComponentVtable();
  if (const uint32_t object = memory::Ref<KindHolderComponent>(self).kindObject) {
    // Calls the first slot of the object's table with flag 1, which asks it to free its own
    // storage as well. Clearing the field keeps a second Destroy from deleting the object again.
    guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, memory::Load32(memory::Load32(object)), object, 1u);
    memory::Ref<KindHolderComponent>(self).kindObject = 0;
  }
  kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(kKindHolderDestroyAt, KindHolderComponent::Destroy, Thiscall);

uint32_t KindHolderComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_VIRTUAL(kKindHolderComponentVtable, kDeletingDestructorSlot, KindHolderComponent::DeletingDestructor, Thiscall);

bool AttachKindHolderComponent(X86Context& c, uint32_t owner, int32_t mode, float param, uint32_t point,
                               uint32_t valueA, uint32_t valueB) {
  const uint32_t typedL = kTypedComponentLType;
  if (const uint32_t l = FindComponent(c, owner, typedL)) {
    // A component found here blocks the attach only if the cast to its type succeeds as well.
    if (crt::kDynamicCast(c, l, 0, RegisteredObjectTypeId(), typedL, 0)) return false;
  }
  // Keeps an owner to one holder: a second attach returns false and leaves the first untouched.
  if (FindComponent(c, owner, kKindHolderComponentType)) return false;
  if (FindComponent(c, owner, kTypedComponentMType)) return false;
  return AttachAlwaysAdds(c, owner, sizeof(KindHolderComponent), [&](uint32_t at) {
    return KindHolderComponent::Construct(c, at, owner, mode, param, point, valueA, valueB);
  });
}
GUEST_ROUTINE(kAttachKindHolderComponentAt, AttachKindHolderComponent, Cdecl);

}  // namespace components
