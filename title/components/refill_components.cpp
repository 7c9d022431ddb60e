// Refill and hero flag components: construction, destruction and their factories.

#include "title/components/refill_components.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/entries.h"
#include "title/components/pack_model.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/core/missing_items.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;

namespace {

// The hero's three flag bytes lie with the hero's own layout: its family sets them.

constexpr uint32_t kRefillSlotValueObject = 40;
// This slot and the next are on the value object that the owner's slot 40 returns, not on the
// owner.
constexpr uint32_t kRefillSlotCeiling = 7;
constexpr uint32_t kRefillSlotCurrent = 9;
constexpr uint32_t kRefillEffectSize = 200;
constexpr uint32_t kStateDead = 0x800000;
constexpr uint32_t kStateHero = 0x100000;

// Looks the routine up in the object's own table and passes the object as its first argument, so
// Sig has to include that argument while args leaves it out.
template <class Sig, class... A>
auto RefillSlot(X86Context& c, uint32_t object, uint32_t slot, A... args) {
  return guest::CallAt<Thiscall, Sig>(c, core::VirtualSlot(object, slot), object, args...);
}

}  // namespace

uint32_t HeroFlagsComponentVtable() { return kHeroFlagsComponentVtable; }

// Builds the base, works out the per-frame rates, then starts the flash and the sound. The last
// argument is accepted but not used.
uint32_t RefillComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t) {
  kRegisteredObjectConstruct(c, self, owner);
  RefillComponent& r = memory::Ref<RefillComponent>(self);
  // Stored after the base is constructed, so the finished object carries this class's table.
  r.base.vtable = kRefillComponentVtable;
  r.stateA = 0;
  r.valueRate = 0.0f;
  r.energyRate = 0.0f;
  // Must be set before the rates are computed, as both divide by it.
  r.refillFrames = 140;
  r.links = 0;
  kParticleGroupRefConstruct(c, self + uint32_t(offsetof(RefillComponent, particles)));

  // The value object is asked for afresh for each read.
  const double ceiling = RefillSlot<double(uint32_t)>(
      c, RefillSlot<uint32_t(uint32_t)>(c, owner, kRefillSlotValueObject), kRefillSlotCeiling);
  const double current = RefillSlot<double(uint32_t)>(
      c, RefillSlot<uint32_t(uint32_t)>(c, owner, kRefillSlotValueObject), kRefillSlotCurrent);
  // With a ceiling of 100 and a current value of 30 this gives 70 / 140 = 0.5 per frame; an owner
  // already at its ceiling gets 0.
  r.valueRate = float(fpu::Round(c, fpu::Round(c, ceiling - current) / double(r.refillFrames)));

  // Other owners skip this block: the refill byte and player index belong to the hero's layout,
  // and their energy rate stays at the 0 set above.
  if (uint32_t(core::kGetStateMask(c, owner)) & kStateHero) {
    memory::Store8(owner + kHeroRefillActiveOffset, 1);
    // Player index 1 gives 0x44A820 + 184 = 0x44A8D8.
    const uint32_t slot = kRefillPlayerSlots + memory::Load32(owner + kHeroPlayerIndexOffset) * kRefillPlayerSlotSize;
    const float energy = memory::LoadF32(slot + kPlayerSlotEnergyOffset);
    const float energyCeiling = memory::LoadF32(slot + kPlayerSlotEnergyOffset + 4);
    r.energyRate = float(fpu::Round(c, fpu::Round(c, double(energyCeiling) - energy) / double(r.refillFrames)));
  }
  r.stepA = kRefillStep();
  r.stateB = 0;
  r.stateC = 0;
  r.flagA = 0;
  r.flagB = 0;

  // A rising flash at the owner, lifted by its height.
  const uint32_t held = core::kObjectHandleGet(c, self + uint32_t(offsetof(RegisteredObject, owner)));
  // A copy, so the slot calls that follow cannot change the position under it.
  const math::Vec3f p = memory::Ref<math::Vec3f>(RefillSlot<uint32_t(uint32_t)>(c, held, core::kSlotPosition));
  const double s = RefillSlot<double(uint32_t)>(c, held, core::kSlotHeight);
  // With a lift of 0.5, a height of 2 and z at 30, the flash sits at 31.
  const float z = float(fpu::Round(c, fpu::Round(c, double(kRefillLift()) * s) + p.z));
  // When no storage is available the flash is skipped and the component is still completed. The
  // effect's address is not kept in the component.
  if (const uint32_t effect = core::kOperatorNew(c, kRefillEffectSize)) {
    const float a = kRefillEffectA(), b = kRefillEffectB(), cc = kRefillEffectC(), d = kRefillEffectD();
    const float size = float(fpu::Round(c, s + s));
    // The same four parameters are passed twice, and the size, twice the owner's height, is used
    // for both size arguments.
    script::kEffectLightConstruct(c, effect, p.x, p.y, z, a, b, cc, d, a, b, cc, d, size, size, 1.0f, kRefillEffectLife(), 0u,
                         0u);
  }
  r.effectScale = kRefillScale();
  r.flagC = 0;
  script::kPlaySound(c, core::FindExpectedSample(c, "components", kCommonSoundPack, kRefillSound), 0, 1.0f);
  return self;
}
GUEST_ROUTINE(0x2F992, RefillComponent::Construct, Thiscall);

// Restores this class's table, releases the links this class added, and leaves the base for last
// because the links lie inside the same object.
void RefillComponent::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kRefillComponentVtable);
  math::kReleaseLinks(c, self + uint32_t(offsetof(RefillComponent, links)));
  kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(kRefillComponentDestroyAt, RefillComponent::Destroy, Thiscall);

uint32_t RefillComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 alone decides whether the memory is freed. The returned address is then just a value and
  // must not be read through.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_VIRTUAL(kRefillComponentVtable, kDeletingDestructorSlot, RefillComponent::DeletingDestructor, Thiscall);
GUEST_ROUTINE(kRefillDeletingDestructorAt, RefillComponent::DeletingDestructor, Thiscall);

bool AttachRefillComponent(X86Context& c, uint32_t owner, uint32_t unusedByte) {
  // Checked before anything is allocated, so a dead owner costs no storage and starts no flash or
  // sound.
  if (uint32_t(core::kGetStateMask(c, owner)) & kStateDead) return false;
  // Construction happens inside the callback, so when the owner already has this component its
  // rates stay as they are and the result is false.
  return AttachGetOrAdd(c, owner, kRefillComponentType, sizeof(RefillComponent), [&](uint32_t at) {
    return RefillComponent::Construct(c, at, owner, unusedByte);
  });
}
GUEST_ROUTINE(0x341A0, AttachRefillComponent, Cdecl);

uint32_t HeroFlagsComponent::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  kRegisteredObjectConstruct(c, self, owner);
  HeroFlagsComponent& h = memory::Ref<HeroFlagsComponent>(self);
  h.base.vtable = HeroFlagsComponentVtable();
  h.duration = 60;
  h.elapsed = 0;
  h.height = 0.0f;
  return self;
}
GUEST_ROUTINE(kHeroFlagsConstructAt, HeroFlagsComponent::Construct, Thiscall);

void HeroFlagsComponent::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, HeroFlagsComponentVtable());
  // The owner comes from the handle in the base, so it has to be read before the base is
  // destroyed.
  const uint32_t owner = core::kObjectHandleGet(c, self + uint32_t(offsetof(RegisteredObject, owner)));
  // The state is asked for now, not remembered from attaching: an owner that has stopped being a
  // hero keeps its bytes as they are.
  if (uint32_t(core::kGetStateMask(c, owner)) & kStateHero) kSetHeroFlagBytes(c, owner, 0);
  kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(kHeroFlagsComponentDestroyAt, HeroFlagsComponent::Destroy, Thiscall);

uint32_t HeroFlagsComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kHeroFlagsDeletingDestructorAt, HeroFlagsComponent::DeletingDestructor, Thiscall);
GUEST_VIRTUAL(kHeroFlagsComponentVtable, kDeletingDestructorSlot, HeroFlagsComponent::DeletingDestructor, Thiscall);

// The flags go up only after the component has been added. A refused component never raises them,
// though its destructor still writes 0 for a hero.
bool AttachHeroFlagsComponent(X86Context& c, uint32_t owner) {
  if (!AttachGetOrAdd(c, owner, kHeroFlagsComponentType, sizeof(HeroFlagsComponent),
                      [&](uint32_t at) { return HeroFlagsComponent::Construct(c, at, owner); }))
    return false;
  if (uint32_t(core::kGetStateMask(c, owner)) & kStateHero) kSetHeroFlagBytes(c, owner, 1);
  return true;
}
GUEST_ROUTINE(kAttachHeroFlagsComponentAt, AttachHeroFlagsComponent, Cdecl);

}  // namespace components
