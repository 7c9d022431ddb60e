#pragma once
// The routines of other families that the level hazards, emitters, dispensers, listed objects,
// beam emitters and arc links share, each reached through its guest entry with its owner's
// contract, and the records they all read: the player slots' hero and session words.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"

namespace world {

// The group-object base (this; name, x, y, z, property list) and its destructor.
inline constexpr guest::Entry<0x108736, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z, uint32_t properties)>
    kHazardGroupConstruct;
inline constexpr guest::Entry<0x108795, guest::Thiscall, void(uint32_t self)> kHazardGroupDestroy;

// Object services.
inline constexpr guest::Entry<0x5A186, guest::Thiscall, void(uint32_t self, uint32_t value)> kHazardSetIndexedShort4;
inline constexpr guest::Entry<0x59908, guest::Cdecl, double(uint32_t list, uint32_t key, int32_t n)>
    kHazardFindPropertyFloatIn;
inline constexpr guest::Entry<0x5A379, guest::Cdecl, uint32_t(uint32_t out, uint32_t object, int32_t node)>
    kHazardNodeWorldPosition;
inline constexpr guest::Entry<0x5C83C, guest::Cdecl,
                              uint32_t(uint32_t object, uint32_t displacement, uint32_t ignore, uint32_t narrow,
                                       uint32_t contactOut, uint32_t quiet)>
    kHazardMoveWithCollision;
inline constexpr guest::Entry<0xE3573, guest::Cdecl,
                              void(float x, float y, float z, uint32_t heading, float radius, float wedge,
                                   uint32_t maskLow, uint32_t maskHigh, uint32_t list, uint32_t filter, float corridor,
                                   uint32_t sorted, uint32_t frontOnly, uint32_t keepState800000)>
    kHazardCastRayAtObjects;

// Vectors and angles.
inline constexpr guest::Entry<0x1139B, guest::Cdecl, double(uint32_t a, uint32_t b)> kHazardDistanceSquared;
inline constexpr guest::Entry<0x22EDD, guest::Thiscall, uint32_t(uint32_t object, uint32_t out)> kHazardSideDirection;
inline constexpr guest::Entry<0x179A0, guest::Thiscall, uint32_t(uint32_t object, uint32_t out)>
    kHazardForwardDirection;
inline constexpr guest::Entry<0x1732C, guest::Thiscall, uint32_t(uint32_t self, uint32_t result)> kHazardNormalize;
inline constexpr guest::Entry<0x38BDE, guest::Cdecl, int64_t(float y, float x)> kHazardAtan2Angle16;

// Random draws: the unit vector of three global draws, the global float draw.
inline constexpr guest::Entry<0xF7922, guest::Cdecl, uint32_t(uint32_t out)> kHazardRandomDirection;
inline constexpr guest::Entry<0xA39A7, guest::Conv<guest::kResultXmm0>, float()> kHazardRandomFloat;

// Particles, sounds, damage and components.
inline constexpr guest::Entry<0x60571, guest::Cdecl, void(uint32_t def, uint32_t position, uint32_t velocity, float preAge)>
    kHazardEmit;
inline constexpr guest::Entry<0x6C759, guest::Cdecl, int32_t(uint32_t sound, float x, float y, float z, float volume)>
    kHazardPlaySoundAt;
inline constexpr guest::Entry<0x6B03D, guest::Cdecl, void(int32_t handle)> kHazardHoldSound;
inline constexpr guest::Entry<0x6C560, guest::Cdecl, void(int32_t handle)> kHazardStopSound;
inline constexpr guest::Entry<0x48E4A, guest::Cdecl,
                              uint32_t(uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t kind,
                                       uint32_t unused, uint32_t amountOut, uint32_t resultOut, uint32_t impulse)>
    kHazardApplyDamage;
inline constexpr guest::Entry<0x36BD0, guest::Cdecl, bool(uint32_t owner, float f, int32_t steps, uint32_t v)>
    kHazardAttachTypedComponentL;
inline constexpr guest::Entry<0x32FFB, guest::Cdecl, bool(uint32_t owner, uint32_t value, uint32_t target)>
    kHazardAttachLoopSoundComponent;

// The particle template address passed with no velocity.
inline constexpr uint32_t kHazardNoVelocity = 0x2AFA3C;

// The two player slots: the hero index at +0, the hero character at +0x6C (0 = none) and the
// game-session object at +0x70; the hero words are visited in this order.
inline constexpr uint32_t kHazardPlayerSlots = 0x44A820;
inline constexpr uint32_t kHazardPlayerSlotStride = 184;
inline constexpr uint32_t kHazardSlotHero = 0x6C, kHazardSlotSession = 0x70;
inline uint32_t HazardSlot(int i) { return kHazardPlayerSlots + uint32_t(i) * kHazardPlayerSlotStride; }
inline uint32_t HazardHero(int i) { return memory::Load32(HazardSlot(i) + kHazardSlotHero); }

// A guest vector of three floats.
inline math::Vec3f HazardVec(uint32_t at) { return memory::Ref<math::Vec3f>(at); }
inline void HazardStoreVec(uint32_t at, const math::Vec3f& v) { memory::Ref<math::Vec3f>(at) = v; }

// Truncation toward zero through 64 bits, keeping the low word (the title's float-to-integer
// conversion followed by a 32-bit store).
inline int32_t HazardTruncate(double v) {
  if (!(v > -9.2233720368547758e18 && v < 9.2233720368547758e18)) return 0;  // the indefinite value's low word
  return int32_t(uint32_t(uint64_t(int64_t(v))));
}

}  // namespace world
