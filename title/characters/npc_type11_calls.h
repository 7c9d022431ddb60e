#pragma once
// The routines of other families that NpcType11 calls, each through its guest entry with its
// owner's contract, and small helpers over its fields.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/characters/character_calls.h"
#include "title/characters/npc_type11.h"

namespace characters {

inline constexpr guest::Entry<0x5D65A, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z, uint32_t properties)>
    kN11GameObjectConstruct;
inline constexpr guest::Entry<0x105890, guest::Thiscall, uint32_t(uint32_t self)> kN11MemberBConstruct;
inline constexpr guest::Entry<0x1039B8, guest::Thiscall, void(uint32_t self)> kN11MemberBDestroy;
inline constexpr guest::Entry<0x106BF9, guest::Thiscall, uint32_t(uint32_t self)> kN11MemberFConstruct;
inline constexpr guest::Entry<0x106C3C, guest::Thiscall, void(uint32_t self)> kN11MemberFDestroy;
inline constexpr guest::Entry<0x10451D, guest::Thiscall, void(uint32_t self)> kN11MemberFReset;
inline constexpr guest::Entry<0x104668, guest::Thiscall, void(uint32_t self, uint32_t object)> kN11GoalSetObject;
inline constexpr guest::Entry<0x10468A, guest::Thiscall, void(uint32_t self, uint32_t point)> kN11GoalSetPoint;
inline constexpr guest::Entry<0xD747A, guest::Thiscall, uint32_t(uint32_t self)> kN11MemberGConstruct;
inline constexpr guest::Entry<0xD74F6, guest::Thiscall, void(uint32_t self, float value)> kN11VitalsSet;
inline constexpr guest::Entry<0xD7504, guest::Thiscall, double(uint32_t self)> kN11VitalsGet;
inline constexpr guest::Entry<0x108459, guest::Thiscall, uint32_t(uint32_t self, uint32_t owner)> kN11ModelConstruct;
inline constexpr guest::Entry<0x105094, guest::Thiscall, void(uint32_t self)> kN11ModelDestroy;
inline constexpr guest::Entry<0x108F31, guest::Thiscall,
                              void(uint32_t self, uint32_t record, uint32_t target, uint32_t flag)>
    kN11RouteStep;
inline constexpr guest::Entry<0x1040F4, guest::Thiscall, void(uint32_t self, uint32_t record, float rate)>
    kN11PartAdvance;
inline constexpr guest::Entry<0x13C80, guest::Thiscall, uint32_t(uint32_t handle)> kN11HandleInit;
inline constexpr guest::Entry<0x5D8CE, guest::Thiscall, void(uint32_t self, uint32_t position)> kN11SetPosition;
inline constexpr guest::Entry<0x5A1CB, guest::Thiscall, void(uint32_t self, float value)> kN11SetIndexedWord8;
inline constexpr guest::Entry<0x179A0, guest::Thiscall, uint32_t(uint32_t object, uint32_t out)>
    kN11DirectionFromAngle16;
inline constexpr guest::Entry<0x1732C, guest::Thiscall, uint32_t(uint32_t self, uint32_t result)> kN11Normalize;
inline constexpr guest::Entry<0x39034, guest::Cdecl,
                              int32_t(int32_t current, int32_t target, float rate, float minStep, float maxStep)>
    kN11TurnTowardsAngle16;
inline constexpr guest::Entry<0x78091, guest::Cdecl,
                              double(uint32_t level, float sx, float sy, float sz, float mx, float my, float mz,
                                     float maxFraction, uint32_t mask)>
    kN11RaycastFloorPatches;
inline constexpr guest::Entry<0x10EBC7, guest::Cdecl, bool(float interval)> kN11IsClockOnInterval;
inline constexpr guest::Entry<0x10F035, guest::Cdecl, double(uint32_t object, int32_t p)> kN11DistanceToPlayerHero;
inline constexpr guest::Entry<0x53968, guest::Cdecl, uint32_t(uint32_t pack, uint32_t item, uint32_t load)>
    kN11FindPackItem;
inline constexpr guest::Entry<0x14484, guest::Cdecl,
                              uint32_t(uint32_t player, uint32_t item, float blendIn, float blendOut, uint32_t flags)>
    kN11AnimationPlay;
inline constexpr guest::Entry<0x48E4A, guest::Cdecl,
                              uint32_t(uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t kind,
                                   uint32_t a, uint32_t b, uint32_t cc, uint32_t d)>
    kN11ApplyDamage;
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
  const uint32_t o = kWorldHandleGet(c, handle);
  return o == core::kNullGameObject ? 0 : o;
}
// The heroes' byte that also picks their alternative animation names.
inline constexpr uint32_t kN11HeroVariantByte = 978;

}  // namespace characters

namespace characters {

inline constexpr guest::Entry<0x1455F, guest::Cdecl, uint32_t(uint32_t player, uint32_t item, float blend, uint32_t flags)>
    kN11PushBlended;
// The animation player of the NPC's model.
inline uint32_t N11Player(uint32_t self) {
  return N11At(self, &NpcType11::model) + offsetof(members::AnimatedPartHolder, part) + members::kAnimatedPartPlayer;
}
inline uint32_t N11Part(uint32_t self) {
  return N11At(self, &NpcType11::model) + offsetof(members::AnimatedPartHolder, part);
}

}  // namespace characters
