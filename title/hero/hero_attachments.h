#pragma once
// The hero's attached objects (the power instances and other objects that travel with it) as
// other families look them up, and the three flag bytes a component raises while attached.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/hero/hero_character.h"

namespace hero {

inline constexpr uint32_t kFindAttachedObjectOfTypeAt = 0x7E70B;
// The hero's list of attached objects (a link-pair list head).
inline constexpr uint32_t kHeroAttachedObjects = 2032;
// The three flag bytes: damage records ignored, the movement step held, state 6 refused.
inline constexpr uint32_t kHeroFlagA = 980;
inline constexpr uint32_t kHeroFlagB = 981;
inline constexpr uint32_t kHeroFlagC = 983;

void SetHeroFlagBytes(uint32_t hero, uint32_t value);

inline constexpr uint32_t kPlaceAttachedObjectsAt = 0x7E744;
// SegmentEffectManager::RemoveEntriesWithKey (the manager is the components' record).
inline constexpr uint32_t kRemoveEntriesWithKeyAt = 0x7CD58;
void SegmentEffectManagerRemoveEntriesWithKey(X86Context& c, uint32_t self, int32_t key);

}  // namespace hero
