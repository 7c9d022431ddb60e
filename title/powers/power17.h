#pragma once
// Power 17 of hero 3: a steerable punching dash. A start animation, then a dash along the
// hero's facing with particle sprays at the hands and trails behind the arms, damaging what
// the hands meet every tenth tick.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power17Instance {
  PowerInstance base;       // +0; +36 holds the dash's end tick
  uint8_t groupsPending;    // +48
  uint8_t pad49[3];
  math::Vec3f facing;       // +52
  uint16_t heading;         // +64
  uint16_t startHeading;    // +66
  uint32_t groups[2];       // +68
  math::Vec3f trail2;       // +76
  math::Vec3f trail3;       // +88
  int32_t dashTick;         // +100, the start animation's end
  int32_t loopSound;        // +104, -1 none

  static uint32_t Construct(X86Context& c, uint32_t self, int32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t x, uint32_t y, uint32_t z, uint32_t facing);
  static void CheckHits(X86Context& c, uint32_t self);
  static uint8_t MoveStep(X86Context& c, uint32_t self);
  static float SpeedFactor(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power17Instance) == 108 && offsetof(Power17Instance, facing) == 52 &&
              offsetof(Power17Instance, heading) == 64 && offsetof(Power17Instance, groups) == 68 &&
              offsetof(Power17Instance, trail2) == 76 && offsetof(Power17Instance, trail3) == 88 &&
              offsetof(Power17Instance, dashTick) == 100 && offsetof(Power17Instance, loopSound) == 104);

// The descriptor class of power 17.
struct Power17 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 int32_t heading);
};

inline constexpr uint32_t kPower17Vtable = 0x1BF07C;
inline constexpr uint32_t kPower17InstanceVtable = 0x1BF0B4;

inline constexpr uint32_t kPower17ConstructAt = 0xAD70F;
inline constexpr uint32_t kPower17CreateInstanceAt = 0xADD56;
inline constexpr uint32_t kPower17InstanceConstructAt = 0xAD775;
inline constexpr uint32_t kPower17InstanceDestructAt = 0xAD756;
inline constexpr uint32_t kPower17InstanceDeletingDestructorAt = 0xAD88E;
inline constexpr uint32_t kPower17InstanceUpdateAt = 0xADEEC;
inline constexpr uint32_t kPower17InstanceCheckHitsAt = 0xAD8AA;
inline constexpr uint32_t kPower17InstanceMoveStepAt = 0xADD85;
inline constexpr uint32_t kPower17InstanceSpeedFactorAt = 0xADD0F;
// EmitImpactBurst, the power's own burst of particles (seven floats by value).
inline constexpr uint32_t kPower17EmitImpactBurstAt = 0xAD36D;

// A burst of particles at a point, thrown against a direction; the count grows with size cubed.
void EmitImpactBurst(X86Context& c, float x, float y, float z, float vx, float vy, float vz, float size);

}  // namespace powers
