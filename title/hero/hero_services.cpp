// Small services of the hero that the rest of the title asks.

#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/session/player_roster.h"

namespace hero {
namespace {

// The state-mask bit that marks the hero as busy for the view.
constexpr uint32_t kServicesBusyMaskBit = 0x10000000;

}  // namespace

uint32_t FirstLivingHeroHasFlag() {
  if (session::LivingPlayerCount.Get() <= 0) return 0;
  const int32_t first = int32_t(memory::Load32(session::kLivingPlayerList));
  const uint32_t hero = PlayerSlotOf(first).hero;
  return (Hero(hero).base.stateMaskLow & kServicesBusyMaskBit) != 0 ? 1 : 0;
}
GUEST_ROUTINE(kFirstLivingHeroHasFlagAt, FirstLivingHeroHasFlag, guest::Cdecl);

}  // namespace hero
