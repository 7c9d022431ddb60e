#pragma once
// The routines of other families that NpcType06, its marker and its spawn call, each through
// its guest entry with its owner's contract, and small helpers over their fields.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type06.h"
#include "title/components/object_routines.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"

namespace characters {

using core::kEnterListState10;
using core::kFindPackItem;
using core::kGameObjectConstruct;
using core::kGameObjectRetire;

// Maths.
inline constexpr guest::Entry<components::kVec3fLengthAt, components::Vec3fLengthConv, double(uint32_t v)>
    kN6Length;

// Components, damage, effects and drawing.
inline constexpr guest::Entry<0x3596E, guest::Cdecl, uint8_t(uint32_t object, uint32_t a, uint32_t b, uint32_t c)>
    kN6AttachTypedComponentJ;

// The shared character routines.
inline constexpr guest::Entry<0x10EBE9, guest::Cdecl, void(uint32_t object, uint32_t point)> kN6TurnTowardsPoint;
inline constexpr guest::Entry<0x10EEA6, guest::Cdecl, void(uint32_t character)> kN6TargetRandomHero;
inline constexpr guest::Entry<0x10EF39, guest::Cdecl, void(uint32_t character)> kN6TargetRandomInactiveHero;

// Fields, points and the image's floats.
inline NpcType06& N6(uint32_t self) { return memory::Ref<NpcType06>(self); }
inline math::Vec3f& N6Vec(uint32_t at) { return memory::Ref<math::Vec3f>(at); }
inline uint32_t N6Position(X86Context& c, uint32_t object) { return CharMember(c, object, kCharSlotPosition); }
inline double N6Health(X86Context& c, uint32_t object) {
  return CharSlot<double(uint32_t)>(c, CharMember(c, object, kCharSlotHealth), 9);
}
inline bool N6IsOut(X86Context& c, uint32_t object) {
  return (uint32_t(core::kGetStateMask(c, object)) & kStateOut) != 0;
}
template <uint32_t A>
inline float N6F() {
  return guest::ImageConstant<float, A>{}();
}

}  // namespace characters
