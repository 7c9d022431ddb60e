#pragma once
// Power 75 of hero index 14: a held spray. After a start animation the hero holds a pose and
// sprays particles forward every step while a damage pulse pushes away what is in reach every
// tenth tick; from the 61st spraying step on a release or empty energy closes it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/powers/power_base.h"
#include "title/powers/power_classes_11_14.h"

namespace powers {

struct Power75Instance {
  PowerInstance base;   // +0
  int32_t phase;        // +48: 0 start, 1 spraying, 2 closing
  int32_t endTick;      // +52
  uint32_t animation;   // +56
  int32_t sprayCount;   // +60, spraying steps so far

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t owner, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t e0, uint32_t e1, uint32_t e2, uint32_t heading);
  static void Spray(X86Context& c, uint32_t self);
  static void DamagePulse(X86Context& c, uint32_t self, uint8_t forced);
};
static_assert(sizeof(Power75Instance) == 64 && offsetof(Power75Instance, endTick) == 52 &&
              offsetof(Power75Instance, sprayCount) == 60);


inline constexpr uint32_t kPower75Descriptor = 0x1C1430;  // its table
inline constexpr uint32_t kPower75InstanceConstructAt = dispatch::TitleEntry(29, 0x700);
inline constexpr uint32_t kPower75InstanceDestructAt = dispatch::TitleEntry(29, 0x701);
inline constexpr uint32_t kPower75InstanceDeletingDestructorAt = dispatch::TitleEntry(29, 0x702);
inline constexpr uint32_t kPower75InstanceUpdateAt = dispatch::TitleEntry(29, 0x703);
inline constexpr uint32_t kPower75InstanceSprayAt = 0xC6EE1;
inline constexpr uint32_t kPower75InstanceDamagePulseAt = dispatch::TitleEntry(29, 0x705);

// The spray's particle templates.
inline constexpr uint32_t kPower75SprayDefA = 0x44E940, kPower75SprayDefB = 0x44E998;

// Stand-ins for the image's names (variant form first in each pair) and constants.
GUEST_STAND_IN_TEXTS(kPower75AnimationNames, 29, 0xE0000, 32, "p75_start_alt", "p75_start", "p75_pose_alt",
                     "p75_pose", "p75_layer");
// Found in the image: the alternate start name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower75AnimationNames, 0, InInstanceConstructor(kPower75Descriptor, 2, guest::CallArgument(0, 0x9B782, 1, 1).Of(1)));
// Found in the image: the start name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower75AnimationNames, 1, InInstanceConstructor(kPower75Descriptor, 2, guest::CallArgument(0, 0x9B782, 1, 2).Of(1)));
GUEST_STAND_IN_VALUE(float, kPower75Blend, 29, 0xE0100, 0.125f);
// Found in the image: the blend the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower75Blend, 0, InInstanceConstructor(kPower75Descriptor, 2, guest::CallArgumentWord(0, 0x9B782, 1, 4).Of(1).Within(0.0, 10.0)));
GUEST_STAND_IN_VALUE(float, kPower75CloseBlend, 29, 0xE0104, 0.25f);
GUEST_STAND_IN_VALUE(float, kPower75ChannelRate, 29, 0xE0108, 0.375f);
GUEST_STAND_IN_VALUE(float, kPower75ReachFactor, 29, 0xE010C, 2.0f);
// Found in the image: the spray's reach factor, the float it multiplies into one product (the stat; the
// spray speed scales the three components of each direction, the cap the product is held to is
// compared).
GUEST_LOCATE(kPower75ReachFactor, 0,
             guest::FloatRead(0xC6EE1, 1).For(guest::kMultiplied).InProducts(1).OfDistinct(1).Within(0.0, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower75ReachCap, 29, 0xE0110, 60.0f);
GUEST_UNREACHED(kPower75ReachCap, 0, "Power75Instance::Spray (000C6EE1)",
                "the spray compares two constants with what it works out, the cap the reach is held below and the "
                "least speed the speed is held above; which is which is told only by the sense of each compare, "
                "which a compiler writes as it likes (a branch either way round, a conditional move), and by "
                "where each is read, which is its compiler's too");
GUEST_STAND_IN_VALUE(float, kPower75ReachOffset, 29, 0xE0114, 5.0f);
GUEST_STAND_IN_VALUE(float, kPower75MinimumSpeed, 29, 0xE0118, 10.0f);
GUEST_STAND_IN_VALUE(float, kPower75SpraySpeed, 29, 0xE011C, 3.0f);
GUEST_STAND_IN_VALUE(float, kPower75DamageFactorA, 29, 0xE0120, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower75DamageFactorB, 29, 0xE0124, 0.25f);
GUEST_STAND_IN_VALUE(float, kPower75SectorAngle, 29, 0xE0128, 0.75f);
GUEST_STAND_IN_VALUE(float, kPower75PushFactor, 29, 0xE012C, 1.5f);

}  // namespace powers
