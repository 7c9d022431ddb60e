#pragma once
// Power 72 of hero index 14: a forward dash. A start animation, then a run along the hero's
// facing for at most 120 ticks from the use, striking what the hero's two strike nodes touch
// every tenth tick; particle groups and streaks follow the nodes; a blocked move ends the dash.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"
#include "title/powers/power_classes_11_14.h"

namespace powers {

struct Power72Instance {
  PowerInstance base;        // +0; word36 is the dash's end tick
  uint8_t groupsPending;     // +48
  uint8_t pad49[3];
  math::Vec3f aimDir;        // +52
  int16_t aimHeading;        // +64
  int16_t aimHeadingStart;   // +66
  int32_t groupA;            // +68, at node 2
  int32_t groupB;            // +72, at node 3
  math::Vec3f prevNode2;     // +76
  math::Vec3f prevNode3;     // +88
  int32_t startAnimEndTick;  // +100, 0 without a start animation

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t owner, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t e0, uint32_t e1, uint32_t e2, uint32_t heading);
  static float SpeedFactor(X86Context& c, uint32_t self);
  static uint8_t MoveHero(X86Context& c, uint32_t self);
  static void Strike(X86Context& c, uint32_t self);
  static void Spray(X86Context& c, uint32_t self, uint32_t position, uint32_t direction, float size);
};
static_assert(sizeof(Power72Instance) == 104 && offsetof(Power72Instance, aimDir) == 52 &&
              offsetof(Power72Instance, aimHeading) == 64 && offsetof(Power72Instance, groupA) == 68 &&
              offsetof(Power72Instance, prevNode2) == 76 && offsetof(Power72Instance, startAnimEndTick) == 100);


inline constexpr uint32_t kPower72Descriptor = 0x1C14A4;  // its table
inline constexpr uint32_t kPower72InstanceConstructAt = dispatch::TitleEntry(29, 0x710);
inline constexpr uint32_t kPower72InstanceDestructAt = dispatch::TitleEntry(29, 0x711);
inline constexpr uint32_t kPower72InstanceDeletingDestructorAt = dispatch::TitleEntry(29, 0x712);
inline constexpr uint32_t kPower72InstanceUpdateAt = 0xC7F5B;
inline constexpr uint32_t kPower72InstanceSpeedFactorAt = dispatch::TitleEntry(29, 0x714);
inline constexpr uint32_t kPower72InstanceMoveHeroAt = dispatch::TitleEntry(29, 0x715);
inline constexpr uint32_t kPower72InstanceStrikeAt = dispatch::TitleEntry(29, 0x716);
inline constexpr uint32_t kPower72InstanceSprayAt = 0xC7446;

// The dash's particle templates, first to fifth.
inline constexpr uint32_t kPower72Templates[5] = {0x44EA48, 0x44EAA0, 0x44EAF8, 0x44EB50, 0x44EBA8};

// Stand-ins for the image's names and constants.
GUEST_STAND_IN_TEXTS(kPower72AnimationNames, 29, 0xE2000, 32, "p72_start", "p72_run", "p72_close");
// Found in the image: what Power72Instance::Update hands FindPackItem.
GUEST_LOCATE(kPower72AnimationNames, 1, guest::CallArgument(0xC7F5B, 0x53968, 1, 1).InTheOrderTheyRun().Of(2));
GUEST_LOCATE(kPower72AnimationNames, 2, guest::CallArgument(0xC7F5B, 0x53968, 2, 1).InTheOrderTheyRun().Of(2));
// Found in the image: the start item the instance's constructor finds (FindPackItem).
GUEST_LOCATE(kPower72AnimationNames, 0, InInstanceConstructor(kPower72Descriptor, 2, guest::CallArgument(0, 0x53968, 1, 1).Of(1)));
GUEST_STAND_IN_VALUE(float, kPower72StartBlend, 29, 0xE2100, 0.125f);
// Found in the image: the blend the instance's constructor hands AnimationPlayer::PushBlended.
GUEST_LOCATE(kPower72StartBlend, 0, InInstanceConstructor(kPower72Descriptor, 2, guest::CallArgumentWord(0, 0x1455F, 1, 2).Of(1).Within(0.0, 10.0)));
GUEST_STAND_IN_VALUE(float, kPower72RunBlend, 29, 0xE2104, 0.25f);
// Found in the image: the word Power72Instance::Update hands AnimationPlayer::PushBlended.
GUEST_LOCATE(kPower72RunBlend, 0, guest::CallArgumentWord(0xC7F5B, 0x1455F, 1, 2).InTheOrderTheyRun().Of(2).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(float, kPower72SpeedFactor, 29, 0xE2108, 6.0f);
GUEST_STAND_IN_VALUE(float, kPower72MoveScale, 29, 0xE210C, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower72StrikeRadius, 29, 0xE2110, 9.0f);
// The strike queries' sector value that means no sector: the image's -1.0 that the ray cast
// reads so.
inline constexpr auto kPower72NoSector = math::kMinusOne;
GUEST_STAND_IN_VALUE(float, kPower72ContactFraction, 29, 0xE2118, 0.25f);
GUEST_STAND_IN_VALUE(float, kPower72ContactBase, 29, 0xE211C, 3.0f);
GUEST_STAND_IN_VALUE(float, kPower72ContactStep, 29, 0xE2120, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower72DamageFactorA, 29, 0xE2124, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower72DamageFactorB, 29, 0xE2128, 0.75f);
GUEST_STAND_IN_VALUE(float, kPower72ImpactForward, 29, 0xE212C, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower72ImpactUp, 29, 0xE2130, 4.0f);
GUEST_STAND_IN_VALUE(float, kPower72ImpactSize, 29, 0xE2134, 1.5f);
GUEST_STAND_IN_VALUE(float, kPower72SprayCountFactor, 29, 0xE2138, 4.0f);
// Found in the image: the count factor of the hit spray, the float it multiplies into one product (the
// size cubed; the least count the product is held to is compared).
GUEST_LOCATE(kPower72SprayCountFactor, 0,
             guest::FloatRead(0xC7446, 1).For(guest::kMultiplied).InProducts(1).OfDistinct(1).Within(0.0, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower72SprayMinimum, 29, 0xE213C, 6.0f);
GUEST_UNREACHED(kPower72SprayMinimum, 0, "Power72Instance::Spray (000C7446)",
                "the spray compares its least count with the count it works out and the unit ball's bound with each "
                "random point's length, both floats of the title's data compared with results; which is which is told "
                "only by where each compare lies, which is its compiler's");
GUEST_STAND_IN_VALUE(float, kPower72RumbleStrength, 29, 0xE2140, 0.75f);
GUEST_STAND_IN_VALUE(float, kPower72StreakStep, 29, 0xE2144, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower72StreakLength, 29, 0xE2148, 4.0f);
GUEST_STAND_IN_VALUE(float, kPower72StreakFade, 29, 0xE214C, 0.5f);
// The effects code's smoke template the hit spray throws as its sparks, as power 17's does.
inline constexpr uint32_t kPower72SparkTemplate = 0x2C1EA0;

}  // namespace powers
