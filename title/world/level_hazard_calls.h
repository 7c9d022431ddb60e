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

namespace world {

// The group-object base (this; name, x, y, z, property list) and its destructor.
inline constexpr guest::Entry<0x108736, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z, uint32_t properties)>
    kLevelGroupConstruct;
inline constexpr guest::Entry<0x108795, guest::Thiscall, void(uint32_t self)> kLevelGroupDestroy;

// Object services.
inline constexpr guest::Entry<0x5A186, guest::Thiscall, void(uint32_t self, uint32_t value)> kLevelSetIndexedShort4;
inline constexpr guest::Entry<0x59908, guest::Cdecl, double(uint32_t list, uint32_t key, int32_t n)>
    kLevelFindPropertyFloatIn;
inline constexpr guest::Entry<0x5A379, guest::Cdecl, uint32_t(uint32_t out, uint32_t object, int32_t node)>
    kLevelNodeWorldPosition;
inline constexpr guest::Entry<0x5C83C, guest::Cdecl,
                              uint32_t(uint32_t object, uint32_t displacement, uint32_t ignore, uint32_t narrow,
                                       uint32_t contactOut, uint32_t quiet)>
    kLevelMoveWithCollision;
inline constexpr guest::Entry<0xE3573, guest::Cdecl,
                              void(float x, float y, float z, uint32_t heading, float radius, float wedge,
                                   uint32_t maskLow, uint32_t maskHigh, uint32_t list, uint32_t filter, float corridor,
                                   uint32_t sorted, uint32_t frontOnly, uint32_t keepState800000)>
    kLevelCastRayAtObjects;

// Vectors and angles.
inline constexpr guest::Entry<0x1139B, guest::Cdecl, double(uint32_t a, uint32_t b)> kLevelDistanceSquared;
inline constexpr guest::Entry<0x22EDD, guest::Thiscall, uint32_t(uint32_t object, uint32_t out)> kLevelSideDirection;
inline constexpr guest::Entry<0x179A0, guest::Thiscall, uint32_t(uint32_t object, uint32_t out)>
    kLevelForwardDirection;
inline constexpr guest::Entry<0x1732C, guest::Thiscall, uint32_t(uint32_t self, uint32_t result)> kLevelNormalize;
inline constexpr guest::Entry<0x38BDE, guest::Cdecl, int64_t(float y, float x)> kLevelAtan2Angle16;

// Random draws: the unit vector of three global draws, the global float draw.
inline constexpr guest::Entry<0xF7922, guest::Cdecl, uint32_t(uint32_t out)> kLevelRandomDirection;
inline constexpr guest::Entry<0xA39A7, guest::Conv<guest::kResultXmm0>, float()> kLevelRandomFloat;

// Particles, sounds, damage and components.
inline constexpr guest::Entry<0x60571, guest::Cdecl, void(uint32_t def, uint32_t position, uint32_t velocity, float preAge)>
    kLevelEmit;
inline constexpr guest::Entry<0x6C759, guest::Cdecl, int32_t(uint32_t sound, float x, float y, float z, float volume)>
    kLevelPlaySoundAt;
inline constexpr guest::Entry<0x6B03D, guest::Cdecl, void(int32_t handle)> kLevelHoldSound;
inline constexpr guest::Entry<0x6C560, guest::Cdecl, void(int32_t handle)> kLevelStopSound;
inline constexpr guest::Entry<0x48E4A, guest::Cdecl,
                              uint32_t(uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t kind,
                                       uint32_t unused, uint32_t amountOut, uint32_t resultOut, uint32_t impulse)>
    kLevelApplyDamage;
inline constexpr guest::Entry<0x36BD0, guest::Cdecl, bool(uint32_t owner, float f, int32_t steps, uint32_t v)>
    kLevelAttachTypedComponentL;
inline constexpr guest::Entry<0x32FFB, guest::Cdecl, bool(uint32_t owner, uint32_t value, uint32_t target)>
    kLevelAttachLoopSoundComponent;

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
