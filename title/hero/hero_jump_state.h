#pragma once
// The jump (state 6): up with a fixed velocity, one air jump, one air attack that hangs the hero
// while it strikes, and the hand-over to the dive or the hover when the hero falls.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

struct JumpState {
  static uint32_t Construct(uint32_t self);  // JumpState::JumpState
  static void Enter(X86Context& c, uint32_t self);
  static void Exit(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self, uint32_t pad);
  static void StartAirJump(X86Context& c, uint32_t self);
  static void StartAirAttack(X86Context& c, uint32_t self, int32_t entry);
  static void UpdateAirAttack(X86Context& c, uint32_t self);
};

struct JumpRecord {
  uint32_t vtable;          // +0
  uint32_t owner;           // +4
  int32_t startTick;        // +8
  int32_t airJumpEnd;       // +12
  int32_t kind;             // +16: 0 jump, 1 air jump asked, 2 air jump under way
  int32_t hitFrame;         // +20
  uint32_t attackVariant;   // +24: 1 or 2 as integers, cleared as 0.0
  int32_t attackStart;      // +28
  int32_t attackEnd;        // +32
  int32_t attackEntry;      // +36
  uint8_t fromLedge;        // +40
  uint8_t attacking;        // +41
  uint8_t pad42[2];
};
static_assert(sizeof(JumpRecord) == 44);

inline constexpr uint32_t kJumpConstructAt = 0x8A779;
inline constexpr uint32_t kJumpEnterAt = 0x8ABA0;
inline constexpr uint32_t kJumpExitAt = 0x8A799;
inline constexpr uint32_t kJumpUpdateAt = 0x8B667;
inline constexpr uint32_t kJumpStartAirJumpAt = 0x8A7A9;
inline constexpr uint32_t kJumpStartAirAttackAt = 0x8AA2C;
inline constexpr uint32_t kJumpUpdateAirAttackAt = 0x8AEC2;
inline constexpr uint32_t kJumpStateVtable = 0x1B9E0C;

}  // namespace hero
