#pragma once
// The routines of other families that NpcType02 calls beyond those NpcType01 shares, each through
// its guest entry with its owner's contract, and small helpers over its fields.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/characters/character_calls.h"
#include "title/characters/npc_type01_calls.h"
#include "title/characters/npc_type02.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/damage/entries.h"
#include "title/world/entries.h"
#include "title/characters/entries.h"

namespace characters {

using core::kEnterListState10;
using core::kLoadPackByName;
using core::kGameObjectRetire;

// The shared character routines, through their entries so that each family is tested alone.
inline constexpr guest::Entry<0x10EB8C, guest::Cdecl, void(uint32_t character, float v)> kN2SetGoalValueB;
inline constexpr guest::Entry<0x10F882, guest::Cdecl, void(uint32_t character, int32_t p)> kN2EngagePlayerDirect;

inline constexpr guest::Entry<0x59653, guest::Cdecl,
                              uint32_t(uint32_t type, float x, float y, float z, uint32_t heading, float value)>
    kN2InvokeEventHook;

inline constexpr guest::Entry<0x10FABB, guest::Thiscall, uint32_t(uint32_t self)> kN2ModalEmitterIsModeBelow2;

// The point of hand node `node` for the character standing at `origin` with its heading: a
// world point for its own position, the node's offset for the zero vector.
math::Vec3f NpcType02NodePoint(X86Context& c, uint32_t self, int32_t node, const math::Vec3f& origin);

inline NpcType02& N2(uint32_t self) { return memory::Ref<NpcType02>(self); }
inline uint32_t N2Field(uint32_t self, const void* field) {
  return self + uint32_t(reinterpret_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(&N2(self)));
}
inline uint32_t N2Instance() { return memory::Load32(kNpcType02Instance); }
inline uint32_t N2PropHandle(uint32_t i) { return kNpcType02PropHandles + 4 * i; }
// The run-time type records of a game object and of a prop.
inline constexpr uint32_t kN2GameObjectType = 0x1DCEC4;
inline constexpr uint32_t kN2PropType = 0x1E6684;
inline uint32_t N2AsProp(X86Context& c, uint32_t object) {
  return crt::kDynamicCast(c, object, 0, kN2GameObjectType, kN2PropType, 0);
}

}  // namespace characters
