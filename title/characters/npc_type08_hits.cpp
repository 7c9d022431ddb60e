// NpcType08's hits: heavy and trapped hits deal fixed amounts and make it flinch, ordinary hits
// are scaled, never push it and build up the damage that staggers it.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type08.h"
#include "title/characters/npc_type08_calls.h"
#include "title/core/entries.h"
#include "title/components/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

// The fields of the hit record the class rewrites.
constexpr uint32_t kNpc08HitAttacker = 4;  // ObjectHandle
constexpr uint32_t kNpc08HitAmount = 8;
constexpr uint32_t kNpc08HitFlags = 16;
constexpr uint32_t kNpc08HitPush = 20;     // three floats

constexpr uint32_t kNpc08HeavyHit = 0x2000000;
constexpr uint32_t kNpc08TrappingKinds = 0x7C000000;
constexpr uint32_t kNpc08PlainHit = 0x10000;
constexpr uint32_t kNpc08KeptFlags = 0x81FFFFFF;

void Npc08FlinchFromAttacker(X86Context& c, uint32_t self, uint32_t record) {
  const uint32_t attacker = core::kObjectHandleGet(c, record + kNpc08HitAttacker);
  const math::Vec3f at = memory::Ref<math::Vec3f>(CharMember(c, attacker, kCharSlotPosition));
  NpcType08::EnterFlinch(c, self, at);
}

}  // namespace

void NpcType08::OnHit(X86Context& c, uint32_t self, uint32_t record) {
  const uint32_t flags = memory::Load32(record + kNpc08HitFlags);
  if (flags & kNpc08HeavyHit) {
    memory::Store32(record + kNpc08HitFlags, N8(self).held ? kNpc08HeavyHit | kNpc08PlainHit : kNpc08PlainHit);
    N8(self).healthMark = fpu::Truncate(N8CurrentHealth(c, self));
    memory::StoreF32(record + kNpc08HitAmount, Npc08HeavyHitDamage.Get());
    Npc08FlinchFromAttacker(c, self, record);
  } else if (N8(self).held && (flags & kNpc08TrappingKinds)) {
    const float t = float(fpu::Round(c, N8MaxHealth(c, self) * kNpc08TrappedHitFactor()));
    N8(self).healthMark = fpu::Truncate(fpu::Round(c, N8CurrentHealth(c, self) - t));
    memory::StoreF32(record + kNpc08HitAmount, t);
    memory::Store32(record + kNpc08HitFlags, kNpc08PlainHit);
    Npc08FlinchFromAttacker(c, self, record);
  } else {
    NpcType08& n = N8(self);
    if (!n.held && n.state != 11) {
      const float scaled = float(fpu::Round(c, double(memory::LoadF32(record + kNpc08HitAmount)) * kNpc08DamageScale()));
      memory::StoreF32(record + kNpc08HitAmount, scaled);
    }
    memory::Ref<math::Vec3f>(record + kNpc08HitPush) = {0.0f, 0.0f, 0.0f};
    memory::Store32(record + kNpc08HitFlags, flags & kNpc08KeptFlags);
    if (N8(self).ringsExposed) {
      EnterHitReaction(c, self);
    } else if (!n.hitReactionActive && !n.held && !n.flinchActive && n.state != 11 && n.state != 12) {
      n.staggerDamage = float(fpu::Round(c, double(n.staggerDamage) + memory::LoadF32(record + kNpc08HitAmount)));
    }
  }
  members::kTakeHit(c, self, record);
}
GUEST_ROUTINE(kNpc08Entry(0x2B0), NpcType08::OnHit, guest::Thiscall);

void NpcType08::EnterHitReaction(X86Context& c, uint32_t self) {
  NpcType08& n = N8(self);
  n.hitReactionCount += 1;
  bool heavy = false;
  if (n.ringsExposed) {
    n.ringsExposed = 0;
    for (float& r : N8(self).ringRadius) r = 0.0f;
    if (n.hitReactionCount == 3) n.hitReactionCount = 2;
  } else {
    heavy = n.hitReactionCount == 3;
  }
  N8EnterState(self, 3);
  n.hitReactionActive = 1;
  n.staggerDamage = 0.0f;
  if (heavy) {
    components::kAttachTypedComponentB(c, self, 1);
    kCharacterStartNamedScript(c, self, kNpc08HeavyStaggerScript);
    N8(self).hitReactionCount = 0;
    Npc08StaggerFraction = kNpc08StaggerFractionNormal();
  } else {
    kCharacterStartNamedScript(c, self, kNpc08RecoverScript);
    N8(self).previousState = 3;
    N8(self).state = 4;
    N8(self).stateFrames = 0;
    if (N8(self).hitReactionCount == 2) Npc08StaggerFraction = kNpc08StaggerFractionLow();
  }
  kCharacterSetTargetPlayer(c, self, -1);
}
GUEST_ROUTINE(kNpc08Entry(0x2B1), NpcType08::EnterHitReaction, guest::Thiscall);

}  // namespace characters
