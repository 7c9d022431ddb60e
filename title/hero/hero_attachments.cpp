#include "title/hero/hero_attachments.h"

#include "host/runtime/memory.h"
#include "title/components/entries.h"
#include "title/core/link_pairs.h"
#include "title/libs/entries.h"

namespace hero {
namespace {

constexpr guest::Entry<0x528C4, guest::Cdecl, uint32_t(uint32_t headA, uint32_t headB, uint32_t value)>
    kAttachLinkPair;
constexpr uint32_t kAttachObjectOwnList = 4;
// High state-word bits of the two sides, and those every hero counts as its own side.
constexpr uint32_t kOpponentSideBits = 0x18;
constexpr uint32_t kOpponentHeroSide = 0x06;
constexpr uint32_t kOpponentDefeatedBit = 0x800000;
constexpr uint32_t kShieldBit = 0x200;

}  // namespace

uint32_t HeroCharacter::IsOpponent(uint32_t self, uint32_t other) {
  if (other == self) return 0;
  const uint32_t sides = (Hero(self).base.stateMaskHigh & kOpponentSideBits) | kOpponentHeroSide;
  const core::GameObject& o = memory::Ref<core::GameObject>(other);
  if ((o.stateMaskHigh & sides) != 0) return 0;
  return (o.stateMaskLow & kOpponentDefeatedBit) == 0 ? 1 : 0;
}
GUEST_ROUTINE(kIsOpponentAt, HeroCharacter::IsOpponent, guest::Thiscall);

uint8_t HeroCharacter::IsUnshieldedTarget(uint32_t self, uint32_t other) {
  if (Hero(self).unshieldedTest == 0) return 0;
  return (memory::Ref<core::GameObject>(other).stateMaskHigh & kShieldBit) == 0 ? 1 : 0;
}
GUEST_ROUTINE(kIsUnshieldedTargetAt, HeroCharacter::IsUnshieldedTarget, guest::Thiscall);

void HeroCharacter::AttachObject(X86Context& c, uint32_t self, uint32_t object) {
  if (object == 0) return;
  kAttachLinkPair(c, self + kHeroAttachedObjects, object + kAttachObjectOwnList, object);
}
GUEST_ROUTINE(kAttachObjectAt, HeroCharacter::AttachObject, guest::Thiscall);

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
