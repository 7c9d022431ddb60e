// NpcType05's seize: the choice of the hero to seize, and the object the holding prop holds.

#include "title/characters/npc_type05.h"
#include "title/characters/npc_type05_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace characters {
namespace {

constexpr uint32_t kN5SeizePropHandle = 248;
constexpr uint32_t kN5SeizeHeroBusy = 978;
constexpr int32_t kN5SeizeArcFrames = 48;

// A hero can be seized while present, not shielded and not already caught elsewhere.
bool N5SeizeEligible(X86Context& c, uint32_t hero) {
  if (hero == 0) return false;
  return (uint32_t(core::kGetStateMask(c, hero)) & 0x800000) == 0 && memory::Load8(hero + kN5SeizeHeroBusy) == 0;
}

}  // namespace

// The prop's handle points at the object, or is emptied by 0.
void NpcType05PropSetHeldObject(X86Context& c, uint32_t prop, uint32_t object) {
  math::kObjectHandleSet(c, prop + kN5SeizePropHandle, object);
}
GUEST_ROUTINE(0x11B1AA, NpcType05PropSetHeldObject, guest::Thiscall);

void NpcType05::SeizeNearestHero(X86Context& c, uint32_t self) {
  CharacterSetAIFlag400000(c, self);
  N5(self).holdFrames = -1;
  N5(self).seizing = 1;
  const double d0 = DistanceToPlayerHero(c, self, 0);
  const double d1 = DistanceToPlayerHero(c, self, 1);
  // Without a hero in slot 0 the two heroes are not close together.
  const uint32_t hero0 = PlayerHero(0), hero1 = PlayerHero(1);
  const bool together = hero0 != 0 && DistanceToPlayerHero(c, hero0, 1) < N3F<0x1B58D8>();
  if (d1 > d0 && N5SeizeEligible(c, hero0)) {
    N5(self).heldHero = hero0;
    if (together) N5(self).fenceCountdown[1] = kN5SeizeArcFrames;
    return;
  }
  if (d0 > d1 && N5SeizeEligible(c, hero1)) {
    N5(self).heldHero = hero1;
    if (together) N5(self).fenceCountdown[0] = kN5SeizeArcFrames;
    return;
  }
  N5(self).heldHero = 0;
  CharacterSetAIFlag400000(c, self);
  EnterState2(c, self, 0);
}
GUEST_ROUTINE(0x11D535, NpcType05::SeizeNearestHero, guest::Thiscall);

}  // namespace characters
