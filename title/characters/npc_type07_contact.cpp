// NpcType07's reaction to what it touches: after Character's own, a particular named object
// draws an attack, a hero touching it cuts a reposition short, and while its contact damage
// is on a touching hero is hurt on the interval.

#include "title/characters/npc_type07.h"

#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type07_calls.h"
#include "title/components/damage_event.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Tested against the upper half of the 64-bit mask: 0x8 is bit 3 there, and 32 + 3 = 35.
constexpr uint32_t kN7ContactDamageableHigh = 0x8;  // state-mask bit 35
constexpr uint32_t kN7ContactHeroBit = 0x100000;
constexpr uint32_t kN7ContactDamageKind = 0x10000000;

// A view straight into guest memory, so reading through it again after a call picks up what that
// call changed.
NpcType07& N7C(uint32_t self) { return memory::Ref<NpcType07>(self); }

// Either hit script counts, and the second is not looked up when the first is running.
bool N7CHitReactionRunning(X86Context& c, uint32_t self) {
  return kCharacterIsRunningNamedScript(c, self, kNpcType07HitScriptA) || kCharacterIsRunningNamedScript(c, self, kNpcType07HitScriptB);
}

// The target tracker's handle, through the character's AI parts.
uint32_t N7CTargetHandle(X86Context& c, uint32_t self) {
  // The channel and its record are both asked through the same slot: the channel yields the record
  // and the record yields the handle.
  const uint32_t channel = CharMember(c, CharMember(c, self, kCharSlotParts), kPartsTarget);
  return CharMember(c, CharMember(c, channel, kChannelRecord), kChannelRecord);
}

}  // namespace

void NpcType07::AttachTo(X86Context& c, uint32_t self, uint32_t value, uint32_t other) {
  members::kPostEvent(c, self, value, other);
  if (other != 0) {
    const uint64_t mask = core::kGetStateMask(c, other);
    // The name comparison ignores case, and the object must be damageable too.
    if (crt::kStricmp(c, memory::Ref<core::GameObject>(other).name, kNpcType07SpecialObjectName) == 0 &&
        (uint32_t(mask >> 32) & kN7ContactDamageableHigh) != 0) {
      bool react = false;
      const int32_t state = N7C(self).state;
      if (state == kN7StateEngage || state == kN7StateRoam) {
        react = true;
      } else if (state == kN7StateReposition && !N7CHitReactionRunning(c, self)) {
        if (kN7TrackerScriptIs(c, self, kNpcType07RepositionTracker)) {
          react = true;
        } else if (kN7TrackerScriptIs(c, self, kNpcType07RepositionHoldTracker)) {
          // While holding, the touch starts a hit script and no attack. The check above then keeps
          // a further touch from restarting it.
          kCharacterStartNamedScript(c, self, kNpcType07HitScriptB);
        }
      }
      if (react) {
        // The handle is set before the attack begins, so the attack starts with this object as its
        // target.
        math::kObjectHandleSet(c, N7CTargetHandle(c, self), other);
        EnterAttackA(c, self);
      }
    }
    // State is read afresh, because the block above may already have moved it on.
    if ((uint32_t(core::kGetStateMask(c, other)) & kN7ContactHeroBit) != 0 && N7C(self).state == kN7StateReposition &&
        !N7CHitReactionRunning(c, self) && kN7TrackerScriptIs(c, self, kNpcType07RepositionTracker)) {
      EnterEngage(c, self);
    }
  }
  // Stands outside the null check: empty hero slots are skipped, so a null other matches nobody.
  if (N7C(self).contactDamageOn && kIsClockOnInterval(c, kNpcType07ContactInterval())) {
    for (uint32_t i = 0; i < 2; ++i) {
      const uint32_t hero = PlayerHero(i);
      if (hero == 0 || other != hero) continue;
      const float d = kNpcType07TouchDamage();
      mainloop::kApplyDamage(c, hero, self, d, d, kN7ContactDamageKind, 0, 0, 0, 0);
    }
  }
}
GUEST_ROUTINE(kNpcType07AttachToAt, NpcType07::AttachTo, Thiscall);

}  // namespace characters
