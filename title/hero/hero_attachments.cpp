#include "title/hero/hero_attachments.h"

#include "host/runtime/memory.h"
#include "title/components/entries.h"
#include "title/core/link_pairs.h"
#include "title/libs/entries.h"

namespace hero {

// The list reads newest first, so the last match is the object attached first.
uint32_t HeroCharacter::FindAttachedObjectOfType(X86Context& c, uint32_t self, uint32_t type) {
  uint32_t found = 0;
  for (uint32_t node = memory::Load32(self + kHeroAttachedObjects); node != 0;
       node = memory::Ref<core::LinkNode>(node).next.address) {
    const uint32_t object = memory::Ref<core::LinkNode>(node).value;
    if (libs::kTypeInfoEquals(c, libs::kTypeIdOfObject(c, object), type)) found = object;
  }
  return found;
}
GUEST_ROUTINE(kFindAttachedObjectOfTypeAt, HeroCharacter::FindAttachedObjectOfType, guest::Thiscall);

void SetHeroFlagBytes(uint32_t hero, uint32_t value) {
  for (uint32_t at : {kHeroFlagA, kHeroFlagB, kHeroFlagC}) memory::Store8(hero + at, uint8_t(value));
}
GUEST_ROUTINE(components::kSetHeroFlagBytesAt, SetHeroFlagBytes, guest::Cdecl);

}  // namespace hero
