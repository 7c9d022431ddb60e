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

namespace characters {

using world::kWorldEnterListState10;
using world::kWorldLoadPackByName;
using world::kWorldRetire;

inline constexpr guest::Entry<0xFA460, guest::Thiscall, uint32_t(uint32_t self, uint32_t position)>
    kN2ModalEmitterConstruct;
inline constexpr guest::Entry<0xFA51A, guest::Thiscall, void(uint32_t self, int32_t mode)> kN2ModalEmitterSetMode;
inline constexpr guest::Entry<0x2FEF6, guest::Thiscall, void(uint32_t self, float value)> kN2SetFloatParam;
inline constexpr guest::Entry<0x10CB9E, guest::Cdecl, bool(uint32_t object)> kN2AttachTypedMarkerComponent;
inline constexpr guest::Entry<0x46D64, guest::Cdecl, void(float x, float y, float z, int32_t amount)>
    kN2SpawnRewardPickups;
inline constexpr guest::Entry<0xD0ADB, guest::Cdecl, void(uint32_t object)> kN2DimRenderPartColors;
inline constexpr guest::Entry<0x5A9D8, guest::Cdecl, bool(uint32_t object, int32_t radius)> kN2UpdateActivation;
inline constexpr guest::Entry<0x5C83C, guest::Cdecl,
                              uint32_t(uint32_t object, uint32_t displacement, uint32_t ignore, uint32_t narrow,
                                       uint32_t contact, uint32_t quiet)>
    kN2MoveWithCollision;
inline constexpr guest::Entry<0x3A597, guest::Cdecl, double(uint32_t a, uint32_t b)> kN2Distance2DSquared;
inline constexpr guest::Entry<0x3943F, guest::Cdecl, bool(uint32_t a, uint32_t b, uint32_t out)> kN2DistanceTest2D;
inline constexpr guest::Entry<0x10F035, guest::Cdecl, double(uint32_t object, int32_t p)> kN2DistanceToPlayerHero;
inline constexpr guest::Entry<0x162571, guest::Cdecl,
                              uint32_t(uint32_t object, int32_t offset, uint32_t from, uint32_t to, uint32_t isRef)>
    kN2DynamicCast;
inline constexpr guest::Entry<0x22C54, guest::Thiscall, double(uint32_t v)> kN2Vec3fLength;

// The shared character routines, through their entries so that each family is tested alone.
inline constexpr guest::Entry<0x10F20C, guest::Cdecl, void(uint32_t character, uint32_t name)> kN2StartNamedScript;
inline constexpr guest::Entry<0x10F458, guest::Cdecl, void(uint32_t character, int32_t n)> kN2StartPlayerScript;
inline constexpr guest::Entry<0x10EAF3, guest::Cdecl, bool(uint32_t character)> kN2AIModeBelow2;
inline constexpr guest::Entry<0x10EB0F, guest::Cdecl, bool(uint32_t character)> kN2AIModeBelow7;
inline constexpr guest::Entry<0x10EB22, guest::Cdecl, void(uint32_t character)> kN2SetAIFlag400000;
inline constexpr guest::Entry<0x10EB8C, guest::Cdecl, void(uint32_t character, float v)> kN2SetGoalValueB;
inline constexpr guest::Entry<0x10E9EC, guest::Cdecl, uint32_t(uint32_t character)> kN2GetTarget;
inline constexpr guest::Entry<0x10E91B, guest::Cdecl, double(uint32_t character)> kN2DistanceToTarget;
inline constexpr guest::Entry<0x10F10B, guest::Cdecl, int32_t(uint32_t character)> kN2FacingAngleToTarget;
inline constexpr guest::Entry<0x10F00F, guest::Cdecl, void(uint32_t character, uint32_t object)> kN2SetTargetObject;
inline constexpr guest::Entry<0x10F938, guest::Cdecl, void(uint32_t character, int32_t p)> kN2SetTargetPlayer;
inline constexpr guest::Entry<0x10F7B8, guest::Cdecl, void(uint32_t character, int32_t p, uint32_t flag)>
    kN2EngagePlayer;
inline constexpr guest::Entry<0x10F882, guest::Cdecl, void(uint32_t character, int32_t p)> kN2EngagePlayerDirect;
inline constexpr guest::Entry<0x10F9E5, guest::Cdecl, void(uint32_t character, uint32_t point, float valueA)>
    kN2GoToPoint;

inline constexpr guest::Entry<0x59653, guest::Cdecl,
                              uint32_t(uint32_t type, float x, float y, float z, uint32_t heading, float value)>
    kN2InvokeEventHook;
inline constexpr guest::Entry<0xE7DC5, guest::Thiscall,
                              void(uint32_t manager, uint32_t routine, int32_t delay, float value, float x, float y,
                                   float z, uint32_t object)>
    kN2AddSlotEntry;

inline constexpr guest::Entry<0x10FABB, guest::Thiscall, uint32_t(uint32_t self)> kN2ModalEmitterIsModeBelow2;
inline constexpr guest::Entry<0x10EA4F, guest::Cdecl, void(uint32_t character)> kN2AIAddFlag10;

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
  return kN2DynamicCast(c, object, 0, kN2GameObjectType, kN2PropType, 0);
}

}  // namespace characters
