// NpcType09's hits: the flinch, the taunt it may queue, the two health thresholds that force a
// gathering summon, the switch to its attacker, and its death below zero health.

#include "host/runtime/fpu.h"
#include "title/math/handles_and_floats.h"
#include "title/characters/npc_type09.h"
#include "title/characters/npc_type09_calls.h"
#include "title/characters/npc_type09_values.h"
#include "title/components/object_routines.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/components/entries.h"

namespace characters {
namespace {

using guest::Thiscall;

// Applies one hit in a fixed order: pass it on and mark the character hurt, flinch, subtract the
// damage, maybe queue a taunt, test the phase threshold, maybe change target, and test for death.
// OnHit compares health as a fraction of the maximum before and after the damage, so the new
// health must be stored between the two reads. Death comes last because its state request has to
// replace a summon requested by the same hit. Nothing runs while the character is out or ignores
// hits.
constexpr uint32_t kN9HitHurtBit = 0x400000;
constexpr uint32_t kN9HitDeadBits = 0x800200;
constexpr uint32_t kN9HitHeavyKind = 0x04000000;
constexpr uint32_t kN9HitVitalsMaximum = 7;

bool N9HitHandleSet(uint32_t handle) { return memory::Load32(handle) != 0; }

double N9HitHealth(X86Context& c, uint32_t self) {
  return CharSlot<double(uint32_t)>(c, CharMember(c, self, kN10SlotVitals), kN10VitalsCurrent);
}
double N9HitMaximum(X86Context& c, uint32_t self) {
  return CharSlot<double(uint32_t)>(c, CharMember(c, self, kN10SlotVitals), kN9HitVitalsMaximum);
}
void N9HitSetHealth(X86Context& c, uint32_t self, float v) {
  CharSlot<void(uint32_t, float)>(c, CharMember(c, self, kN10SlotVitals), kN10VitalsSet, v);
}

}  // namespace

uint32_t NpcType09::PickHitAnimation(X86Context& c, uint32_t, uint32_t kindFlags) {
  // Only this one bit counts: 0x04000000 picks A, while 0x03FFFFFF, with every lower bit set,
  // still picks B.
  const uint32_t name = (kindFlags & kN9HitHeavyKind) != 0 ? kN9FlinchAnimationA : kN9FlinchAnimationB;
  return core::FindExpectedAnimation(c, "characters", kN9PackName, name);
}
GUEST_ROUTINE(kNpcType09PickHitAnimationAt, NpcType09::PickHitAnimation, Thiscall);

void NpcType09::OnHit(X86Context& c, uint32_t self, uint32_t hit) {
  if ((uint32_t(core::kGetStateMask(c, self)) & kStateOut) != 0) return;
  if (N9(self).ignoreHits != 0) return;
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kN10SlotOwnedObjects), kN10ListHit, hit);
  CharChangeMask(c, self, kN9HitHurtBit, 0, 0, 0);
  const NpcStateMachine& m = N9(self).stateMachine;
  // In other states, or with a change already requested, no flinch plays, but the damage below
  // applies all the same.
  if ((m.current == 0 || m.current == kN9ApproachState) && m.requested == kNoStateRequest) {
    const uint32_t item = PickHitAnimation(c, self, memory::Load32(hit + offsetof(math::HitRecord, words)));
    const float blend = kN9FlinchBlend();
    animation::kAnimationPlayerPlay(c, N10Player(c, self), item, blend, blend, 0x800);
  }
  const double before = fpu::Round(c, N9HitHealth(c, self) / N9HitMaximum(c, self));
  const double amount = memory::LoadF32(hit + offsetof(math::HitRecord, strength));
  N9HitSetHealth(c, self, float(fpu::Round(c, N9HitHealth(c, self) - amount)));
  const double after = fpu::Round(c, N9HitHealth(c, self) / N9HitMaximum(c, self));

  const uint32_t idle = self + offsetof(NpcType09, idleState);
  // The draw comes first, so each hit that gets this far uses one even when the idle state is
  // busy.
  if (core::kNextRandomFloat(c, self) < double(kN9ChanceTaunt()) && NpcType09IdleState::IsFree(idle) != 0) {
    NpcType09IdleState::SetPendingAnimation(idle, kN9TauntAnimation);
  }

  const int32_t left = 2 - N9(self).phase;
  // With a step of a third the thresholds are 2/3, 1/3 and 0 for phases 0, 1 and 2. A hit from 0.7
  // to 0.2 in phase 0 crosses 2/3, so health goes back up to just under 2/3 and the phase becomes
  // 1.
  const double threshold = fpu::Round(c, double(float(left)) * kN9PhaseStep());
  if (before >= threshold && after < threshold) {
    NpcType09SummonState::SetMode(self + offsetof(NpcType09, summonState), 0);
    N9(self).summonState.phaseSummon = 1;
    N9Request(self, kN9SummonState);
    // Clamped just under the threshold, so one hit never passes two.
    const double floor = fpu::Round(c, threshold * N9HitMaximum(c, self));
    N9HitSetHealth(c, self, float(fpu::Round(c, floor - kN9ClampMargin())));
    N9(self).phase += 1;
  }

  const uint32_t attacker = hit + offsetof(math::HitRecord, source);
  if (N9HitHandleSet(attacker) && core::kNextRandomFloat(c, self) < double(kN9ChanceRetarget())) {
    core::kObjectHandleAssignFrom(c, self + offsetof(NpcType09, target), attacker);
  }

  // Exactly 0 is still alive.
  if (N9HitHealth(c, self) < 0.0) {
    // A fatal hit in phase 2 also crosses the threshold of 0 above; the clamp then leaves health
    // at minus the margin, so this branch still runs.
    N9Request(self, kN9DyingState);
    const uint32_t a = self + offsetof(NpcType09, summonedA), b = self + offsetof(NpcType09, summonedB);
    if (N9HitHandleSet(a)) core::kGameObjectRetire(c, core::kObjectHandleGet(c, a));
    // Both handles can name the same object, which must be retired only once.
    if (N9HitHandleSet(b) && components::kObjectHandleDiffers(c, b, core::kObjectHandleGet(c, a)) != 0) {
      core::kGameObjectRetire(c, core::kObjectHandleGet(c, b));
    }
    CharChangeMask(c, self, kN9HitDeadBits, 0, 0, 0);
  }
}
GUEST_ROUTINE(kNpcType09OnHitAt, NpcType09::OnHit, Thiscall);

}  // namespace characters
