#pragma once
// How a WorldObject takes hits, loses hit points stage by stage and breaks (its routines are
// declared with the class): the hit handler of slot 29, the stage step, the hero's break and
// shatter, strikes by objects thrown into it, the replacement and the break sound.

#include <cstdint>

#include "title/world/world_object.h"

namespace world {

// The definition columns the hit code reads: the break sound's base name (object table) and
// the strike value compared between two objects.
inline constexpr uint32_t kBreakSoundColumn = 0x1C1BB4;
inline constexpr uint32_t kStrikeValueColumn = 0x1BD2CC;
inline constexpr uint32_t kBreakSoundPack = 0x1B47DC;

}  // namespace world
