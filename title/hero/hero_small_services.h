/*
 * Gives the image addresses under which the short hero routines are registered and called, and
 * declares the operations of the state that holds a handle.
 */
#pragma once
// Short hero methods of the states and the update.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

inline constexpr uint32_t kHeroStateWithHandleAt = 0x7F74D;
inline constexpr uint32_t kResetDamageStateAt = 0x7ECA3;
inline constexpr uint32_t kPickNearerTargetAt = 0x7EBCD;
inline constexpr uint32_t kUpdateGroundHeightAt = 0x7F2A8;
inline constexpr uint32_t kStartViewEnvelopeAt = 0x7F419;
inline constexpr uint32_t kStopViewEnvelopeAt = 0x7F45C;
inline constexpr uint32_t kGetReachAt = 0x7EA21;

// Has no data members: its functions are static and take the state's guest address as self, so
// fields are reached by offset from it.
struct HeroStateWithHandle {
  // HeroStateWithHandle::HeroStateWithHandle
  static uint32_t Construct(X86Context& c, uint32_t self);
  // hero_slam_state.cpp: the grab-and-slam throw (state 7).
  static void Enter(X86Context& c, uint32_t self);
  static void EnterContinued(X86Context& c, uint32_t self);
  static void Exit(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self, uint32_t pad);
  static bool AllowsChangeTo(uint32_t self, int32_t state);
  static void Land(uint32_t self);
};

}  // namespace hero
