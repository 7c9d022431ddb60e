#pragma once
// The routines of other families that NpcType09 calls, each through its guest entry with its
// owner's contract, and the slots of its members that it reaches.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/entries.h"
#include "title/characters/npc_type09.h"
#include "title/characters/npc_type10_calls.h"

namespace characters {

// The move goal.
inline constexpr guest::Entry<0x106BF9, Thiscall, uint32_t(uint32_t self)> kN9GoalConstruct;
inline constexpr guest::Entry<0x106C3C, Thiscall, void(uint32_t self)> kN9GoalDestroy;
inline constexpr guest::Entry<0x10451D, Thiscall, void(uint32_t self)> kN9GoalReset;
inline constexpr guest::Entry<0x104668, Thiscall, void(uint32_t self, uint32_t object)> kN9GoalSetObject;

// The model's route (the steering part that follows the move goal) and its turning query.
inline constexpr guest::Entry<0x1050D2, Thiscall, uint32_t(uint32_t self)> kN9ModelRoute;
inline constexpr guest::Entry<0x108F31, Thiscall, void(uint32_t self, uint32_t record, uint32_t goal, uint32_t flag)>
    kN9RouteUpdate;
inline constexpr guest::Entry<0x105708, Thiscall, uint32_t(uint32_t self)> kN9RouteActive;
inline constexpr guest::Entry<0x10572E, Thiscall, uint32_t(uint32_t self, uint32_t out)> kN9RouteGoalPoint;
inline constexpr guest::Entry<0x1056B6, Thiscall, void(uint32_t self)> kN9RouteReset;
inline constexpr uint32_t kN9ModelTurnQueryAt = dispatch::TitleEntry(23, 0xFA2);
inline constexpr guest::Entry<kN9ModelTurnQueryAt, Thiscall, uint8_t(uint32_t self)> kN9ModelTurnQuery;

// Handles.
inline constexpr guest::Entry<0x61EF6, Cdecl, uint8_t(uint32_t handle, uint32_t object)> kN9HandleIs;
// The move goal's handle of its goal object.
inline uint32_t kN9GoalHandle(X86Context&, uint32_t goal) { return goal + 4; }

// Packs, the floor and the pending list.
inline constexpr guest::Entry<0x5DBEF, Cdecl, void(uint32_t object)> kN9MarkPending;
inline constexpr guest::Entry<0x53940, Cdecl, uint32_t(uint32_t name)> kN9LoadPackByName;
inline constexpr guest::Entry<0x759E4, Cdecl, double(uint32_t level, float x, float y, float z, float radius)>
    kN9FloorHeightAtSimple;
inline constexpr uint32_t kN9LevelWord = 0x2AFD54;

// Routines of the base object and of the player's session object that no address is known for.
inline constexpr uint32_t kN9SessionSetFloatParameterAt = dispatch::TitleEntry(23, 0xFA0);
inline constexpr guest::Entry<kN9SessionSetFloatParameterAt, Thiscall, void(uint32_t self, float value)>
    kN9SessionSetFloatParameter;
// GameObject::SetSizeFactor, a method of the core's objects.
inline constexpr uint32_t kN9SetSizeFactorAt = core::kGameObjectSetSizeFactorAt;
inline constexpr guest::Entry<kN9SetSizeFactorAt, guest::Thiscall, void(uint32_t object, float value)> kN9SetSizeFactor;

}  // namespace characters
