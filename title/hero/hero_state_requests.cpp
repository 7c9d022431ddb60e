// Requests for another state of the hero: the current state object may refuse them, and the
// hero's update carries out the last accepted one.

#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/hero/hero_character.h"

namespace hero {

uint32_t HeroCharacter::RequestState(X86Context& c, uint32_t self, int32_t state) {
  HeroCharacter& h = Hero(self);
  if (state == kPreviousStateRequest) {
    // Before the first change there is no previous state: asking for it would store "none"
    // as the pending state and drop a request already waiting.
    if (h.previousState == kNoState) {
      static bool logged = false;
      if (!logged) log::Print(log::kInfo, "hero: a request for the previous state before any change is refused");
      logged = true;
      return 0;
    }
    state = h.previousState;
  }
  const uint32_t current = memory::Load32(self + offsetof(HeroCharacter, stateTable) + 4 * uint32_t(h.currentState));
  const uint32_t allows = memory::Load32(memory::Load32(current) + 4 * kStateAllowsSlot);
  if ((guest::CallAt<guest::Thiscall, uint32_t(uint32_t, int32_t)>(c, allows, current, state) & 0xFF) == 0) return 0;
  Hero(self).pendingState = state;
  return 1;
}
GUEST_ROUTINE(kRequestStateAt, HeroCharacter::RequestState, guest::Thiscall);

}  // namespace hero
