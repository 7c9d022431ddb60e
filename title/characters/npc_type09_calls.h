#pragma once
// The routines of other families that NpcType09 calls, each through its guest entry with its
// owner's contract, and the slots of its members that it reaches.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/entries.h"
#include "title/characters/npc_type09.h"
#include "title/characters/npc_type10_calls.h"
#include "title/members/entries.h"

namespace characters {

// The model's route (the steering part that follows the move goal) and its turning query.
inline constexpr uint32_t kN9ModelTurnQueryAt = dispatch::TitleEntry(23, 0xFA2);
inline constexpr guest::Entry<kN9ModelTurnQueryAt, Thiscall, uint8_t(uint32_t self)> kN9ModelTurnQuery;

// The move goal's handle of its goal object.
inline uint32_t kN9GoalHandle(X86Context&, uint32_t goal) { return goal + 4; }

// Packs, the floor and the pending list.
inline constexpr uint32_t kN9LevelWord = 0x2AFD54;

// Routines of the base object and of the player's session object that no address is known for.
inline constexpr uint32_t kN9SessionSetFloatParameterAt = dispatch::TitleEntry(23, 0xFA0);
inline constexpr guest::Entry<kN9SessionSetFloatParameterAt, Thiscall, void(uint32_t self, float value)>
    kN9SessionSetFloatParameter;
// GameObject::SetSizeFactor, a method of the core's objects.
inline constexpr uint32_t kN9SetSizeFactorAt = core::kGameObjectSetSizeFactorAt;
inline constexpr guest::Entry<kN9SetSizeFactorAt, guest::Thiscall, void(uint32_t object, float value)> kN9SetSizeFactor;

}  // namespace characters
