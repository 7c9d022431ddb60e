#pragma once
// The routines of other families that NpcType01 calls, each through its guest entry with its
// owner's contract, and small helpers over its fields shared by its files.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type01.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"

namespace characters {

using guest::Cdecl;
using guest::Thiscall;

// Core, math, world objects and the character base.
inline constexpr guest::Entry<0x5A1CB, Thiscall, void(uint32_t self, float value)> kN1SetIndexedWord8;

// Components, effects, sounds and damage.
inline constexpr guest::Entry<0x3596E, Cdecl, uint8_t(uint32_t object, uint32_t a, uint32_t b, uint32_t c)>
    kN1AttachTypedComponentJ;
inline constexpr guest::Entry<0x33278, Cdecl,
                              void(uint32_t owner, float a, int32_t b, float cc, int32_t d, int32_t e, int32_t f)>
    kN1AttachSegmentDamage;
inline constexpr guest::Entry<0x5EA1D, Cdecl,
                              uint32_t(uint32_t kind, uint32_t length, float width, uint32_t c, int32_t red,
                                       int32_t green, int32_t blue, int32_t alpha)>
    kN1CreateTrail;

// The class's own routines that its other files call and the factory's neighbours reach.
inline NpcType01& N1(uint32_t self) { return memory::Ref<NpcType01>(self); }
inline uint32_t N1Position(X86Context& c, uint32_t object) { return CharMember(c, object, kCharSlotPosition); }
inline math::Vec3f& N1Vec(uint32_t at) { return memory::Ref<math::Vec3f>(at); }
inline uint32_t N1Field(uint32_t self, const void* field) {
  return self + uint32_t(reinterpret_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(&N1(self)));
}
// The address of target point k (two per slot).
inline uint32_t N1Point(uint32_t self, uint32_t k) { return self + 1296 + 12 * k; }
inline bool N1IsOut(X86Context& c, uint32_t object) {
  return (uint32_t(core::kGetStateMask(c, object)) & kStateOut) != 0;
}
// Float constants of the image.
template <uint32_t A>
inline float N1F() {
  return guest::ImageConstant<float, A>{}();
}

}  // namespace characters

namespace characters {

inline constexpr guest::Entry<0x402CD, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3,
                                       float a4, float a5, float a6, float a7, float a8, float a9, float a10, float a11,
                                       float a12, float a13)>
    kN1SpawnEffectAt;

}  // namespace characters
