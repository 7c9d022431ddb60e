#pragma once
// The hold (state 15): while b0 is held the hero stands on an animation channel and drops
// under its own weight; once let go the extra tracks fade and it returns to hover or standing.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

struct HoldState {
  static void Enter(X86Context& c, uint32_t self);
  static void Exit(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self, uint32_t pad);
  static bool AllowsChangeTo(uint32_t self, int32_t state);
  static void AttachHeroComponents(X86Context& c, uint32_t self);
};

inline constexpr uint32_t kHoldEnterAt = 0x87DD7;
inline constexpr uint32_t kHoldExitAt = 0x87FB0;
inline constexpr uint32_t kHoldUpdateAt = 0x87FBF;
inline constexpr uint32_t kHoldAllowsAt = 0x87D1D;
inline constexpr uint32_t kHoldAttachComponentsAt = 0x87D2A;

}  // namespace hero
