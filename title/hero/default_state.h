#pragma once
// Hero state 0, the standing, walking and carrying state.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

inline constexpr uint32_t kDefaultStateVtable = 0x1B9D94;
inline constexpr uint32_t kDefaultStateUpdateAt = 0x8EB15;
inline constexpr uint32_t kDefaultStateUpdateRestAt = 0x8EE03;  // the update's last steps
inline constexpr uint32_t kDefaultStatePlayIdleActionAt = 0x8EAF5;

void DefaultStateUpdate(X86Context& c, uint32_t self, uint32_t pad);
// The jump test's answer of carry mode 4 and the footstep, with the step's animation events.
void DefaultStateUpdateRest(X86Context& c, uint32_t self, float floor, uint32_t ev);
void DefaultStatePlayIdleAction(X86Context& c, uint32_t self);

}  // namespace hero
