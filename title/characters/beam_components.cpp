// The beam device's burst and tether components.

#include "title/characters/beam_components.h"

#include "host/runtime/fpu.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type11.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/entries.h"
#include "title/core/link_pairs.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::Entry<kBeamDevicePlayHitSoundAt, Thiscall, void(uint32_t device)> kBeamPlayHitSound;
constexpr guest::Entry<kBeamDeviceOnTetheredCharacterAt, Thiscall, void(uint32_t device)> kBeamOnTetheredCharacter;

// These offsets set the two classes apart: each feeds the type id by which a component list is
// searched, so the two must differ.
constexpr uint32_t kBeamBurstTypeOffset = 0xCF800;
constexpr uint32_t kBeamTetherTypeOffset = 0xCF900;

uint32_t BurstDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  return BeamBurstComponent::DeletingDestructor(c, self, flags);
}
uint8_t BurstStep(X86Context& c, uint32_t self, uint32_t record) { return BeamBurstComponent::Update(c, self, record); }
uint32_t TetherDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  return BeamTetherComponent::DeletingDestructor(c, self, flags);
}
uint8_t TetherStep(X86Context& c, uint32_t self, uint32_t record) { return BeamTetherComponent::Update(c, self, record); }

// Supplies the vtable that Construct writes into a component and the type id used to look for one
// already attached. The two listed slots lead through the thunks to DeletingDestructor and Update,
// so calls through the guest vtable arrive at the code below.
const components::ComponentClass kBeamBurstClass(
    "BeamBurstComponent", kBeamBurstTypeOffset,
    {{components::kDeletingDestructorSlot, &guest::Thunk<&BurstDeleting, Thiscall>},
     {components::kComponentStepSlot, &guest::Thunk<&BurstStep, Thiscall>}});
const components::ComponentClass kBeamTetherClass(
    "BeamTetherComponent", kBeamTetherTypeOffset,
    {{components::kDeletingDestructorSlot, &guest::Thunk<&TetherDeleting, Thiscall>},
     {components::kComponentStepSlot, &guest::Thunk<&TetherStep, Thiscall>}});

// GameTick - (int)(seconds x NegTicksPerSecond): a tick in the future.
int32_t BeamEndTick(const X86Context& c, float seconds) {
  // The factor is negative, so subtracting the product moves the tick forward. With a factor of
  // -60, 2.0 seconds at tick 200 gives 200 - (-120) = 320. A fraction of a tick is dropped by the
  // truncation.
  return state::GameTick - fpu::Truncate(fpu::Round(c, double(seconds) * kNegTicksPerSecond()));
}

}  // namespace

uint32_t BeamBurstComponentType() { return kBeamBurstClass.typeId(); }
uint32_t BeamTetherComponentType() { return kBeamTetherClass.typeId(); }

// The owner is recorded twice: by the base, and as the plain pointer Update works from. That
// second copy is not a handle, so it is valid only as long as the device itself.
uint32_t BeamBurstComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, float duration) {
  components::ConstructComponentBase(c, self, owner, kBeamBurstClass.vtable());
  BeamBurstComponent& b = memory::Ref<BeamBurstComponent>(self);
  b.startTick = state::GameTick;
  b.endTick = BeamEndTick(c, duration);
  b.started = 0;
  b.device = owner;
  return self;
}
GUEST_ROUTINE(kBeamBurstConstructAt, BeamBurstComponent::Construct, Thiscall);

uint32_t BeamBurstComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  // The burst adds no handles of its own to the base, so there is nothing to release here. The
  // tether has two and needs its own Destroy.
  return components::PlainComponentDelete(c, self, flags, kBeamBurstClass.vtable());
}
GUEST_ROUTINE(kBeamBurstDeletingDestructorAt, BeamBurstComponent::DeletingDestructor, Thiscall);

// The hit list lives in this frame, not in the component, which is gone before the list is
// released.
uint8_t BeamBurstComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t device = memory::Ref<BeamBurstComponent>(self).device;
  const uint32_t position = CharMember(c, device, kCharSlotPosition);
  // The emitter is attached before the ray is cast and whatever the ray finds, so the beam shows
  // even when nothing is struck.
  if (memory::Ref<BeamBurstComponent>(self).started == 0) {
    kAttachEmitterComponent(c, device, position, kBeamEmitterValue(), kBeamDrawable, 20, 0.0f, 0.0f, 0xFFFE, 4);
    memory::Ref<BeamBurstComponent>(self).started = 1;
  }
  // The routines below take guest addresses, so the mask and the list head need storage on the
  // guest stack. The frame must stay open until the list is released at the end.
  guest::StackFrame frame(c);
  auto mask = frame.New<uint64_t>();
  auto hits = frame.New<uint32_t>();
  *mask = (uint64_t(0x20) << 32) | 0x820200u;
  // The push and the pop must enclose just the ray cast. Without the pop, this mask would stay in
  // force for queries made after the burst.
  core::kPushQueryExcludeMask(c, mask.address);
  const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, device, kCharSlotPosition));
  const uint16_t heading = CharSlot<uint16_t(uint32_t)>(c, device, kCharSlotHeading);
  components::kCastRayAtObjects(c, p.x, p.y, p.z, heading, kBeamLength(), -1.0f, 0, 16, hits.address, 0, 0.0f, 0, 0, 0);
  core::kPopQueryExcludeMask(c);
  // The next link is read after the loop body has run, so a node has to outlive the calls made for
  // its object. An empty list leaves the loop at once.
  for (uint32_t node = *hits; node != 0; node = memory::Ref<core::LinkNode>(node).next.address) {
    const uint32_t object = memory::Ref<core::LinkNode>(node).value;
    kBeamPlayHitSound(c, device);
    // Bit 0x40 of the high word is the same bit the tether tests before it treats its owner as an
    // NpcType11. The notice is sent before the attach and does not depend on its result.
    if ((core::kGetStateMask(c, object) >> 32) & 0x40) kBeamOnTetheredCharacter(c, device);
    // The result is ignored on purpose of the flow: an object that already has a tether keeps it,
    // with its first source and end tick, and the loop goes on to the next hit.
    AttachBeamTether(c, device, object, kBeamTetherDuration());
  }
  // Flag 1 also frees the storage, so self must not be read after this call. The 0 returned below
  // goes with that deletion; a component that lives on returns 1.
  CharSlot<uint32_t(uint32_t, uint32_t)>(c, self, kCharSlotDelete, 1u);
  math::kReleaseLinks(c, hits.address);
  return 0;
}
GUEST_ROUTINE(kBeamBurstUpdateAt, BeamBurstComponent::Update, Thiscall);

// The lambda runs only once storage for a new component exists. The answer is true when that
// component joined the object's list, and false when a burst was already there.
bool AttachBeamBurst(X86Context& c, uint32_t object, float duration) {
  return components::AttachGetOrAdd(c, object, kBeamBurstClass.typeId(), sizeof(BeamBurstComponent),
                                    [&](uint32_t at) { return BeamBurstComponent::Construct(c, at, object, duration); });
}
GUEST_ROUTINE(kAttachBeamBurstAt, AttachBeamBurst, Cdecl);

uint32_t BeamTetherComponent::Construct(X86Context& c, uint32_t self, uint32_t source, uint32_t target,
                                        float duration) {
  // The base's owner is the struck object, not the device, so the tether sits in the target's
  // component list and is stepped from there.
  components::ConstructComponentBase(c, self, target, kBeamTetherClass.vtable());
  // The storage arrives with unknown contents, so both handles are initialised before either one
  // is set.
  math::kObjectHandleInit(c, self + offsetof(BeamTetherComponent, source));
  math::kObjectHandleInit(c, self + offsetof(BeamTetherComponent, held));
  memory::Ref<BeamTetherComponent>(self).active = 1;
  math::kObjectHandleSet(c, self + offsetof(BeamTetherComponent, source), source);
  math::kObjectHandleSet(c, self + offsetof(BeamTetherComponent, held), target);
  memory::Ref<BeamTetherComponent>(self).startTick = state::GameTick;
  memory::Ref<BeamTetherComponent>(self).endTick = BeamEndTick(c, duration);
  return self;
}
GUEST_ROUTINE(kBeamTetherConstructAt, BeamTetherComponent::Construct, Thiscall);

void BeamTetherComponent::Destroy(X86Context& c, uint32_t self) {
  // The handles are released in the reverse of the order they were set, and before the base is
  // destroyed, while the component's fields are still whole.
  memory::Ref<BeamTetherComponent>(self).base.vtable = kBeamTetherClass.vtable();
  math::kReleaseLinks(c, self + offsetof(BeamTetherComponent, held));
  math::kReleaseLinks(c, self + offsetof(BeamTetherComponent, source));
  components::kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(kBeamTetherDestroyAt, BeamTetherComponent::Destroy, Thiscall);

uint32_t BeamTetherComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 of flags decides whether the storage is freed too. With the bit clear the component is
  // only torn down; with it set the returned address is no longer usable.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kBeamTetherDeletingDestructorAt, BeamTetherComponent::DeletingDestructor, Thiscall);

// Runs in a fixed order: check the held object, renew the hold, draw the segment, apply the
// periodic damage, then test for the end. Returns 1 while the tether lives and 0 once it has
// deleted itself.
uint8_t BeamTetherComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t heldObject = core::kObjectHandleGet(c, self + offsetof(BeamTetherComponent, held));
  // An object that is gone or out ends the tether before the segment or any damage, so the closing
  // hit is not dealt either.
  if (heldObject == 0 || heldObject == core::kNullGameObject ||
      (uint32_t(core::kGetStateMask(c, heldObject)) & kStateOut) != 0) {
    CharSlot<uint32_t(uint32_t, uint32_t)>(c, self, kCharSlotDelete, 1u);
    return 0;
  }
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(components::RegisteredObject, owner));
  // This bit guards the view of the owner as an NpcType11. An owner without it, such as a crate,
  // skips the hold but still gets the segment and the damage.
  if ((core::kGetStateMask(c, owner) >> 32) & 0x40) {
    Npc11StateSwitch& m = memory::Ref<NpcType11>(owner).stateMachine;
    // A death under way wins over the hold.
    if (m.current != 1 && m.requested != 1) m.requested = 4;
  }
  const uint32_t source = core::kObjectHandleGet(c, self + offsetof(BeamTetherComponent, source));
  components::kAddSegmentEffect(c, CharMember(c, source, kCharSlotPosition), CharMember(c, owner, kCharSlotPosition), 1);
  const float tick = kBeamTickDamage();
  // The test is on the global tick, not on the tether's age, so tethers strike on the same ticks.
  // One built at 1003 first hits at 1010, not 1013.
  if (state::GameTick % 10 == 0) {
    guest::StackFrame frame(c);
    auto flag = frame.New<uint8_t>();
    *flag = 1;
    mainloop::kApplyDamage(c, heldObject, source, tick, tick, 64, 0, 0, flag.address, 10);
  }
  // The comparison is strict: with an end tick of 1060, tick 1060 still deals its periodic hit and
  // 1061 ends the tether. If the first update past the end falls on a multiple of 10, both hits
  // land in that update.
  if (state::GameTick > memory::Ref<BeamTetherComponent>(self).endTick) {
    mainloop::kApplyDamage(c, heldObject, source, 1.0f, 1.0f, 0x2000000, 0, 0, 0, 0);
    CharSlot<uint32_t(uint32_t, uint32_t)>(c, self, kCharSlotDelete, 1u);
    return 0;
  }
  return 1;
}
GUEST_ROUTINE(kBeamTetherUpdateAt, BeamTetherComponent::Update, Thiscall);

// The search runs on the target's list by type alone, so a target has at most one tether through
// this path, whichever source asks.
bool AttachBeamTether(X86Context& c, uint32_t source, uint32_t target, float duration) {
  return components::AttachGetOrAdd(c, target, kBeamTetherClass.typeId(), sizeof(BeamTetherComponent), [&](uint32_t at) {
    return BeamTetherComponent::Construct(c, at, source, target, duration);
  });
}
GUEST_ROUTINE(kAttachBeamTetherAt, AttachBeamTether, Cdecl);

}  // namespace characters
