// The player record's constructor: it builds only the five equipped-power entries; the rest of
// the record is left as the image's zero-filled storage holds it until the slots are reset.

#include <cstddef>

#include "title/hero/player_slots.h"
#include "title/libs/entries.h"

namespace hero {

uint32_t PlayerSlot::Construct(X86Context& c, uint32_t self) {
  crt::kVectorConstructorIterator(c, self + offsetof(PlayerSlot, powers), sizeof(EquippedPower), 5,
                                   kEquippedPowerConstructAt);
  return self;
}
GUEST_ROUTINE(kPlayerSlotConstructAt, PlayerSlot::Construct, guest::Thiscall);

}  // namespace hero
