#pragma once
// The dive (state 10): the hero falls with an extra pull, may chain into a jump while its
// countdown runs, and hero 4 spins and strikes instead.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

struct DiveState {
  static uint32_t Construct(uint32_t self);         // DiveState::DiveState
  static uint32_t ConstructTable(uint32_t self);    // its second entry: the class table and byte +28
  static void Enter(X86Context& c, uint32_t self);
  static void Exit(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self, uint32_t pad);
};

inline constexpr uint32_t kDiveConstructAt = 0x889DD;
inline constexpr uint32_t kDiveConstructTableAt = 0x889E3;
inline constexpr uint32_t kDiveEnterAt = 0x889EE;
inline constexpr uint32_t kDiveExitAt = 0x88C67;
inline constexpr uint32_t kDiveUpdateAt = 0x88CDD;
inline constexpr uint32_t kDiveStateVtable = 0x1B9E54;
// The chain countdown the requester stores before asking for the dive.
inline constexpr uint32_t kDiveChainField = 16;

// The render switch hero 2 turns off when it leaves the air (its wings folded away).
void HeroTwoRenderSwitchOff(X86Context& c, uint32_t hero);

}  // namespace hero
