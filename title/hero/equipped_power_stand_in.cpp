// The element constructor of a player slot's equipped-power entries: no description gives its
// body. Entries are built in the slot's zero-filled storage and filled later by the default
// powers, so it leaves them as they are and answers the entry, as a constructor does.
#include <atomic>

#include "host/runtime/bind.h"
#include "host/shell/log.h"
#include "title/hero/player_slots.h"

namespace hero {

uint32_t EquippedPowerConstruct(uint32_t self) {
  static std::atomic<bool> said{false};
  if (!said.exchange(true))
    log::Print(log::kInfo, "game: the equipped-power entry's constructor stands in for the image's own (entries stay as stored)");
  return self;
}
GUEST_ROUTINE(kEquippedPowerConstructAt, EquippedPowerConstruct, guest::Thiscall);

}  // namespace hero
