#pragma once
// The routines of other families that NpcType03 calls, beyond those NpcType01 shares, each
// through its guest entry with its owner's contract, and small helpers over its fields.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type01_calls.h"
#include "title/characters/npc_type03.h"

namespace characters {

inline constexpr guest::Entry<0x6C759, guest::Cdecl, int32_t(uint32_t sound, float x, float y, float z, float volume)>
    kN3PlaySoundAt;
inline constexpr guest::Entry<0x5E834, guest::Cdecl,
                              void(float ax, float ay, float az, float bx, float by, float bz, uint32_t ar,
                                   uint32_t ag, uint32_t ab, uint32_t aa, uint32_t br, uint32_t bg, uint32_t bb,
                                   uint32_t ba, float width)>
    kN3QueueLine;
inline constexpr guest::Entry<0x759E4, guest::Cdecl, double(uint32_t level, float x, float y, float z, float height)>
    kN3FloorHeightAtSimple;
inline constexpr guest::Entry<0x7B025, guest::Cdecl,
                              double(uint32_t level, float sx, float sy, float sz, float mx, float my, float mz,
                                     float maxFraction, uint32_t ignore, uint32_t hitOut, uint32_t mask,
                                     int32_t include, uint32_t testFloor, uint32_t normalOut, uint32_t mode3d)>
    kN3ResolveObjectCollision;
inline constexpr guest::Entry<0xE7DC5, guest::Thiscall,
                              void(uint32_t manager, uint32_t routine, int32_t delay, float value, float x, float y,
                                   float z, uint32_t object)>
    kN3AddSlotEntry;
inline constexpr guest::Entry<0xCFC81, guest::Cdecl, void(uint32_t object, int32_t node, uint32_t outPoint, uint32_t outDirection)>
    kN3NodeWorldPoints;
inline constexpr guest::Entry<0xD009D, guest::Cdecl,
                              bool(uint32_t object, float range, float angleDegrees, float offset, float height)>
    kN3QueryNearbyObjects;
inline constexpr guest::Entry<0xCFF9A, guest::Cdecl,
                              bool(uint32_t object, float range, float angleDegrees, float offset, float height)>
    kN3IsTargetInZone;
inline constexpr guest::Entry<0xD9277, guest::Thiscall, void(uint32_t self)> kN3PrepareRenderNow;
inline constexpr guest::Entry<0x5DBEF, guest::Cdecl, void(uint32_t object)> kN3MarkPending;
inline constexpr guest::Entry<0x5C83C, guest::Cdecl,
                              uint32_t(uint32_t object, uint32_t displacement, uint32_t ignore, uint32_t narrow,
                                       uint32_t contactOut, uint32_t quiet)>
    kN3MoveWithCollision;
inline constexpr guest::Entry<0x1089A4, guest::Thiscall, void(uint32_t self)> kN3CharacterUpdateFrame;
inline constexpr guest::Entry<0x3A5B8, guest::Cdecl, uint32_t(uint32_t result, uint32_t v)> kN3SideVector;
inline constexpr guest::Entry<0x22C54, guest::Thiscall, double(uint32_t v)> kN3Length;
inline constexpr guest::Entry<0x10E396, guest::Cdecl, uint32_t(uint32_t out)> kN3RandomFloatUnitVector;
inline constexpr guest::Entry<0x2BDFB, guest::Thiscall, uint32_t(uint32_t self, uint32_t source)> kN3HandleCopy;

// The sounds' pack and items.
inline constexpr uint32_t kN3SoundPack = 0x1C8884;
inline constexpr uint32_t kN3LoopItemA = 0x1C8890;
inline constexpr uint32_t kN3LoopItemB = 0x1C88A8;
inline constexpr uint32_t kN3LoopItemC = 0x1C88C0;
inline constexpr uint32_t kN3BoltItem = 0x1C88F8;
// The floor patches of the level and the title's zero vector.
inline constexpr uint32_t kN3PatchListWord = 0x2AFD54;
inline constexpr uint32_t kN3ZeroVector = 0x2AFA3C;
// Slots.
inline constexpr uint32_t kN3SlotMotion = 34;
inline constexpr uint32_t kN3SlotScale = 15;
inline constexpr uint32_t kN3SlotStruckKind = 37;

inline NpcType03& N3(uint32_t self) { return memory::Ref<NpcType03>(self); }
inline math::Vec3f& N3Vec(uint32_t at) { return memory::Ref<math::Vec3f>(at); }
inline math::Vec3f N3Position(X86Context& c, uint32_t object) { return N3Vec(CharMember(c, object, kCharSlotPosition)); }
template <class T>
inline uint32_t N3Field(uint32_t self, const T& field) {
  return self + uint32_t(reinterpret_cast<const uint8_t*>(&field) - reinterpret_cast<const uint8_t*>(&N3(self)));
}
template <uint32_t A>
inline float N3F() {
  return guest::ImageConstant<float, A>{}();
}
inline void N3StopBoltSound(X86Context& c, uint32_t self) {
  kN1StopSound(c, N3(self).boltSound);
  N3(self).boltSound = -1;
}

}  // namespace characters
