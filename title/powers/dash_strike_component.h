#pragma once
// The component that carries a hero through a dash attack: a wind-up, then either a pursuit
// of the chosen target up to the strike and a recovery, or a dash straight ahead. While it
// lives the hero's dealt values get a flat bonus, the hero is tinted and the target's AI
// carries a flag. A hero carries one at most.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"

namespace powers {

struct DashStrikeComponent {
  uint32_t vtable;
  uint32_t registryLinks;
  uint32_t owner;          // +8 ObjectHandle, the hero
  uint32_t word12;
  uint32_t target;         // +16 ObjectHandle
  int32_t strikeTick;      // +20 pursuit: the strike; recovery: end of the strike animation
  int32_t timer;           // +24
  int32_t phase;           // +28 0 wind-up, 1 pursuit, 2 recovery, 3 forward dash
  math::Vec3f dashStart;   // +32
  math::Vec3f dashAim;     // +44
  uint32_t sound;          // +56 pack item
  float bonus;             // +60
  int32_t lastSoundTick;   // +64

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t hero, uint32_t target, int32_t level,
                            int32_t strikeTick, float bonus);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t unused);
  static void WindUp(X86Context& c, uint32_t self);
  static void Pursue(X86Context& c, uint32_t self);
  static void Recover(X86Context& c, uint32_t self);
  static void DashForward(X86Context& c, uint32_t self);
  static uint8_t InputInterrupts(X86Context& c, uint32_t self);
  static void FaceTarget(X86Context& c, uint32_t self);
  static void AttachTrails(X86Context& c, uint32_t self);
  static void ApplyTint(X86Context& c, uint32_t self);
  static uint32_t AdjustValue(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(DashStrikeComponent) == 68 && offsetof(DashStrikeComponent, target) == 16 &&
              offsetof(DashStrikeComponent, dashAim) == 44 && offsetof(DashStrikeComponent, bonus) == 60);

inline constexpr uint32_t kDashStrikeVtable = 0x1BDBDC;
inline constexpr uint32_t kDashStrikeTypeId = 0x1E3B0C;
inline constexpr uint32_t kDashStrikePursueAt = 0x98EA9;
inline constexpr uint32_t kDashStrikeDashForwardAt = 0x99591;

uint8_t AttachDashStrike(X86Context& c, uint32_t hero, uint32_t target, int32_t level, int32_t strikeTick,
                         float bonus);

}  // namespace powers
