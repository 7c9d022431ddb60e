// ShieldPylon's construction, teardown and hits.

#include "title/characters/shield_pylon.h"

#include "host/runtime/fpu.h"
#include "title/characters/character_calls.h"
#include "title/characters/npc_type07.h"
#include "title/members/member_b.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The high word holds two bits. UpdateFrame later clears 0x80 and leaves 0x10, so a high mask of
// 0x1 becomes 0x91 here and 0x11 after waking.
constexpr uint32_t kPylonStateLow = 0x1000, kPylonStateHigh = 0x90;
constexpr uint32_t kPylonMotionFlag = 0x100;
constexpr uint32_t kPylonIdleFlags = 6;
// Slots of the vital statistics.
constexpr uint32_t kPylonVitalsCurrent = 9;

ShieldPylon& Pylon(uint32_t self) { return memory::Ref<ShieldPylon>(self); }

// Slots the class does not replace run WorldObject's, read from its table when called.
template <uint32_t Slot>
void PylonForwardToWorldObject(X86Context& c) {
  dispatch::JumpIndirect(c, memory::Load32(world::kWorldObjectVtable + 4 * Slot));
}
template <uint32_t Slot>
HostFunction PylonSlot() {
  // The three replaced slots are picked at compile time and other indices fall through to the
  // forwarder, so a new override needs a line here as well as its method.
  if constexpr (Slot == core::kSlotDelete) return &guest::Thunk<&ShieldPylon::DeletingDestructor, Thiscall>;
  if constexpr (Slot == kCharSlotHit) return &guest::Thunk<&ShieldPylon::OnHit, Thiscall>;
  if constexpr (Slot == core::kSlotUpdate) return &guest::Thunk<&ShieldPylon::UpdateFrame, Thiscall>;
  return &PylonForwardToWorldObject<Slot>;
}
template <uint32_t... Slots>
dispatch::OwnedVtable PylonTable(std::integer_sequence<uint32_t, Slots...>) {
  return dispatch::OwnedVtable("ShieldPylon", {PylonSlot<Slots>()...});
}
// Covers slots 0 to 47 in order, so an entry's place in the table is its slot number.
const dispatch::OwnedVtable kShieldPylonTable = PylonTable(std::make_integer_sequence<uint32_t, 48>());

}  // namespace

uint32_t ShieldPylonVtable() { return kShieldPylonTable.address(); }

// The table is stored after the base constructor and before WorldMember, which looks up the motion
// member through it.
uint32_t ShieldPylon::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                uint32_t properties) {
  world::kWorldObjectConstruct(c, self, name, x, y, z, properties);
  Pylon(self).base.base.vtable = ShieldPylonVtable();
  world::kAnimatedPartHolderConstruct(c, self + offsetof(ShieldPylon, model), self);
  Pylon(self).dormant = 1;
  CharChangeMask(c, self, kPylonStateLow, 0, kPylonStateHigh, 0);
  const uint32_t motion = world::WorldMember(c, self, world::kSlotMotion);
  // The flags are read first so that those already set survive: 0x21 becomes 0x121.
  const uint32_t flags = world::WorldSlot<uint32_t(uint32_t)>(c, motion, members::kMemberBSlotGetFlags);
  world::WorldSlot<void(uint32_t, uint32_t)>(c, motion, members::kMemberBSlotSetFlags, flags | kPylonMotionFlag);
  core::kEnterListState10(c, self);
  components::kAttachMarkerComponent(c, self);
  Pylon(self).idleAnimation = core::FindExpectedAnimation(c, "characters", kShieldPylonPack, kShieldPylonIdle);
  animation::kAnimationPlayerPushBlended(c, self + offsetof(ShieldPylon, model) + offsetof(members::AnimatedPartHolder, part) +
                           offsetof(members::AnimatedPart, playerOwner),
                    Pylon(self).idleAnimation, 0.0f, kPylonIdleFlags);
  return self;
}
GUEST_ROUTINE(kShieldPylonConstructAt, ShieldPylon::Construct, Thiscall);

// Undoes construction backwards, model before world object. Storing the table first makes virtual
// calls during teardown resolve to ShieldPylon's slots. With no current NpcType07 there is no
// count to lower.
void ShieldPylon::Destroy(X86Context& c, uint32_t self) {
  Pylon(self).base.base.vtable = ShieldPylonVtable();
  const uint32_t boss = CurrentNpcType07;
  if (boss != 0) memory::Ref<NpcType07>(boss).shieldSources -= 1;
  world::kAnimatedPartHolderDestroy(c, self + offsetof(ShieldPylon, model));
  world::kWorldObjectDestroy(c, self);
}
GUEST_ROUTINE(kShieldPylonDestroyAt, ShieldPylon::Destroy, Thiscall);

// Bit 0 of flags asks for the memory to be freed; with it clear the storage stays with the caller.
// After a freeing call the returned self is a bare address, not to be read through.
uint32_t ShieldPylon::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kShieldPylonDeletingDestructorAt, ShieldPylon::DeletingDestructor, Thiscall);

// Both early returns come before the hit is applied, so a dormant pylon, or a hit of exactly the
// ignored amount, costs nothing. The amount is the float at hit + 8.
void ShieldPylon::OnHit(X86Context& c, uint32_t self, uint32_t hit) {
  if (Pylon(self).dormant != 0) return;
  if (memory::LoadF32(hit + 8) == kShieldPylonIgnoredHit()) return;
  world::kLivingObjectStep(c, self, hit);
  const uint32_t vitals = world::WorldMember(c, self, world::kSlotHitPoints);
  // Read after the step so that this hit counts. Exactly 0 also retires the pylon.
  if (world::WorldSlot<double(uint32_t)>(c, vitals, kPylonVitalsCurrent) <= 0.0) core::kGameObjectRetire(c, self);
}
GUEST_ROUTINE(kShieldPylonOnHitAt, ShieldPylon::OnHit, Thiscall);

}  // namespace characters
