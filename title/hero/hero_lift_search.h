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
  // hero_lift_state.cpp: the lift itself.
  static void Update(X86Context& c, uint32_t self, uint32_t pad);
  static void Exit(X86Context& c, uint32_t self);
};

struct LiftRecord {
  uint32_t vtable;       // +0
  uint32_t owner;        // +4
  uint32_t words[2];     // +8
  int8_t phase;          // +16: 0 snap, 1 lift, 2 heavy lift, 3 finish
  uint8_t pad17[3];
  uint32_t handle;       // +20: ObjectHandle of the lifted object
  float reached[3];      // +24: the object's position when the hero reached it
  uint8_t heavy;         // +36
  uint8_t pad37[3];
  int32_t sizeClass;     // +40
  float normal[3];       // +44
};
static_assert(sizeof(LiftRecord) == 56);
struct LiftableObject {
  static uint8_t IsReleaseReady(uint32_t self);
};

inline constexpr uint32_t kLiftEnterAt = 0x8CA48;
inline constexpr uint32_t kLiftAllowsAt = 0x8CA4D;
inline constexpr uint32_t kLiftFindCandidateAt = 0x8CA5A;
inline constexpr uint32_t kLiftFindReachableAt = 0x8CF59;
inline constexpr uint32_t kLiftableReleaseReadyAt = 0x8CA34;
inline constexpr uint32_t kLiftUpdateAt = 0x8D163;
inline constexpr uint32_t kLiftExitAt = 0x8DDF8;

}  // namespace hero
