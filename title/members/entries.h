#pragma once
// Guest entries of routines that the member classes call and that no description places:
// each stands at an unlocated entry of its owner's subsystem (from 0xF00 of its block, the
// routines only service lists describe), where its owner binds it and the members call it.

#include <cstdint>

#include "host/runtime/dispatch.h"

namespace members {

// Characters (subsystem 22): runs the named script for a character, (character, name) -> byte.
inline constexpr uint32_t kCharacterCallNamedScriptAt = dispatch::TitleEntry(22, 0xF00);

}  // namespace members
