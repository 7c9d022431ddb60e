#pragma once
// The routines of other families that NpcType08 calls, each through its guest entry with its
// owner's contract, and small helpers over its fields shared by its files.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type08.h"
#include "title/components/entries.h"

namespace characters {

inline constexpr guest::Entry<0x1087B8, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                                       uint32_t properties)>
    kN8CharacterConstruct;
inline constexpr guest::Entry<0x10894B, guest::Thiscall, void(uint32_t self)> kN8CharacterDestroy;
inline constexpr guest::Entry<0x108A5F, guest::Thiscall, void(uint32_t self, uint32_t record)> kN8CharacterTakeHit;
inline constexpr guest::Entry<0x1095B7, guest::Thiscall, void(uint32_t self, uint32_t code, uint32_t object)>
    kN8CharacterPostEvent;
inline constexpr guest::Entry<0x5588D, guest::Cdecl, uint32_t(uint32_t size)> kN8AllocWithTagA;
inline constexpr guest::Entry<0x9C546, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t target, uint32_t colour, int32_t low, int32_t high,
                                       float rate, uint8_t bounceAtLow, uint8_t stopEnd)>
    kN8PowerCueConstruct;
inline constexpr guest::Entry<0x5A845, guest::Cdecl, void(uint32_t object)> kN8EnterListState10;
inline constexpr guest::Entry<components::kAttachTypedComponentJAt, guest::Cdecl,
                              uint8_t(uint32_t object, uint32_t a, uint32_t b, uint32_t c)>
    kN8AttachTypedComponentJ;
inline constexpr guest::Entry<components::kAttachTypedComponentBAt, guest::Cdecl, bool(uint32_t owner, uint8_t force)>
    kN8AttachTypedComponentB;
inline constexpr guest::Entry<0xD009D, guest::Cdecl,
                              uint8_t(uint32_t object, float range, float halfAngle, float offset, float height)>
    kN8QueryNearbyObjects;
inline constexpr guest::Entry<0xD0B52, guest::Cdecl, uint8_t(uint32_t object, uint32_t step)> kN8UpdateObjectFrame;

// The shared character routines.
inline constexpr guest::Entry<0x10F20C, guest::Cdecl, void(uint32_t character, uint32_t name)> kN8StartNamedScript;
inline constexpr guest::Entry<0x10F458, guest::Cdecl, void(uint32_t character, int32_t n)> kN8StartPlayerScript;
inline constexpr guest::Entry<0x10EAD5, guest::Cdecl, uint32_t(uint32_t character)> kN8GetAIMode;
inline constexpr guest::Entry<0x10EAF3, guest::Cdecl, bool(uint32_t character)> kN8AIModeBelow2;
inline constexpr guest::Entry<0x10EB0F, guest::Cdecl, bool(uint32_t character)> kN8AIModeBelow7;
inline constexpr guest::Entry<0x10EB22, guest::Cdecl, void(uint32_t character)> kN8SetAIFlag400000;
inline constexpr guest::Entry<0x10EA4F, guest::Cdecl, void(uint32_t character)> kN8AIAddFlag10;
inline constexpr guest::Entry<0x10EBC7, guest::Cdecl, bool(float interval)> kN8IsClockOnInterval;
inline constexpr guest::Entry<0x10EC5B, guest::Cdecl, double(uint32_t character)> kN8HealthFraction;
inline constexpr guest::Entry<0x10E9EC, guest::Cdecl, uint32_t(uint32_t character)> kN8GetTarget;
inline constexpr guest::Entry<0x10E91B, guest::Cdecl, double(uint32_t character)> kN8DistanceToTarget;
inline constexpr guest::Entry<0x10E966, guest::Cdecl, int32_t(uint32_t object, uint32_t point)> kN8FacingAngleToPoint;
inline constexpr guest::Entry<0x10ECD7, guest::Cdecl, bool(uint32_t character)> kN8TargetHasState8;
inline constexpr guest::Entry<0x10EE78, guest::Cdecl, bool(uint32_t character)> kN8TargetInStates3To5;
inline constexpr guest::Entry<0x10F00F, guest::Cdecl, void(uint32_t character, uint32_t object)> kN8SetTargetObject;
inline constexpr guest::Entry<0x10F6D6, guest::Cdecl, void(uint32_t character)> kN8PickNearestPlayer;
inline constexpr guest::Entry<0x10F938, guest::Cdecl, void(uint32_t character, int32_t p)> kN8SetTargetPlayer;
inline constexpr guest::Entry<0x10F7B8, guest::Cdecl, void(uint32_t character, int32_t p, uint32_t flag)>
    kN8EngagePlayer;

// The arena's and the action states' routines.
inline constexpr guest::Entry<kNpc08ArenaConstructAt, guest::Thiscall, uint32_t(uint32_t arena)> kN8ArenaConstruct;
inline constexpr guest::Entry<kNpc08ArenaDestroyAt, guest::Thiscall, void(uint32_t arena)> kN8ArenaDestroy;
inline constexpr guest::Entry<kNpc08ArenaUpdateAt, guest::Thiscall, void(uint32_t arena)> kN8ArenaUpdate;
inline constexpr guest::Entry<kNpc08ArenaDrawAt, guest::Thiscall, void(uint32_t arena)> kN8ArenaDraw;
inline constexpr guest::Entry<kNpc08ArenaStartAt, guest::Thiscall, void(uint32_t arena, uint32_t owner)>
    kN8ArenaStart;

// Effects, sounds, damage and angles.
inline constexpr guest::Entry<0x60571, guest::Cdecl, void(uint32_t def, uint32_t position, uint32_t velocity, float preAge)>
    kN8Emit;
inline constexpr guest::Entry<0x453C2, guest::Cdecl, void(float strength, int32_t flag)> kN8RumbleAllPlayers;
inline constexpr guest::Entry<0x6C759, guest::Cdecl, int32_t(uint32_t sound, float x, float y, float z, float volume)>
    kN8PlaySoundAt;
inline constexpr guest::Entry<0x53968, guest::Cdecl, uint32_t(uint32_t pack, uint32_t item, uint32_t load)>
    kN8FindPackItem;
inline constexpr guest::Entry<components::kAttachNamedSoundComponentAt, guest::Cdecl,
                              bool(uint32_t owner, uint32_t bank, uint32_t name, uint8_t flag)>
    kN8AttachNamedSoundComponent;
inline constexpr guest::Entry<0x48E4A, guest::Cdecl,
                              void(uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t kind,
                                   uint32_t a, uint32_t b, uint32_t cc, uint32_t d)>
    kN8ApplyDamage;
inline constexpr guest::Entry<0x3748B, guest::Cdecl, double(int32_t angle)> kN8CosAngle16;
inline constexpr guest::Entry<0x37520, guest::Cdecl, double(int32_t angle)> kN8SinAngle16;
inline constexpr guest::Entry<0x5A07F, guest::Thiscall, double(uint32_t self)> kN8NextRandomFloat;
inline constexpr guest::Entry<0x10EC93, guest::Cdecl, void(uint32_t character)> kN8TurnTowardsTarget;
inline constexpr guest::Entry<0x10F035, guest::Cdecl, double(uint32_t object, int32_t p)> kN8DistanceToPlayerHero;

// The type record of the component kind that the class's scripts attach; its address is the
// kind's id.
GUEST_UNLOCATED_DATA(kNpc08ScriptComponentType, 24, 0x4E300, 16);

inline NpcType08& N8(uint32_t self) { return memory::Ref<NpcType08>(self); }
inline uint32_t N8Arena(uint32_t self) { return self + uint32_t(offsetof(NpcType08, arena)); }
inline uint32_t N8Health(X86Context& c, uint32_t self) { return CharMember(c, self, kCharSlotHealth); }
inline double N8MaxHealth(X86Context& c, uint32_t self) {
  return CharSlot<double(uint32_t)>(c, N8Health(c, self), 7);
}
inline double N8CurrentHealth(X86Context& c, uint32_t self) {
  return CharSlot<double(uint32_t)>(c, N8Health(c, self), 9);
}
inline void N8SetHealth(X86Context& c, uint32_t self, float v) {
  CharSlot<void(uint32_t, float)>(c, N8Health(c, self), 10, v);
}
// The entry every state shares.
inline void N8EnterState(uint32_t self, int32_t state) {
  NpcType08& n = N8(self);
  n.stateFrames = 0;
  n.previousState = n.state;
  n.state = state;
}

}  // namespace characters
