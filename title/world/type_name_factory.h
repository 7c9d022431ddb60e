#pragma once
// The type-name factory: one level entity (a type name, a position, a heading and its
// key=value properties) becomes a live object of the class its name selects, with its
// components, state bits, node effects and an optional companion. Names that no row knows are
// classified through the entity's definition; some names build nothing and set a global.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace world {

// The handle the factory points at the object built for one type name (the large bar's
// target of the hit display).
GUEST_DATA(kFactoryTrackedHandle, 0x453A68, 4);
// Two words of the character registry that the lookup commands read: the latest character of
// the class whose byte +1256 they query and of the class whose operation they run.
GUEST_GLOBAL(uint32_t, CharacterQueryWord, 0x453A44);
GUEST_GLOBAL(uint32_t, CharacterOperatorWord, 0x453A58);
// Type names whose heading is turned by a quarter: a zero-terminated table of texts.
inline constexpr uint32_t kQuarterTurnTypes = 0x1E5770;
inline constexpr uint32_t kFactoryRowCount = 85;

uint32_t TypeNameFactory(X86Context& c, uint32_t name, float x, float y, float z, int32_t heading, uint32_t properties);
uint32_t IsQuarterTurnType(X86Context& c, uint32_t name);

}  // namespace world
