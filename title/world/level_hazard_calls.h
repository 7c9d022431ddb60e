#pragma once
// The routines of other families that the level hazards, emitters, dispensers, listed objects,
// beam emitters and arc links share, each reached through its guest entry with its owner's
// contract, and the records they all read: the player slots' hero and session words.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "title/core/link_pairs.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"

namespace world {

// The particle template address passed with no velocity.
inline constexpr uint32_t kLevelNoVelocity = 0x2AFA3C;

// The two player slots: the hero index at +0, the hero character at +0x6C (0 = none) and the
// game-session object at +0x70; the hero words are visited in this order.
inline constexpr uint32_t kLevelPlayerSlots = 0x44A820;
inline constexpr uint32_t kLevelPlayerSlotStride = 184;
inline constexpr uint32_t kLevelSlotHero = 0x6C, kLevelSlotSession = 0x70;
inline uint32_t LevelSlot(int i) { return kLevelPlayerSlots + uint32_t(i) * kLevelPlayerSlotStride; }
inline uint32_t LevelHero(int i) { return memory::Load32(LevelSlot(i) + kLevelSlotHero); }

// The object a node of a spawn target's list stands for: the node's own value, or its partner's
// when the spawner linked the pair the other way round.
inline uint32_t LevelLinkedObject(uint32_t node) {
  const core::LinkNode& n = memory::Ref<core::LinkNode>(node);
  if (n.value != 0 || n.partner.address == 0) return n.value;
  return memory::Ref<core::LinkNode>(n.partner.address).value;
}

// A guest vector of three floats.
inline math::Vec3f LevelVec(uint32_t at) { return memory::Ref<math::Vec3f>(at); }
inline void LevelStoreVec(uint32_t at, const math::Vec3f& v) { memory::Ref<math::Vec3f>(at) = v; }

// Truncation toward zero through 64 bits, keeping the low word (the title's float-to-integer
// conversion followed by a 32-bit store).
inline int32_t LevelTruncate(double v) {
  if (!(v > -9.2233720368547758e18 && v < 9.2233720368547758e18)) return 0;  // the indefinite value's low word
  return int32_t(uint32_t(uint64_t(int64_t(v))));
}

}  // namespace world

namespace world {

// ReadDefinitionFlags(object, definition name): the definition reader its callers name so is
// ReadDefinitionValuePair, which sets the value pair from the definition.
inline constexpr uint32_t kReadDefinitionFlagsAt = 0xCE281;

}  // namespace world
