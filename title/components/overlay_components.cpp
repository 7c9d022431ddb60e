// The overlay-model components: attach functions, construction and destruction.
#include "title/components/overlay_components.h"

#include "title/animation/animation.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/entries.h"
#include "title/components/kind_support.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/main/entries.h"
#include "title/core/missing_items.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The overlay's pack and items stand in for the image's names.
GUEST_STAND_IN_TEXT(kOverlayPack, 14, 0xA2300, "Overlay");
// The names lie 16 bytes apart, and LoadOverlay depends on that: the model name is at +0, the
// picture at +16 and the animation at +32.
GUEST_STAND_IN_TEXTS(kOverlayItems, 14, 0xA2320, 16, "OverlayModel", "OverlaySkin", "OverlayAnim");

constexpr uint32_t kControlFlag = 8;
// These are virtual table indexes, each valid just for the kind of object in its name. The two
// sixes are unrelated: one is called on the model to get its control, the other on the control
// itself.
constexpr uint32_t kOwnerReadySlot = 19;
constexpr uint32_t kOwnerModelSlot = 35;
constexpr uint32_t kModelControlSlot = 6;
constexpr uint32_t kControlRaiseSlot = 6;
constexpr uint32_t kControlClearSlot = 7;
constexpr uint32_t kOwnerAttachmentSlot = 37;
constexpr uint32_t kAttachmentReadSlot = 2;
constexpr uint32_t kAttachmentWriteSlot = 3;
// The state mask has 64 bits and both refusing bits are in its upper half, so the value is 0x42
// shifted up by 32. Tested against the low word alone it would never match.
constexpr uint64_t kRefusingState = uint64_t(0x2 | 0x40) << 32;

// Declared ahead because the class objects below need their addresses, while the bodies need the
// class objects' tables.
uint32_t TypedComponentADeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
uint32_t TypedComponentBDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);

const ComponentClass kTypedComponentAClass(
    "TypedComponentA", kTypedComponentATypeOffset,
    {{kDeletingDestructorSlot, &guest::Thunk<&TypedComponentADeletingDestructor, Thiscall>}});
const ComponentClass kTypedComponentBClass(
    "TypedComponentB", kTypedComponentBTypeOffset,
    {{kDeletingDestructorSlot, &guest::Thunk<&TypedComponentBDeletingDestructor, Thiscall>}});

// Destructors receive just the component, so the owner is found through the handle kept in the
// base part.
uint32_t OwnerOfComponent(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
}

// Walks from the owner to its model and from there to the model's control, then calls the given
// slot with the owner and flag 8. Raise and clear differ in the slot number alone, so they stay a
// matching pair.
void CallControl(X86Context& c, uint32_t owner, uint32_t slot) {
  const uint32_t model = KindCallSlot(c, owner, kOwnerModelSlot);
  const uint32_t control = KindCallSlot(c, model, kModelControlSlot);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, core::VirtualSlot(control, slot), control, owner,
                                                             kControlFlag);
}

uint32_t AttachmentFlags(X86Context& c, uint32_t owner) {
  const uint32_t attachment = KindCallSlot(c, owner, kOwnerAttachmentSlot);
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(attachment, kAttachmentReadSlot),
                                                     attachment);
}
// Writes the whole flags value. Callers read it first and change bit 0, so that the other bits
// survive.
void SetAttachmentFlags(X86Context& c, uint32_t owner, uint32_t flags) {
  const uint32_t attachment = KindCallSlot(c, owner, kOwnerAttachmentSlot);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(attachment, kAttachmentWriteSlot),
                                                   attachment, flags);
}

// The overlay model: the offset, two model items and one animation track.
void LoadOverlay(X86Context& c, uint32_t offset, uint32_t render, uint32_t player) {
  // The offset is copied, so a later change of the global does not move overlays that already
  // exist.
  memory::Ref<math::Vec3f>(offset) = OverlayOffset.Get();
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(render, 2), render,
                                                   core::FindExpectedModel(c, "components", kOverlayPack, kOverlayItems));
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(render, 4), render,
                                                   core::FindExpectedPicture(c, "components", kOverlayPack, kOverlayItems + 16));
  // Clearing comes before the track is filled in, so nothing from an earlier clip stays behind.
  // The render part and the player must already be constructed here.
  animation::kAnimationPlayerClear(c, player);
  animation::AnimationTrack& track = memory::Ref<animation::AnimationTrack>(player + 8);
  track.clip = core::FindExpectedAnimation(c, "components", kOverlayPack, kOverlayItems + 32);
  track.rateIn = 1.0f;
  track.rateOut = 1.0f;
  track.flags = 1;
  // The player's 40 bytes hold a single track, at +8, so the count must not go above 1.
  memory::Store8(player + 4, 1);  // the track count
}

// Takes the parts down in the reverse of their construction: player, render part, then the base.
// The owner has to be fetched before this, since its handle is part of the base.
void DestroyOverlay(X86Context& c, uint32_t self, uint32_t render, uint32_t player) {
  animation::kAnimationPlayerReset(c, player);
  mainloop::kMemberADestroy(c, render);
  kRegisteredObjectDestroy(c, self);
}

uint32_t TypedComponentADeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Ptr<TypedComponentA> k = self;
  // The class's own table is put back first, so virtual calls made during destruction reach this
  // class.
  k->base.vtable = kTypedComponentAClass.vtable();
  const uint32_t owner = OwnerOfComponent(c, self);
  CallControl(c, owner, kControlClearSlot);
  // Bit 0 is cleared just when this component set it. If the owner's flags were 4 at construction,
  // the mark stayed 0 and they are left alone here.
  if (k->markedAttachment == 1) SetAttachmentFlags(c, owner, AttachmentFlags(c, owner) & ~1u);
  DestroyOverlay(c, self, self + offsetof(TypedComponentA, renderPart), self + offsetof(TypedComponentA, animation));
  // Bit 0 of the argument asks for the memory to be freed as well; without it the object is
  // destroyed in place. The returned self is then just an address.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

uint32_t TypedComponentBDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Store32(self, kTypedComponentBClass.vtable());
  const uint32_t owner = OwnerOfComponent(c, self);
  // This class keeps no mark, so bit 0 is cleared whatever it was before construction.
  SetAttachmentFlags(c, owner, AttachmentFlags(c, owner) & ~1u);
  DestroyOverlay(c, self, self + offsetof(TypedComponentB, renderPart), self + offsetof(TypedComponentB, animation));
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

// The answer is a one-byte bool, so the upper bits of the returned word carry no meaning and are
// masked off.
bool OwnerIsReady(X86Context& c, uint32_t owner) { return (KindCallSlot(c, owner, kOwnerReadySlot) & 0xFF) != 0; }

}  // namespace

uint32_t TypedComponentAType() { return kTypedComponentAClass.typeId(); }
uint32_t TypedComponentBType() { return kTypedComponentBClass.typeId(); }

uint32_t TypedComponentA::Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t duration) {
  kRegisteredObjectConstruct(c, self, owner);
  Ptr<TypedComponentA> k = self;
  // Stored after the base constructor has run, so that this class's table is the one that remains.
  k->base.vtable = kTypedComponentAClass.vtable();
  k->duration = duration;
  k->markedAttachment = 0;
  k->offset = {0.0f, 0.0f, 0.0f};
  mainloop::kMemberAConstruct(c, self + offsetof(TypedComponentA, renderPart));
  animation::kAnimationPlayerConstruct(c, self + offsetof(TypedComponentA, animation));
  // Paired with the clear call in the deleting destructor, which passes the same owner and flag.
  CallControl(c, owner, kControlRaiseSlot);
  const uint32_t flags = AttachmentFlags(c, owner);
  // Just the low byte decides. Flags 0x100 count as unmarked and become 0x101, and the destructor
  // turns them back to 0x100; flags 2 are left as they are and bit 0 is not set.
  if ((flags & 0xFF) == 0) {
    k->markedAttachment = 1;
    SetAttachmentFlags(c, owner, flags | 1);
  }
  LoadOverlay(c, self + offsetof(TypedComponentA, offset), self + offsetof(TypedComponentA, renderPart),
              self + offsetof(TypedComponentA, animation));
  return self;
}
GUEST_ROUTINE(kTypedComponentAConstructAt, TypedComponentA::Construct, guest::Thiscall);

uint32_t TypedComponentB::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  kRegisteredObjectConstruct(c, self, owner);
  Ptr<TypedComponentB> k = self;
  k->base.vtable = kTypedComponentBClass.vtable();
  k->offset = {0.0f, 0.0f, 0.0f};
  mainloop::kMemberAConstruct(c, self + offsetof(TypedComponentB, renderPart));
  animation::kAnimationPlayerConstruct(c, self + offsetof(TypedComponentB, animation));
  // Sets bit 0 without a test or a record, and unlike the other class makes no call to the model's
  // control.
  SetAttachmentFlags(c, owner, AttachmentFlags(c, owner) | 1);
  LoadOverlay(c, self + offsetof(TypedComponentB, offset), self + offsetof(TypedComponentB, renderPart),
              self + offsetof(TypedComponentB, animation));
  return self;
}
GUEST_ROUTINE(kTypedComponentBConstructAt, TypedComponentB::Construct, guest::Thiscall);

// True can come just from the final add. A refused attach and a refreshed one both return false,
// so the caller cannot tell them apart. A refresh also has to pass the state and ready checks
// first.
bool AttachTypedComponentA(X86Context& c, uint32_t owner, int32_t duration) {
  if (core::kGetStateMask(c, owner) & kRefusingState) return false;
  if (!OwnerIsReady(c, owner)) return false;
  if (uint32_t found = FindComponent(c, owner, kTypedComponentAClass.typeId())) {
    // A repeated attach only refreshes the duration of the one already there.
    const uint32_t a = crt::kDynamicCast(c, found, 0, RegisteredObjectTypeId(), kTypedComponentAClass.typeId(), 0);
    if (a) Ptr<TypedComponentA>(a)->duration = duration;
    return false;
  }
  // The helper gets the size, 120 bytes, and a callback that constructs the component at the
  // address it is handed.
  return AttachAlwaysAdds(c, owner, sizeof(TypedComponentA),
                          [&](uint32_t at) { return TypedComponentA::Construct(c, at, owner, duration); });
}
GUEST_ROUTINE(kAttachTypedComponentAAt, AttachTypedComponentA, guest::Cdecl);

bool AttachTypedComponentB(X86Context& c, uint32_t owner, uint8_t force) {
  // Force skips the state check alone; an owner that is not ready is refused even then.
  if (!force && (core::kGetStateMask(c, owner) & kRefusingState)) return false;
  if (!OwnerIsReady(c, owner)) return false;
  // No search for an existing component comes first, so two calls on one owner can leave it with
  // two overlays.
  return AttachAlwaysAdds(c, owner, sizeof(TypedComponentB),
                          [&](uint32_t at) { return TypedComponentB::Construct(c, at, owner); });
}
GUEST_ROUTINE(kAttachTypedComponentBAt, AttachTypedComponentB, guest::Cdecl);

}  // namespace components
