#pragma once
// Reach bodies and approach points: whether a character can act on an interaction body (a
// point, a circle or rectangle around an owner, or a point seen in line of sight), and where a
// mover should stand to face a target at its reach distance, walking round what is in between.

#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

// The body's shape flags (its slot 15).
inline constexpr uint8_t kBodyAroundOwner = 2;
inline constexpr uint8_t kBodyInSight = 1;
inline constexpr uint8_t kBodyInSightNear = 8;

bool CanReachBody(X86Context& c, uint32_t character, uint32_t body);
bool BodyOverlapTest(X86Context& c, uint32_t character, uint32_t body);
uint32_t ComputeApproachPoint(X86Context& c, uint32_t out, uint32_t mover, uint32_t target);

}  // namespace world
