#pragma once
// Where an effect or a spawned object appears relative to a game object: in front of it at
// its reach and part of its height (pulled onto a second object's reach when one is given),
// or at a named node of its model.

#include <cstdint>

#include "host/runtime/bind.h"

namespace components {

// The run-time type records of the game-object base and of the class whose objects carry
// named nodes.
inline constexpr uint32_t kPointGameObjectType = 0x1DCEC4;
inline constexpr uint32_t kPointNodeCarrierType = 0x1DD6D8;

uint32_t PointInFrontOfObject(X86Context& c, uint32_t result, uint32_t object, uint32_t other, uint32_t key);

}  // namespace components
