#pragma once
// Guest entries of routines that the member classes call and that no description places:
// each stands at an unlocated entry of its owner's subsystem (from 0xF00 of its block, the
// routines only service lists describe), where its owner binds it and the members call it.

#include <cstdint>

#include "host/runtime/dispatch.h"

namespace members {

// Routes, animation players and target rules of the member classes.
// Route requests for an owner (subsystem 8): (owner, target object or destination, mode, 2)
// -> byte; the caller removes the arguments.
inline constexpr uint32_t kRequestRouteToObjectAt = dispatch::TitleEntry(8, 0xF00);
inline constexpr uint32_t kRequestRouteToPointAt = dispatch::TitleEntry(8, 0xF01);

// Characters (subsystem 22): runs the named script for a character, (character, name) -> byte.
inline constexpr uint32_t kCharacterCallNamedScriptAt = dispatch::TitleEntry(22, 0xF00);

}  // namespace members
