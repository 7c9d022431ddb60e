#pragma once
// The landing after a jump or a fall (state 11), and the push-off from the objects under the
// hero's feet that a landing and a jump both check.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

struct LandingState {
  static uint32_t Construct(uint32_t self);  // LandingState::LandingState
  static void Enter(X86Context& c, uint32_t self);
  static void Exit(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self, uint32_t pad);
  static bool AllowsChangeTo(uint32_t self, int32_t state);
};

// Lets every pushing object under the hero's feet that the hero touches push it by `amount`.
void PushOffObjectsUnderFeet(X86Context& c, uint32_t hero, float amount);

inline constexpr uint32_t kLandingConstructAt = 0x8C5CF;
inline constexpr uint32_t kLandingEnterAt = 0x8C5D8;
inline constexpr uint32_t kLandingExitAt = 0x8C8EE;
inline constexpr uint32_t kLandingUpdateAt = 0x8C99A;
inline constexpr uint32_t kLandingAllowsAt = 0x8CA1C;
inline constexpr uint32_t kLandingStateVtable = 0x1B9E6C;

}  // namespace hero
