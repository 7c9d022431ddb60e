#pragma once
// The three short states that play one animation and hand the hero back: the reaction to a
// blow (state 2), the get-up (state 5) and the posed animation while hovering (state 9).

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

struct HitReactionState {
  static void Enter(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self, uint32_t pad);
};
struct GetUpState {
  static void Enter(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self, uint32_t pad);
};
struct HoverPoseState {
  static void Enter(X86Context& c, uint32_t self);
  static void Exit(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self, uint32_t pad);
};

inline constexpr uint32_t kHitReactionEnterAt = 0x89E4A;
inline constexpr uint32_t kHitReactionUpdateAt = 0x89F5F;
inline constexpr uint32_t kGetUpEnterAt = 0x89D73;
inline constexpr uint32_t kGetUpUpdateAt = 0x89E21;
inline constexpr uint32_t kHoverPoseEnterAt = 0x89BAF;
inline constexpr uint32_t kHoverPoseExitAt = 0x89D28;
inline constexpr uint32_t kHoverPoseUpdateAt = 0x89BEB;
// The get-up animation's entry number, written by the state that requests the get-up.
inline constexpr uint32_t kGetUpEntryField = 16;

}  // namespace hero
