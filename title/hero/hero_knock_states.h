#pragma once
// The two states of a hero knocked off its feet: knocked down on the spot (state 3) and thrown
// through the air (state 4), and the puff of dust both raise when they start.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

struct KnockdownState {
  static void Enter(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self, uint32_t pad);
  static bool AllowsChangeTo(uint32_t self, int32_t state);
  static void CheckEnd(X86Context& c, uint32_t self);
};
struct KnockbackState {
  static void SetLaunchVelocity(uint32_t self, uint32_t velocity);
  static void Enter(X86Context& c, uint32_t self);
  static void Exit(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self, uint32_t pad);
  static bool AllowsChangeTo(uint32_t self, int32_t state);
  static void Land(X86Context& c, uint32_t self);
};
void EmitHitDust(X86Context& c, uint32_t hero);

inline constexpr uint32_t kKnockdownEnterAt = 0x8C496;
inline constexpr uint32_t kKnockdownUpdateAt = 0x8C248;
inline constexpr uint32_t kKnockdownAllowsAt = 0x8C2C9;
inline constexpr uint32_t kKnockdownCheckEndAt = 0x8C2B4;
inline constexpr uint32_t kKnockbackSetLaunchAt = 0x8BC75;
inline constexpr uint32_t kKnockbackEnterAt = 0x8BC8F;
inline constexpr uint32_t kKnockbackExitAt = 0x8BE43;
inline constexpr uint32_t kKnockbackUpdateAt = 0x8BE6C;
inline constexpr uint32_t kKnockbackAllowsAt = 0x8C16E;
inline constexpr uint32_t kKnockbackLandAt = 0x8C185;
inline constexpr uint32_t kEmitHitDustAt = 0x8C2D6;

// The get-up animation's entry in the state-5 object (hero +1400).
inline constexpr uint32_t kHeroGetUpEntry = 1400;

struct KnockbackRecord {
  uint32_t vtable;    // +0
  uint32_t owner;     // +4
  int32_t startTick;  // +8
  int32_t endTick;    // +12
  uint8_t phase;      // +16: 0 flying, 1 recovering, 2 ended in the air, 3 and 4 landing, 5 done
  uint8_t pad17[3];
  int32_t landing;    // +20: landing animation entry, 18 or 19
  float limit;        // +24: squared distance the flight may cover
  float startX, startY;  // +28
  float launch[3];    // +36
};
static_assert(sizeof(KnockbackRecord) == 48);

}  // namespace hero
