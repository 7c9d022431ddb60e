#pragma once
// Power 71: the charged throw of hero 12. A wind-up while the power aims and turns the hero
// toward a target, a hold with an arm overlay while the input stays pressed, then on release
// one projectile carrying two of the power's stats and a throwing animation that ends it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power71Instance {
  PowerInstance base;  // +0
  int32_t phase;       // +48: 0 wind-up, 1 holding, 2 throwing
  int32_t endTick;     // +52
  uint32_t animation;  // +56
  float aimPitch;      // +60

  static uint32_t Construct(X86Context& c, uint32_t self, int32_t heading, uint32_t position, int32_t level,
                            uint32_t owner, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, math::Vec3f anchor, int32_t heading);
  static uint32_t Vtable();
};
static_assert(sizeof(Power71Instance) == 64 && offsetof(Power71Instance, phase) == 48 &&
              offsetof(Power71Instance, aimPitch) == 60);

struct Power71CreateInstance {
  static uint32_t Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                       int32_t heading);
};

inline constexpr uint32_t kPower71Vtable = 0x1C0FF8;
inline constexpr uint32_t kPower71InstanceConstructAt = dispatch::TitleEntry(29, 0x6B0);
inline constexpr uint32_t kPower71InstanceDestructAt = dispatch::TitleEntry(29, 0x6B1);
inline constexpr uint32_t kPower71InstanceDeletingDestructorAt = dispatch::TitleEntry(29, 0x6B2);
inline constexpr uint32_t kPower71InstanceUpdateAt = dispatch::TitleEntry(29, 0x6B3);

// Values of the image that nobody has located; each stands in for the title's own. The two
// projectile items are the texts power 69 throws.
GUEST_STAND_IN_TEXT(kPower71WindUp, 29, 0xCC000, "p71_windup");
// Found in the image: the wind-up name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower71WindUp, 0, InInstanceConstructor(kPower71Vtable, 2, guest::CallArgument(0, 0x9B782, 1, 2).Of(1)));
GUEST_STAND_IN_TEXT(kPower71Hold, 29, 0xCC020, "p71_hold");
GUEST_STAND_IN_TEXT(kPower71Throw, 29, 0xCC040, "p71_throw");
GUEST_STAND_IN_TEXT(kPower71Overlay, 29, 0xCC060, "p71_arm");
GUEST_STAND_IN_TEXT(kPower71WindUpSound, 29, 0xCC080, "p71_windup_sound");
// Found in the image: what the instance's constructor hands FindPackItem.
GUEST_LOCATE(kPower71WindUpSound, 0, InInstanceConstructor(kPower71Vtable, 2, guest::CallArgument(0, 0x53968, 1, 1).Of(1)));
GUEST_STAND_IN_TEXT(kPower71ThrowSound, 29, 0xCC0A0, "p71_throw_sound");
GUEST_STAND_IN_TEXT(kPower71ProjectileName, 29, 0xCC0C0, "p71_projectile");
GUEST_STAND_IN_VALUE(float, kPower71Blend, 29, 0xCC0E0, 0.2f);
// Found in the image: the blend the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower71Blend, 0, InInstanceConstructor(kPower71Vtable, 2, guest::CallArgumentWord(0, 0x9B782, 1, 4).Of(1).Within(0.0, 10.0)));
GUEST_STAND_IN_VALUE(float, kPower71HoldBlend, 29, 0xCC0E4, 0.1f);
GUEST_STAND_IN_VALUE(float, kPower71AimRadius, 29, 0xCC0E8, 40.0f);
GUEST_STAND_IN_VALUE(float, kPower71AimSector, 29, 0xCC0EC, 30.0f);
GUEST_STAND_IN_VALUE(float, kPower71MinAimDistance, 29, 0xCC0F0, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower71TargetHeight, 29, 0xCC0F4, 1.0f);
GUEST_STAND_IN_VALUE(float, kPower71TurnRate, 29, 0xCC0F8, 0.3f);
GUEST_STAND_IN_VALUE(float, kPower71ProjectileSpeed, 29, 0xCC0FC, 25.0f);
// The projectile's second stat is the level's damage stat times this.
GUEST_STAND_IN_VALUE(float, kPower71SecondStatFactor, 29, 0xCC100, 1.0f);

}  // namespace powers
