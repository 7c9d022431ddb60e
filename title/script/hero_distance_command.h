#pragma once
// The script command that measures how far the nearest hero is from a named object.

#include <cstdint>

#include "host/runtime/globals.h"
#include "title/script/state_commands.h"

namespace script {

// Players in play: up to two player-slot numbers, counted by ActivePlayerCount.
GUEST_DATA(kActivePlayerList, 0x2C2F74, 8);

// The distance kept before any hero is measured, also the answer when no object has the
// name; stands in for the image's constant.
GUEST_STAND_IN_VALUE(float, kNoHeroDistance, 12, 0x58004, 1.0e9f);

}  // namespace script
