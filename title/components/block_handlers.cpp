// The hit handlers of the guard stance components and of the scale of hits from heroes: most
// block hits from in front of the owner, some mark blocked projectiles or start a flinch.

#include "title/components/block_handlers.h"

#include "host/runtime/fpu.h"
#include "title/components/damage_event.h"
#include "title/components/guard_component.h"
#include "title/components/guard_stance_components.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B5970> kBlockFront;
constexpr guest::ImageConstant<float, 0x1B4990> kBlockPartial;
constexpr guest::ImageConstant<float, 0x1B4A24> kBlockFlinchBlend;
constexpr guest::ImageConstant<float, 0x1B3D48> kBlockUp;

constexpr uint32_t kBlockFlinchAbove = 0xCCCCFFFF;  // a little under one step in five flinches
constexpr uint32_t kBlockFlinchFlags = 0x812;
constexpr uint32_t kBlockFlinchAnimation = 52;  // of the owner's record
constexpr uint32_t kBlockHeroBit = 0x100000;
constexpr uint32_t kAuraBlockCount = 5;
constexpr uint32_t kTintBlockCount = 7;
constexpr uint32_t kBlockVelocitySlot = 5;  // of a movement object: (out)

uint32_t BlockOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
}
uint8_t& BlockFlags(uint32_t self) { return memory::Ref<GuardStanceBase>(self).flags; }

struct BlockTest {
  uint32_t attacker;
  bool blockable;  // the event may be blocked and has an attacker
  bool frontal;
};

// Steps 1 and 2 of the frontal block: who hit, and from in front of the owner or not.
BlockTest BlockFind(X86Context& c, uint32_t self, uint32_t event) {
  const uint32_t attacker = core::kObjectHandleGet(c, event + offsetof(DamageEvent, attacker));
  if ((memory::Ref<DamageEvent>(event).flags & kDamageUnblockable) || attacker == 0 ||
      attacker == core::kNullGameObject)
    return {attacker, false, false};
  const uint32_t owner = BlockOwner(c, self);
  const uint32_t at = CallObjectSlot<uint32_t(uint32_t)>(c, attacker, core::kSlotPosition);
  return {attacker, true, core::kForwardDistanceTo(c, owner, at) > kBlockFront()};
}

// Step 3: the blocked hit keeps a part of its amount only when it may be partly blocked.
void BlockApply(X86Context& c, uint32_t event) {
  DamageEvent& e = memory::Ref<DamageEvent>(event);
  e.amount = (e.flags & kDamagePartlyBlockable) ? float(fpu::Round(c, double(e.amount) * kBlockPartial())) : 0.0f;
}

// A blocked projectile is marked in the event's result byte.
void BlockMark(X86Context& c, uint32_t event, uint32_t attacker) {
  if (uint32_t(core::kGetStateMask(c, attacker)) & kProjectileBit) memory::Ref<DamageEvent>(event).result = 1;
}

// The frontal block with its mark; true when the hit was blocked.
bool BlockAndMark(X86Context& c, uint32_t self, uint32_t event) {
  const BlockTest t = BlockFind(c, self, event);
  if (!t.frontal) return false;
  BlockApply(c, event);
  BlockMark(c, event, t.attacker);
  return true;
}

// Before the block test and whatever it finds: an owner that may flinch steps the second
// generator and flinches on its top fifth.
void BlockFlinch(X86Context& c, uint32_t self) {
  const uint32_t owner = BlockOwner(c, self);
  if (memory::Load8(owner + kGuardOwnerNoFlinch) != 0) return;
  const uint32_t state = state::SessionSecondRandomState * 1664525u + 1013904223u;
  state::SessionSecondRandomState = state;
  if (state <= kBlockFlinchAbove) return;
  const uint32_t animation = memory::Load32(memory::Load32(owner + kGuardOwnerRecord) + kBlockFlinchAnimation);
  animation::kAnimationPlayerPlay(c, owner + kGuardOwnerAnimation, animation, kBlockFlinchBlend(), kBlockFlinchBlend(),
                      kBlockFlinchFlags);
}

}  // namespace

void GuardAuraComponent::OnDamageEvent(X86Context& c, uint32_t self, uint32_t event) {
  if (!(BlockFlags(self) & 1)) return;
  if (BlockAndMark(c, self, event)) BlockFlags(self) = WithGuardStanceCount(BlockFlags(self), kAuraBlockCount);
}
GUEST_ROUTINE(0x2836E, GuardAuraComponent::OnDamageEvent, Thiscall);

// A projectile from behind that flies against the owner's facing is stopped as well.
void GuardTintComponent::OnDamageEvent(X86Context& c, uint32_t self, uint32_t event) {
  const BlockTest t = BlockFind(c, self, event);
  if (t.frontal) {
    BlockApply(c, event);
    BlockFlags(self) = WithGuardStanceCount(BlockFlags(self), kTintBlockCount);
    return;
  }
  if (!t.blockable || !(uint32_t(core::kGetStateMask(c, t.attacker)) & kProjectileBit)) return;
  const uint32_t owner = BlockOwner(c, self);
  const int32_t h = int16_t(CallObjectSlot<uint16_t(uint32_t)>(c, owner, core::kSlotHeading));
  const uint32_t movement = CallObjectSlot<uint32_t(uint32_t)>(c, t.attacker, kSlotMovement);
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, movement, kBlockVelocitySlot, v.address);
  const double ch = math::kCosAngle16(c, h), sh = math::kSinAngle16(c, h);
  double along = fpu::Round(c, fpu::Round(c, ch * v->x) + fpu::Round(c, sh * v->y));
  along = fpu::Round(c, along + fpu::Round(c, double(kBlockUp()) * v->z));
  if (along < 0.0) {
    memory::Ref<DamageEvent>(event).amount = 0.0f;
    BlockFlags(self) = WithGuardStanceCount(BlockFlags(self), kTintBlockCount);
  }
}
GUEST_ROUTINE(0x28533, GuardTintComponent::OnDamageEvent, Thiscall);

void ShieldModelComponent::OnDamageEvent(X86Context& c, uint32_t self, uint32_t event) {
  const BlockTest t = BlockFind(c, self, event);
  if (!t.frontal) return;
  // The shared tail: the block and the mark for the hit found above.
  BlockApply(c, event);
  BlockMark(c, event, t.attacker);
}
GUEST_ROUTINE(0x2884B, ShieldModelComponent::OnDamageEvent, Thiscall);

void GuardPulseComponent::OnDamageEvent(X86Context& c, uint32_t self, uint32_t event) {
  if (!(BlockFlags(self) & 1) || !GuardModeHeld(BlockOwner(c, self))) return;
  BlockFlinch(c, self);
  BlockAndMark(c, self, event);
}
GUEST_ROUTINE(0x28A33, GuardPulseComponent::OnDamageEvent, Thiscall);

void GuardFlinchComponent::OnDamageEvent(X86Context& c, uint32_t self, uint32_t event) {
  BlockFlinch(c, self);
  BlockAndMark(c, self, event);
}
GUEST_ROUTINE(0x28BCF, GuardFlinchComponent::OnDamageEvent, Thiscall);

// From any direction, blockable or not.
void AttackerDamageScaleComponent::OnDamageEvent(X86Context& c, uint32_t self, uint32_t event) {
  const uint32_t attacker = core::kObjectHandleGet(c, event + offsetof(DamageEvent, attacker));
  if (!(uint32_t(core::kGetStateMask(c, attacker)) & kBlockHeroBit)) return;
  DamageEvent& e = memory::Ref<DamageEvent>(event);
  e.amount = float(fpu::Round(c, double(e.amount) * memory::Ref<AttackerDamageScaleComponent>(self).factor));
}
GUEST_ROUTINE(0x2989D, AttackerDamageScaleComponent::OnDamageEvent, Thiscall);

}  // namespace components
