// NpcType08's decisions: what to do next, the pursuit and the choice of attack.

#include "title/characters/npc_type01.h"
#include "title/characters/npc_type08.h"
#include "title/characters/npc_type08_calls.h"
#include "title/core/entries.h"
#include "title/world/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

// The arena is centred on the title's shared zero vector.
constexpr uint32_t kNpc08Origin = kNpcZeroVector;
// Bit 3 of the high word is bit 35 of the full 64-bit mask, so the mask is shifted right by 32
// before the test.
constexpr uint32_t kNpc08HeroMarkBit = 0x8;  // high word of a hero's state mask
constexpr int32_t kNpc08SpecialAfter = 5;

// The comparison is strict: an object exactly on the radius does not count as inside.
bool Npc08Inside(X86Context& c, uint32_t object) {
  if (object == 0) return false;  // an empty player slot stands nowhere
  const double d = core::kDistance2D(c, CharMember(c, object, kCharSlotPosition), kNpc08Origin);
  return double(kNpc08ArenaRadius()) > d;
}

// Targets hero 0 when it is inside, else hero 1 when it is inside; false when neither is.
bool Npc08TargetHeroInside(X86Context& c, uint32_t self) {
  for (uint32_t i = 0; i < 2; ++i) {
    if (Npc08Inside(c, PlayerHero(i))) {
      kCharacterSetTargetObject(c, self, PlayerHero(i));
      return true;
    }
  }
  return false;
}

// Both ends belong to the range.
bool Npc08InMidRange(double d) { return d >= double(kNpc08MidRangeMin()) && d <= double(kNpc08MidRangeMax()); }

// A heal needs both a successful draw and the low-health flag; every other outcome is a slam.
void Npc08HealOrSlam(X86Context& c, uint32_t self, int32_t chance) {
  // The draw comes first, so the sequence advances even when no heal is possible.
  const bool hit = kCharPercentChance(c, chance) != 0;
  if (hit && N8(self).lowHealthTriggered) NpcType08::EnterHeal(c, self);
  else NpcType08::EnterSlam(c, self);
}

}  // namespace

// Attack range is tested before the arena, so a close target is attacked whether or not the wall
// is up.
void NpcType08::UpdateChoose(X86Context& c, uint32_t self) {
  kCharacterSetTargetPlayer(c, self, 3);
  const double d = kCharacterDistanceToTarget(c, self);
  if (d <= double(kNpc08AttackRange())) {
    EnterAttack(c, self, -1);
    return;
  }
  if (N8(self).arena.active) {
    if (Npc08Inside(c, self)) {
      // With no hero inside the wall there is nobody to go for. Returning leaves the state as it
      // is, so the choice is made again on the next update.
      if (!Npc08TargetHeroInside(c, self)) return;
    }
  }
  if (Npc08InMidRange(d)) Npc08HealOrSlam(c, self, 40);
  else EnterPursue(c, self);
}
GUEST_ROUTINE(kNpc08Entry(0x290), NpcType08::UpdateChoose, guest::Thiscall);

void NpcType08::UpdatePursue(X86Context& c, uint32_t self) {
  if (N8(self).arena.active) {
    // Measured before the engage call, so the branch below rests on where the character stood when
    // the update began.
    const bool inside = Npc08Inside(c, self);
    world::kCharacterEngagePlayer(c, self, 3, 0);
    if (inside) {
      if (!Npc08TargetHeroInside(c, self)) EnterChoose(c, self);
      return;
    }
    // From outside a raised wall, hero 0 is preferred if it is outside too. Otherwise hero 1
    // becomes the target without a check of its own place.
    const uint32_t hero0 = PlayerHero(0);
    const bool outside0 =
        hero0 != 0 && core::kDistance2D(c, CharMember(c, hero0, kCharSlotPosition), kNpc08Origin) > double(kNpc08ArenaRadius());
    kCharacterSetTargetObject(c, self, outside0 ? hero0 : PlayerHero(1));
    if (kCharacterDistanceToTarget(c, self) <= double(kNpc08AttackRange()) && kCharacterTargetHasState8(c, self))
      EnterAttack(c, self, -1);
    return;
  }
  if (!kCharacterTargetHasState8(c, self)) {
    kCharacterPickNearestPlayer(c, self);
    return;
  }
  const double d = kCharacterDistanceToTarget(c, self);
  if (d <= double(kNpc08AttackRange())) EnterAttack(c, self, -1);
  else if (Npc08InMidRange(d)) Npc08HealOrSlam(c, self, 20);
  else EnterPursue(c, self);
}
GUEST_ROUTINE(kNpc08Entry(0x291), NpcType08::UpdatePursue, guest::Thiscall);

// A kind of -1 asks for a pick here. Kinds 0 to 2 start their own script, 3 enters the special,
// and any other value is only recorded. A kind given by the caller leaves the count towards the
// special alone.
void NpcType08::EnterAttack(X86Context& c, uint32_t self, int32_t kind) {
  N8EnterState(self, 5);
  NpcType08& n = N8(self);
  if (kind == -1) {
    const uint32_t target = kCharacterGetTarget(c, self);
    const uint32_t high = uint32_t(core::kGetStateMask(c, target) >> 32);
    // Both the bit in the target's state mask and the byte in the target must be set. Kind 5 is
    // then used and lastAttackKind stays as it was, so the next pick still works from the attack
    // before.
    if ((high & kNpc08HeroMarkBit) != 0 && memory::Load8(target + kNpc08HeroMarkedByte) != 0) {
      N8(self).attackKind = 5;
      kCharacterStartNamedScript(c, self, kNpc08CloseScript);
      kCharacterAIAddFlag10(c, self);
      return;
    }
    const uint32_t r = uint32_t(core::kNextRandom(c, self)) & 0xFFFF;
    // Adding 1 to 3 modulo 4 gives a kind other than the last: after 2, the remainders 0, 1 and 2
    // give 3, 0 and 1.
    int32_t k = (N8(self).lastAttackKind + int32_t(r % 3) + 1) % 4;
    if (N8(self).held) {
      // While held is set the pick is overruled and kind 1 is used each time, even twice running;
      // it still counts towards the special.
      k = 1;
      Npc08AttacksSinceSpecial = Npc08AttacksSinceSpecial.Get() + 1;
    } else if (k == 3) {
      // The special needs five counted attacks since the last one. Before that a drawn 3 turns
      // into 0, so 0 can follow itself: last 0 with remainder 2 gives 3, then 0.
      if (Npc08AttacksSinceSpecial.Get() >= kNpc08SpecialAfter) {
        Npc08AttacksSinceSpecial = 0;
        N8(self).lastAttackKind = N8(self).attackKind = 3;
        EnterSpecial(c, self);
        return;
      }
      k = 0;  // not counted
    } else {
      Npc08AttacksSinceSpecial = Npc08AttacksSinceSpecial.Get() + 1;
    }
    N8(self).lastAttackKind = N8(self).attackKind = k;
    kCharacterStartPlayerScript(c, self, k);
    return;
  }
  n.attackKind = n.lastAttackKind = kind;
  if (kind >= 0 && kind <= 2) kCharacterStartNamedScript(c, self, kNpc08AttackScripts + 32 * uint32_t(kind));
  else if (kind == 3) EnterSpecial(c, self);
}
GUEST_ROUTINE(kNpc08Entry(0x292), NpcType08::EnterAttack, guest::Thiscall);

// Stays in the attack until the AI mode check reports true, then goes back to choosing.
void NpcType08::UpdateAttack(X86Context& c, uint32_t self) {
  if (kCharacterAIModeBelow2(c, self)) EnterChoose(c, self);
}
GUEST_ROUTINE(kNpc08Entry(0x2A0), NpcType08::UpdateAttack, guest::Thiscall);

}  // namespace characters
