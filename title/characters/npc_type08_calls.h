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
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"

namespace characters {

inline constexpr guest::Entry<components::kAttachTypedComponentJAt, guest::Cdecl,
                              uint8_t(uint32_t object, uint32_t a, uint32_t b, uint32_t c)>
    kN8AttachTypedComponentJ;
inline constexpr guest::Entry<0xD009D, guest::Cdecl,
                              uint8_t(uint32_t object, float range, float halfAngle, float offset, float height)>
    kN8QueryNearbyObjects;

// The shared character routines.
inline constexpr guest::Entry<0x10EAD5, guest::Cdecl, uint32_t(uint32_t character)> kN8GetAIMode;
inline constexpr guest::Entry<0x10EC5B, guest::Cdecl, double(uint32_t character)> kN8HealthFraction;

// The arena's and the action states' routines.
inline constexpr guest::Entry<kNpc08ArenaConstructAt, guest::Thiscall, uint32_t(uint32_t arena)> kN8ArenaConstruct;
inline constexpr guest::Entry<kNpc08ArenaDestroyAt, guest::Thiscall, void(uint32_t arena)> kN8ArenaDestroy;
inline constexpr guest::Entry<kNpc08ArenaUpdateAt, guest::Thiscall, void(uint32_t arena)> kN8ArenaUpdate;
inline constexpr guest::Entry<kNpc08ArenaDrawAt, guest::Thiscall, void(uint32_t arena)> kN8ArenaDraw;
inline constexpr guest::Entry<kNpc08ArenaStartAt, guest::Thiscall, void(uint32_t arena, uint32_t owner)>
    kN8ArenaStart;

// Effects, sounds, damage and angles.
inline constexpr guest::Entry<0x453C2, guest::Cdecl, void(float strength, int32_t flag)> kN8RumbleAllPlayers;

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
