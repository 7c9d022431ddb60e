#pragma once
// Object definitions: an object's tuning read from the text database by its definition name
// (the GameObject name at +44): model items and bounds, floor height and shadow style, object
// values and side, the value pair, the controller parameters, and its pack and script.

#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

// Tables of the text database (keys of the title image).
inline constexpr uint32_t kObjectTable = 0x1B4CC8;
inline constexpr uint32_t kRenderPartTable = 0x1C1B18;
inline constexpr uint32_t kControllerTable = 0x1C1AF4;

// Side bits (high word of the state mask) a definition may give.
inline constexpr uint32_t kSideHero = 8;
inline constexpr uint32_t kSideB = 16;
inline constexpr uint32_t kSideC = 4;
inline constexpr uint32_t kSideOther = 2;
inline constexpr uint32_t kSideBits = 0x1E;

void ApplyDefinition(X86Context& c, uint32_t object);  // GameObject::ApplyDefinition
void ReadDefinitionProperties(X86Context& c, uint32_t object, uint32_t name);
void ReadDefinitionBehaviour(X86Context& c, uint32_t object, uint32_t name);
void ReadDefinitionValuePair(X86Context& c, uint32_t object, uint32_t name);
void ReadDefinitionControllerParams(X86Context& c, uint32_t object, uint32_t name);
void LoadDefinitionResources(X86Context& c, uint32_t object, uint32_t name);

}  // namespace world
