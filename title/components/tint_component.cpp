// The tint component's construction and destruction, and the attached-damage operation.

#include "title/components/tint_component.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/data_holder_components.h"
#include "title/components/entries.h"
#include "title/components/marker_components.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/math/handles_and_floats.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;

namespace {

constexpr uint32_t kTintSlotHeading = 3;
constexpr uint32_t kTintSlotModel = 35;
constexpr uint32_t kTintSlotAttachment = 37;
constexpr uint32_t kTintSlotMotionValues = 40;
constexpr uint32_t kTintSlotHit = 29;
constexpr uint32_t kListScaleSlot = 12;

// Destroy comes first, while the component's fields can still be read; the flags go on unchanged
// to the shared deleting step.
uint32_t TintDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  TypedComponentL::Destroy(c, self);
  return EarlyComponentDeletingDestructor(c, self, flags, TypedComponentLVtable());
}

const ComponentClass kTypedComponentLClass("TypedComponentL", kTypedComponentLTypeOffset,
                                           LocatedTypeRecord{kTypedComponentLType},
                                           {{kComponentStepSlot, &guest::Thunk<&TypedComponentL::Update, Thiscall>},
                                            {kDeletingDestructorSlot, &guest::Thunk<&TintDeleting, Thiscall>}});

}  // namespace

uint32_t TypedComponentLVtable() { return kTypedComponentLClass.vtable(); }

// Records the owner's colour, heading and attachment bit as they are at this moment. The base is
// constructed first, because the owner is then read back through the component's own handle.
uint32_t TypedComponentL::Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t, int32_t steps,
                                    int32_t level) {
  kRegisteredObjectConstruct(c, self, owner);
  TypedComponentL& t = memory::Ref<TypedComponentL>(self);
  t.remaining = steps;
  t.auxWord = 0;
  t.total = steps;
  t.base.vtable = TypedComponentLVtable();
  // Clears the low three bits, sets bit 0 and keeps the upper five: 0xFE becomes 0xF9.
  t.tintFlags = uint8_t((t.tintFlags & ~0x7u) | 0x1u);
  const uint32_t target = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  const uint32_t part = CallObjectSlot<uint32_t(uint32_t)>(c, target, core::kSlotRender);
  const uint32_t colour = CallObjectSlot<uint32_t(uint32_t)>(c, part, 9);
  // Splits the colour lowest byte first: 0x11223344 gives 0x44, 0x33, 0x22, 0x11. Start and
  // current colour begin equal.
  for (uint32_t k = 0; k < 4; ++k) t.startColour[k] = t.currentColour[k] = (colour >> (8 * k)) & 0xFF;
  t.savedHeading = uint16_t(CallObjectSlot<uint32_t(uint32_t)>(c, target, kTintSlotHeading));
  const uint32_t attachment = CallObjectSlot<uint32_t(uint32_t)>(c, target, kTintSlotAttachment);
  // Destroy reads this to decide whether bit 0 of the attachment's flags is to be cleared.
  t.wasAttached = uint8_t(CallObjectSlot<uint32_t(uint32_t)>(c, attachment, 2) & 1);
  // A level of 23 gives 2 and -15 gives -1, where an arithmetic shift by 3 would give -2.
  t.threshold = level / 8;  // truncates toward zero, as the guest's idiv does
  t.buildUp = 1;
  t.mode = 0;
  return self;
}
GUEST_ROUTINE(kTypedComponentLConstructAt, TypedComponentL::Construct, Thiscall);

// Works on the owner through the component's handle, so the base destroy has to stay last.
void TypedComponentL::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, TypedComponentLVtable());
  const uint32_t target = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  const uint32_t list = ComponentListOf(c, target);
  CallObjectSlot<void(uint32_t, float)>(c, list, kListScaleSlot, 1.0f);
  const uint32_t model = CallObjectSlot<uint32_t(uint32_t)>(c, target, kTintSlotModel);
  const uint32_t poser = CallObjectSlot<uint32_t(uint32_t)>(c, model, 6);
  CallObjectSlot<void(uint32_t, uint32_t, uint32_t)>(c, poser, 7, target, 8u);
  // Bit 0 is cleared only if it was not set at construction, so an attachment that already had it
  // keeps it. The flags are read afresh, so the other bits keep their present values: 5 becomes 4.
  if (memory::Ref<TypedComponentL>(self).wasAttached == 0) {
    const uint32_t attachment = CallObjectSlot<uint32_t(uint32_t)>(c, target, kTintSlotAttachment);
    const uint32_t flags = CallObjectSlot<uint32_t(uint32_t)>(c, attachment, 2);
    CallObjectSlot<void(uint32_t, uint32_t)>(c, attachment, 3, flags & ~1u);
  }
  // A result of 0 means the target has no such companion, and nothing is deleted.
  if (const uint32_t companion = FindComponent(c, target, ImageClassType(kTypedComponentGVtable))) DeleteComponent(c, companion);
  kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(kTypedComponentLDestroyAt, TypedComponentL::Destroy, Thiscall);

// Does nothing unless the attachment's slot 8 answers true. With a parent object the damage goes
// through kApplyDamage, naming that parent; without one the target receives a hit record of the
// same strength.
void DamageWhileAttached(X86Context& c, uint32_t self) {
  const uint32_t target = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  const uint32_t attachment = CallObjectSlot<uint32_t(uint32_t)>(c, target, kTintSlotAttachment);
  // Only the low byte of the answer counts, so 0x100 is taken as false.
  if (!(CallObjectSlot<uint32_t(uint32_t)>(c, attachment, 8) & 0xFF)) return;
  const uint32_t values = CallObjectSlot<uint32_t(uint32_t)>(c, target, kTintSlotMotionValues);
  // The doubling is done in double and passed through fpu::Round before narrowing to float, so the
  // order of these steps can affect the last bits of the result.
  const float v = float(fpu::Round(c, 2.0 * CallObjectSlot<double(uint32_t)>(c, values, 9)));
  const uint32_t parentHandle = CallObjectSlot<uint32_t(uint32_t)>(c, attachment, 5);
  const uint32_t parent = core::kObjectHandleGet(c, parentHandle);
  // An absent parent is recognised by comparing with kNullGameObject, not with 0.
  if (parent != core::kNullGameObject) {
    mainloop::kApplyDamage(c, target, parent, v, v, 32, 0, 0, 0, 0);
    return;
  }
  // The record lives in guest stack memory owned by this frame, so it has to be destroyed before
  // the function returns and the frame goes.
  guest::StackFrame frame(c);
  const uint32_t record = frame.Alloc(sizeof(math::HitRecord));
  math::kHitRecordConstruct(c, record, target);
  memory::Ref<math::HitRecord>(record).strength = v;
  CallObjectSlot<void(uint32_t, uint32_t)>(c, target, kTintSlotHit, record);
  math::kHitRecordDestroy(c, record);
}
GUEST_ROUTINE(kDamageWhileAttachedAt, DamageWhileAttached, Thiscall);

}  // namespace components
