#pragma once
// A burst of particles over the body of a posed model: each starts at a random element of the
// model's current section, placed in the world through the model's section matrices, and
// leaves in a given direction or a random one.

#include <cstdint>

#include "host/runtime/bind.h"

namespace session {

// The floor-chosen effect: passed as the effect, each particle takes the one the floor under
// it asks for.
inline constexpr uint32_t kFloorChosenEffect = 0x2C11E8;

void EmitParticlesOverModel(X86Context& c, uint32_t origin, uint32_t heading, uint32_t model, uint32_t pose,
                            int32_t count, float speed, uint32_t effect, uint32_t direction, uint32_t offset);

}  // namespace session
