#pragma once
// The routines of other families that NpcType11 calls, each through its guest entry with its
// owner's contract, and small helpers over its fields.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/characters/character_calls.h"
#include "title/characters/npc_type11.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/scene/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"

namespace characters {

inline constexpr guest::Entry<0x5A1CB, guest::Thiscall, void(uint32_t self, float value)> kN11SetIndexedWord8;
inline constexpr guest::Entry<kNpc11ApplyRequestAt, guest::Thiscall, void(uint32_t self)> kN11ApplyRequest;
inline constexpr guest::Entry<kNpc11GetBeamDeviceAt, guest::Cdecl, uint32_t()> kN11GetBeamDevice;

inline NpcType11& N11(uint32_t self) { return memory::Ref<NpcType11>(self); }
template <class T>
inline uint32_t N11At(uint32_t self, T NpcType11::*field) {
  return self + uint32_t(reinterpret_cast<uintptr_t>(&(static_cast<NpcType11*>(nullptr)->*field)));
}
inline math::Vec3f N11Position(X86Context& c, uint32_t object) {
  return memory::Ref<math::Vec3f>(CharMember(c, object, kCharSlotPosition));
}
inline uint16_t N11Heading(X86Context& c, uint32_t object) {
  return CharSlot<uint16_t(uint32_t)>(c, object, kCharSlotHeading);
}
// The object a handle names, 0 when it is empty (its read gives the null game object).
inline uint32_t N11HandleObject(X86Context& c, uint32_t handle) {
  const uint32_t o = core::kObjectHandleGet(c, handle);
  return o == core::kNullGameObject ? 0 : o;
}
// The heroes' byte that also picks their alternative animation names.
inline constexpr uint32_t kN11HeroVariantByte = 978;

}  // namespace characters

namespace characters {

// The animation player of the NPC's model.
inline uint32_t N11Player(uint32_t self) {
  return N11At(self, &NpcType11::model) + offsetof(members::AnimatedPartHolder, part) + members::kAnimatedPartPlayer;
}
inline uint32_t N11Part(uint32_t self) {
  return N11At(self, &NpcType11::model) + offsetof(members::AnimatedPartHolder, part);
}

}  // namespace characters
