#pragma once
// The defeated hero (state 12): the fall by the side of the last blow, or the blow-away, and
// the done flag once the hero lies on the ground.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

struct DefeatedState {
  static void Enter(X86Context& c, uint32_t self);
  static void Exit(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self, uint32_t pad);
};

inline constexpr uint32_t kDefeatedEnterAt = 0x886B7;
inline constexpr uint32_t kDefeatedExitAt = 0x88913;
inline constexpr uint32_t kDefeatedUpdateAt = 0x8892F;

}  // namespace hero
