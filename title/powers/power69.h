#pragma once
// Power 69: the multi-throw of hero 12. A wind-up while the power aims and turns the hero
// toward a target, a hold while the input stays pressed, then on release a series of damaging
// projectiles, one per throwing animation, as many as the level's stat gives.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/powers/power70.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power69Instance {
  PowerInstance base;  // +0
  int32_t phase;       // +48: 0 wind-up, 1 holding, 2 throwing, 3 finishing
  int32_t endTick;     // +52, in phase 2 the tick of the next throw
  uint32_t animation;  // +56
  int32_t throwsLeft;  // +60
  float aimPitch;      // +64

  static uint32_t Construct(X86Context& c, uint32_t self, int32_t heading, uint32_t position, int32_t level,
                            uint32_t owner, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, math::Vec3f anchor, int32_t heading);
  static uint32_t Vtable();
};
static_assert(sizeof(Power69Instance) == 68 && offsetof(Power69Instance, phase) == 48 &&
              offsetof(Power69Instance, throwsLeft) == 60 && offsetof(Power69Instance, aimPitch) == 64);

struct Power69CreateInstance {
  static uint32_t Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                       int32_t heading);
};

inline constexpr uint32_t kPower69Vtable = 0x1C1188;
inline constexpr uint32_t kPower69InstanceConstructAt = dispatch::TitleEntry(29, 0x6D0);
inline constexpr uint32_t kPower69InstanceDestructAt = dispatch::TitleEntry(29, 0x6D1);
inline constexpr uint32_t kPower69InstanceDeletingDestructorAt = dispatch::TitleEntry(29, 0x6D2);
inline constexpr uint32_t kPower69InstanceUpdateAt = dispatch::TitleEntry(29, 0x6D3);

// Values of the image that nobody has located; each stands in for the title's own.
GUEST_STAND_IN_TEXT(kPower69WindUp, 29, 0xD2000, "p69_windup");
// Found in the image: the wind-up name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower69WindUp, 0, InInstanceConstructor(kPower69Vtable, 2, guest::CallArgument(0, 0x9B782, 1, 2).Of(1)));
GUEST_STAND_IN_TEXT(kPower69Hold, 29, 0xD2020, "p69_hold");
GUEST_STAND_IN_TEXT(kPower69Throw, 29, 0xD2040, "p69_throw");
GUEST_STAND_IN_TEXT(kPower69Overlay, 29, 0xD2060, "p69_arm");
GUEST_STAND_IN_TEXT(kPower69WindUpSound, 29, 0xD2080, "p69_windup_sound");
// Found in the image: what the instance's constructor hands FindPackItem.
GUEST_LOCATE(kPower69WindUpSound, 0, InInstanceConstructor(kPower69Vtable, 2, guest::CallArgument(0, 0x53968, 1, 1).Of(1)));
GUEST_STAND_IN_TEXT(kPower69ThrowSound, 29, 0xD20A0, "p69_throw_sound");
// The projectiles are the items of power 70's hook model.
inline constexpr uint32_t kPower69ProjectileA = kPower70HookModel;
inline constexpr uint32_t kPower69ProjectileB = kPower70HookModelSecond;
GUEST_STAND_IN_TEXT(kPower69ProjectileName, 29, 0xD2100, "p69_projectile");
GUEST_STAND_IN_VALUE(float, kPower69Blend, 29, 0xD2120, 0.2f);
// Found in the image: the blend the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower69Blend, 0, InInstanceConstructor(kPower69Vtable, 2, guest::CallArgumentWord(0, 0x9B782, 1, 4).Of(1).Within(0.0, 10.0)));
GUEST_STAND_IN_VALUE(float, kPower69HoldBlend, 29, 0xD2124, 0.1f);
GUEST_STAND_IN_VALUE(float, kPower69QuickBlend, 29, 0xD2128, 0.05f);
GUEST_STAND_IN_VALUE(float, kPower69AimRadius, 29, 0xD212C, 40.0f);
GUEST_STAND_IN_VALUE(float, kPower69AimSector, 29, 0xD2130, 30.0f);
GUEST_STAND_IN_VALUE(float, kPower69MinAimDistance, 29, 0xD2134, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower69TargetHeight, 29, 0xD2138, 1.0f);
GUEST_STAND_IN_VALUE(float, kPower69TurnRate, 29, 0xD213C, 0.3f);
GUEST_STAND_IN_VALUE(float, kPower69ProjectileSpeed, 29, 0xD2140, 25.0f);

}  // namespace powers
