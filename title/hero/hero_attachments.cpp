/*
 * Answers questions about how a hero stands towards another object, and keeps the list of objects
 * attached to the hero. AttachObject links an object into that list; PlaceAttachedObjects and
 * FindAttachedObjectOfType later walk the same list from its head inside the hero record. The side
 * and shield tests only read state and change nothing. Each routine is bound to a guest address
 * with a calling convention, so its parameters have to stay as callers at that address pass them.
 */
#include "title/hero/hero_attachments.h"

#include "host/runtime/memory.h"
#include "title/components/entries.h"
#include "title/components/segment_effects.h"
#include "title/core/link_pairs.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"

namespace hero {
namespace {

constexpr uint32_t kAttachObjectOwnList = 4;
// High state-word bits of the two sides, and those every hero counts as its own side.
constexpr uint32_t kOpponentSideBits = 0x18;
constexpr uint32_t kOpponentHeroSide = 0x06;
constexpr uint32_t kOpponentDefeatedBit = 0x800000;
constexpr uint32_t kShieldBit = 0x200;
constexpr uint32_t kAttachPlaceSlot = 3;
constexpr uint32_t kManagerEntryKey = 4;  // a secondary entry's key word

}  // namespace

uint32_t HeroCharacter::IsOpponent(uint32_t self, uint32_t other) {
  if (other == self) return 0;
  // The two fixed bits join whichever of the 0x18 bits the hero carries. A hero with 0x10 gets the
  // mask 0x16, so an object with 0x10 is no opponent while one with 0x08 still is.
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
  // The third argument is the value that the walks below read back from a node as the attached
  // object.
  core::kLinkPair(c, self + kHeroAttachedObjects, object + kAttachObjectOwnList, object);
}
GUEST_ROUTINE(kAttachObjectAt, HeroCharacter::AttachObject, guest::Thiscall);

void HeroCharacter::PlaceAttachedObjects(X86Context& c, uint32_t self, float x, float y, float z) {
  guest::StackFrame frame(c);
  const uint32_t cursor = frame.Alloc(sizeof(core::LinkCursor));
  core::kLinkCursorFirst(c, cursor, self + kHeroAttachedObjects, 0, 0);
  for (uint32_t node; (node = memory::Ref<core::LinkCursor>(cursor).node.prev) != 0; core::kLinkCursorNext(c, cursor)) {
    const uint32_t object = memory::Ref<core::LinkNode>(node).value;
    // Slot 3 lies 12 bytes into the object's own table, so each class decides how it is placed.
    const uint32_t place = memory::Load32(memory::Load32(object) + 4 * kAttachPlaceSlot);
    guest::CallAt<guest::Thiscall, void(uint32_t, float, float, float, int32_t)>(
        c, place, object, x, y, z, int32_t(Hero(self).base.rectAngle));
  }
  core::kLinkCursorEnd(c, cursor);
}
GUEST_ROUTINE(kPlaceAttachedObjectsAt, HeroCharacter::PlaceAttachedObjects, guest::Thiscall);

void SegmentEffectManagerRemoveEntriesWithKey(X86Context& c, uint32_t self, int32_t key) {
  auto& manager = memory::Ref<components::SegmentEffectManager>(self);
  for (uint32_t& entry : manager.secondaries) {
    // The empty slot is ruled out first, because a zero entry has no key word to load.
    if (entry == 0 || int32_t(memory::Load32(entry + kManagerEntryKey)) != key) continue;
    core::kMemFreeUncounted(c, entry);
    // Zeroing the slot marks it free and keeps a released address from being matched or freed
    // again. The remaining entries stay in their slots; nothing is moved up.
    entry = 0;
    --memory::Ref<components::SegmentEffectManager>(self).secondaryCount;
  }
}
GUEST_ROUTINE(kRemoveEntriesWithKeyAt, SegmentEffectManagerRemoveEntriesWithKey, guest::Thiscall);

// The list reads newest first, so the last match is the object attached first.
uint32_t HeroCharacter::FindAttachedObjectOfType(X86Context& c, uint32_t self, uint32_t type) {
  uint32_t found = 0;
  for (uint32_t node = memory::Load32(self + kHeroAttachedObjects); node != 0;
       node = memory::Ref<core::LinkNode>(node).next.address) {
    const uint32_t object = memory::Ref<core::LinkNode>(node).value;
    if (crt::kTypeInfoEquals(c, crt::kTypeIdOfObject(c, object), type)) found = object;
  }
  return found;
}
GUEST_ROUTINE(kFindAttachedObjectOfTypeAt, HeroCharacter::FindAttachedObjectOfType, guest::Thiscall);

void SetHeroFlagBytes(uint32_t hero, uint32_t value) {
  for (uint32_t at : {kHeroFlagA, kHeroFlagB, kHeroFlagC}) memory::Store8(hero + at, uint8_t(value));
}
GUEST_ROUTINE(components::kSetHeroFlagBytesAt, SetHeroFlagBytes, guest::Cdecl);

}  // namespace hero
