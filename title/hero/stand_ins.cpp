// Stand-ins for player routines that other families call and whose bodies are not known here:
// each leaves its callers on their "nothing done" path and says so in the log the first time it
// runs.

#include <cstdint>

#include "host/runtime/stand_in.h"
#include "title/hero/entries.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

// The equipped-power pairs' element constructor: the pairs keep the zeros of their storage,
// which the defaults fill when the hero is built.
uint32_t EquippedPowerConstruct(uint32_t self) { return self; }
GUEST_STAND_IN(kEquippedPowerConstructAt, EquippedPowerConstruct, guest::Thiscall);

// The game switch table: no switch is set, so none applies its effect.
void GameSwitchSet(int32_t, int32_t) {}
GUEST_STAND_IN(kGameSwitchSetAt, GameSwitchSet, guest::Cdecl);

// Equipping a power on a player slot: the slot keeps its powers.
void PlayerSlotEquipPower(uint32_t, int32_t) {}
GUEST_STAND_IN(kPlayerSlotEquipPowerAt, PlayerSlotEquipPower, guest::Cdecl);

// The unlock checks a hero has passed: none.
int32_t HeroUnlockChecksPassed(int32_t) { return 0; }
GUEST_STAND_IN(kHeroUnlockChecksPassedAt, HeroUnlockChecksPassed, guest::Cdecl);

}  // namespace
}  // namespace hero
