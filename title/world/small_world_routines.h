#pragma once
// Small routines beside the type-name factory: a random unit direction, the reset of the
// ambient effect list, and the body-state member of the rigid-body objects.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace world {

// The ambient effect list: list heads from 0x44F6D8 and their count.
inline constexpr uint32_t kAmbientEffectHeads = 0x44F6D8;
GUEST_GLOBAL(uint32_t, AmbientEffectCount, 0x44F61C);

// The 152-byte body state the rigid-body objects embed at +392 (no table of its own; +0 is
// the embedding constructor's).
struct RigidBodyState {
  uint32_t word0;      // +0
  uint32_t words[16];  // +4
  float matrixA[9];    // +68
  float matrixB[9];    // +104
  uint32_t tail[3];    // +140

  static uint32_t Construct(X86Context& c, uint32_t self);  // RigidBodyState::RigidBodyState
};
static_assert(sizeof(RigidBodyState) == 152 && offsetof(RigidBodyState, matrixA) == 68 &&
              offsetof(RigidBodyState, matrixB) == 104 && offsetof(RigidBodyState, tail) == 140);

uint32_t RandomUnitDirection(X86Context& c, uint32_t out);
void ClearAmbientEffectList();

}  // namespace world
