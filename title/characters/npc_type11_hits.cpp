// NpcType11's reaction to hits (sound, hit animation, the beam device's bonus, health and death)
// and the arc strike its attacks deal to the heroes in front of it.

#include <cmath>
#include <cstdlib>

#include "host/runtime/fpu.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type11_calls.h"
#include "title/components/damage_event.h"
#include "title/components/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/main/entries.h"
#include "title/world/entries.h"

namespace characters {
namespace {

// The component list's hit notification.
constexpr uint32_t kN11ListSlotHit = 8;

}  // namespace

// The draw is 0 to 99 and must exceed 90, so 9 hits in 100 can play an animation. Bit 0x01 is
// tested first and wins when both bits are set. The random number is used up even if neither bit
// is present; 0 means no animation.
uint32_t NpcType11::PickHitAnimation(X86Context& c, uint32_t self, uint32_t kind) {
  const uint32_t r = (uint32_t(core::kNextRandom(c, self)) & 0xFFFF) % 100;
  if (r > 90) {
    if (kind & 0x01) return core::FindExpectedAnimation(c, "characters", kNpc11BasePack, kNpc11HitAnimationA);
    if (kind & 0x10) return core::FindExpectedAnimation(c, "characters", kNpc11BasePack, kNpc11HitAnimationB);
  }
  return 0;
}
GUEST_ROUTINE(kNpcType11PickHitAnimationAt, NpcType11::PickHitAnimation, guest::Thiscall);

// Works in a fixed order: sound, component list, animation, beam bonus, health. An NPC that is
// already out returns before any of it, so no random number is drawn either.
void NpcType11::OnHit(X86Context& c, uint32_t self, uint32_t hit) {
  if ((uint32_t(core::kGetStateMask(c, self)) & kStateOut) != 0) return;
  const auto& h = memory::Ref<components::DamageEvent>(hit);
  const uint32_t kind = h.flags;
  if (kind & 0x10) components::kAttachLoopSoundComponent(c, self, 120, core::kObjectHandleGet(c, hit + offsetof(components::DamageEvent, attacker)));
  // The list is told before the beam factor is applied, so it sees the amount as it came in.
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kCharSlotComponents), kN11ListSlotHit, hit);
  const Npc11StateSwitch& m = N11(self).stateMachine;
  // An animation may interrupt states 0 and 2 only, and only while no state change is waiting;
  // 0xFF stands for no request.
  if ((m.current == 0 || m.current == 2) && m.requested == 0xFF) {
    const uint32_t item = PickHitAnimation(c, self, kind);
    if (item != 0)
      animation::kAnimationPlayerPlay(c, N11At(self, &NpcType11::model) + offsetof(members::AnimatedPartHolder, part) +
                               members::kAnimatedPartPlayer,
                        item, kNpc11HitBlendA(), kNpc11HitBlendB(), 2048);
  }
  const uint32_t attacker = core::kObjectHandleGet(c, hit + offsetof(components::DamageEvent, attacker));
  if (attacker == kN11GetBeamDevice(c)) {
    // The scaled amount is written back into the event, and the subtraction below reads it from
    // there. Moving this block after the health change would lose the bonus.
    auto& amount = memory::Ref<components::DamageEvent>(hit).amount;
    amount = float(fpu::Round(c, double(amount) * kNpc11BeamDamageFactor()));
    components::kAttachSegmentDamageComponent(c, self, 0.0f, 180, 0, 255, 100, 120);
  }
  const uint32_t vitals = N11At(self, &NpcType11::vitals);
  const double health = fpu::Round(c, world::kGetCurrent(c, vitals) - memory::Ref<components::DamageEvent>(hit).amount);
  world::kSetCurrent(c, vitals, float(health));
  // Health is read back after the store, and exactly 0 counts as dead: 30 minus 30 kills, 30 minus
  // 29.5 leaves 0.5 and does not.
  if (world::kGetCurrent(c, vitals) <= 0.0) {
    N11(self).stateMachine.requested = 1;
    // The mask has two 32-bit halves; the upper one is passed back unchanged while the death bits
    // are added to the lower.
    const uint64_t mask = core::kGetStateMask(c, self);
    core::kSetStateMask(c, self, uint32_t(mask) | 0x800200, uint32_t(mask >> 32));
  }
}
GUEST_ROUTINE(kNpcType11OnHitAt, NpcType11::OnHit, guest::Thiscall);

// Tests both heroes independently, so one call can hurt two. Both ends of the ground range count
// as inside, while the height must be strictly below hMax and has no lower limit.
void NpcType11StrikeInArc(X86Context& c, uint32_t attacker, float rMin, float rMax, float hMax, float aMax,
                          float damage, uint32_t kind) {
  for (uint32_t p = 0; p < 2; ++p) {
    const uint32_t hero = PlayerHero(p);
    // An empty player slot has no hero to strike.
    if (hero == 0) continue;
    if ((uint32_t(core::kGetStateMask(c, hero)) & kStateOut) != 0) continue;
    const math::Vec3f hp = N11Position(c, hero);
    const math::Vec3f ap = N11Position(c, attacker);
    const float dx = float(fpu::Round(c, double(hp.x) - ap.x));
    const float dy = float(fpu::Round(c, double(hp.y) - ap.y));
    const double ground = std::sqrt(fpu::Round(c, fpu::Round(c, double(dx) * dx) + fpu::Round(c, double(dy) * dy)));
    const double height = fpu::Round(c, double(hp.z) - ap.z);
    if (!(ground >= rMin && ground <= rMax && height < hMax)) continue;
    const int32_t a = kCharAtan2Angle16(c, dy, dx);
    // Cutting the difference to 16 signed bits gives the shorter way round: angle 0x1000 against
    // heading 0xF000 becomes 0x2000, not a turn of almost a full circle.
    const int16_t diff = int16_t(uint16_t(uint32_t(a) - N11Heading(c, attacker)));
    if (!(fpu::Round(c, double(std::abs(int32_t(diff))) * kNpc11AngleUnit()) <= aMax)) continue;
    // The same number is passed for both damage bounds, so the amount does not vary.
    mainloop::kApplyDamage(c, hero, attacker, damage, damage, kind, 0, 0, 0, 0);
  }
}
GUEST_ROUTINE(kNpcType11StrikeInArcAt, NpcType11StrikeInArc, guest::Cdecl);

}  // namespace characters
