#pragma once
// Which object the hero may lift (state 13's candidate search): the probe ahead of the hero,
// the text database's liftable entries, the contact spot and the trial move there.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

struct LiftState {
  static void Enter(uint32_t self);
  static bool AllowsChangeTo(uint32_t self, int32_t state);
  static uint32_t FindLiftCandidate(X86Context& c, uint32_t self, float x, float y, float z, int32_t heading,
                                    uint32_t contact, uint32_t normal);
  static uint32_t FindReachableCandidate(X86Context& c, uint32_t self);
};
struct LiftableObject {
  static uint8_t IsReleaseReady(uint32_t self);
};

inline constexpr uint32_t kLiftEnterAt = 0x8CA48;
inline constexpr uint32_t kLiftAllowsAt = 0x8CA4D;
inline constexpr uint32_t kLiftFindCandidateAt = 0x8CA5A;
inline constexpr uint32_t kLiftFindReachableAt = 0x8CF59;
inline constexpr uint32_t kLiftableReleaseReadyAt = 0x8CA34;

}  // namespace hero
