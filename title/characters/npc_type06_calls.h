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

namespace characters {

using world::kWorldEnterListState10;
using world::kWorldFindPackItem;
using world::kWorldGameObjectConstruct;
using world::kWorldRetire;

// The character base and the game object.
inline constexpr guest::Entry<0x1087B8, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z, uint32_t word5,
                                       uint32_t properties)>
    kN6CharacterConstruct;
inline constexpr guest::Entry<0x10894B, guest::Thiscall, void(uint32_t self)> kN6CharacterDestroy;
inline constexpr guest::Entry<0x1089A4, guest::Thiscall, void(uint32_t self)> kN6CharacterUpdateFrame;
inline constexpr guest::Entry<0x108A5F, guest::Thiscall, void(uint32_t self, uint32_t record)> kN6CharacterTakeHit;
inline constexpr guest::Entry<0x9376B, guest::Thiscall, uint32_t(uint32_t self)> kN6ZeroVec3f;
inline constexpr guest::Entry<0x5A07F, guest::Thiscall, double(uint32_t self)> kN6NextRandomFloat;
inline constexpr guest::Entry<0x5A119, guest::Thiscall, uint32_t(uint32_t self, uint32_t result)>
    kN6RandomPointInUnitSphere;
inline constexpr guest::Entry<0x5D8CE, guest::Thiscall, void(uint32_t self, uint32_t position)> kN6SetPosition;
inline constexpr guest::Entry<0x5D76B, guest::Thiscall, uint32_t(uint32_t self, uint32_t unused)>
    kN6GameObjectConstructDefault;
inline constexpr guest::Entry<0x5D7EA, guest::Thiscall, void(uint32_t self)> kN6GameObjectDestroy;
inline constexpr guest::Entry<0x5B9FC, guest::Cdecl, void(uint32_t name, uint32_t out, int32_t capacity)>
    kN6CollectObjectsByName;

// Maths.
inline constexpr guest::Entry<0x37520, guest::Cdecl, double(int32_t angle)> kN6SinAngle16;
inline constexpr guest::Entry<0x3748B, guest::Cdecl, double(int32_t angle)> kN6CosAngle16;
inline constexpr guest::Entry<0x179A0, guest::Thiscall, uint32_t(uint32_t object, uint32_t out)>
    kN6DirectionFromAngle16;
inline constexpr guest::Entry<components::kSideDirectionFromAngle16At, guest::Thiscall,
                              uint32_t(uint32_t object, uint32_t out)>
    kN6SideDirectionFromAngle16;
inline constexpr guest::Entry<0x1732C, guest::Thiscall, uint32_t(uint32_t self, uint32_t result)> kN6Normalize;
inline constexpr guest::Entry<components::kVec3fLengthAt, components::Vec3fLengthConv, double(uint32_t v)>
    kN6Length;

// Sounds and music.
inline constexpr guest::Entry<0x6B45E, guest::Thiscall, uint32_t(uint32_t self, uint32_t pack, uint32_t sound)>
    kN6SoundRefConstruct;
inline constexpr guest::Entry<0x6CBEE, guest::Thiscall, void(uint32_t self, uint32_t emitter)> kN6SoundRefPlay;
inline constexpr guest::Entry<0x6CC26, guest::Thiscall, void(uint32_t self)> kN6SoundRefStop;
inline constexpr guest::Entry<0x6CBC6, guest::Cdecl,
                              int32_t(uint32_t pack, uint32_t sound, uint32_t emitter, float volume)>
    kN6PlaySoundByName;
inline constexpr guest::Entry<0x6D89B, guest::Cdecl, void(uint32_t channel, uint32_t name, uint32_t flags)>
    kN6PlayRandomMusicTrack;

// Components, damage, effects and drawing.
inline constexpr guest::Entry<0x3596E, guest::Cdecl, uint8_t(uint32_t object, uint32_t a, uint32_t b, uint32_t c)>
    kN6AttachTypedComponentJ;
inline constexpr guest::Entry<0x355CB, guest::Cdecl, bool(uint32_t owner)> kN6AttachMarkerComponentB;
inline constexpr guest::Entry<0x35738, guest::Cdecl, bool(uint32_t owner)> kN6AttachMarkerComponentC;
inline constexpr guest::Entry<0x34C26, guest::Cdecl, bool(uint32_t owner, uint8_t mode)> kN6AttachStateBitComponentB;
inline constexpr guest::Entry<0x33914, guest::Cdecl,
                              bool(uint32_t owner, uint32_t x1, uint32_t x2, uint32_t x3, uint32_t length, float width,
                                   uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, float cValue,
                                   float pointWidth)>
    kN6AttachTrailComponentMode3;
inline constexpr guest::Entry<0x48E4A, guest::Cdecl,
                              void(uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t kind,
                                   uint32_t a, uint32_t b, uint32_t cc, uint32_t d)>
    kN6ApplyDamage;
inline constexpr guest::Entry<0x60571, guest::Cdecl, void(uint32_t def, uint32_t position, uint32_t velocity, float preAge)>
    kN6Emit;
inline constexpr guest::Entry<0xD9277, guest::Thiscall, void(uint32_t self)> kN6PrepareObjectRenderNow;
inline constexpr guest::Entry<0x7571A, guest::Cdecl, double(uint32_t level, float x, float y, float z, float radius)>
    kN6FloorHeightAt;

// The shared character routines.
inline constexpr guest::Entry<0x10F20C, guest::Cdecl, void(uint32_t character, uint32_t name)>
    kN6StartNamedScript;
inline constexpr guest::Entry<0x10EAF3, guest::Cdecl, bool(uint32_t character)> kN6AIModeBelow2;
inline constexpr guest::Entry<0x10EB22, guest::Cdecl, void(uint32_t character)> kN6SetAIFlag400000;
inline constexpr guest::Entry<0x10EA4F, guest::Cdecl, void(uint32_t character)> kN6AIAddFlag10;
inline constexpr guest::Entry<0x10EBC7, guest::Cdecl, bool(float interval)> kN6IsClockOnInterval;
inline constexpr guest::Entry<0x10EE4D, guest::Cdecl, void(uint32_t object, uint32_t flag)> kN6SetStateMaskBit39;
inline constexpr guest::Entry<0x10F5E6, guest::Cdecl, void(uint32_t character, float range, float strength)>
    kN6CheckPlayersInRange;
inline constexpr guest::Entry<0x10E9EC, guest::Cdecl, uint32_t(uint32_t character)> kN6GetTarget;
inline constexpr guest::Entry<0x10E91B, guest::Cdecl, double(uint32_t character)> kN6DistanceToTarget;
inline constexpr guest::Entry<0x10E966, guest::Cdecl, int32_t(uint32_t object, uint32_t point)> kN6FacingAngleToPoint;
inline constexpr guest::Entry<0x10EBE9, guest::Cdecl, void(uint32_t object, uint32_t point)> kN6TurnTowardsPoint;
inline constexpr guest::Entry<0x10EC93, guest::Cdecl, void(uint32_t character)> kN6TurnTowardsTarget;
inline constexpr guest::Entry<0x10EE78, guest::Cdecl, bool(uint32_t character)> kN6TargetInStates3To5;
inline constexpr guest::Entry<0x10EFEB, guest::Cdecl, void(uint32_t character)> kN6ClearTargetMode;
inline constexpr guest::Entry<0x10F6D6, guest::Cdecl, void(uint32_t character)> kN6PickNearestPlayer;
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
  return (uint32_t(kWorldGetStateMask(c, object)) & kStateOut) != 0;
}
template <uint32_t A>
inline float N6F() {
  return guest::ImageConstant<float, A>{}();
}

}  // namespace characters
