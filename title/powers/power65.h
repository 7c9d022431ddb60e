#pragma once
// Power 65: the charged lightning bolt of hero 11. Energy segments lie on the ground around
// the hero, stretch to its hand from the charge point of the casting animation while sparks
// flicker there, and at the fire point a bolt along the hero's facing damages what it hits and
// leaves a lingering segment-damage component on it; the power ends with the animation.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

inline constexpr int32_t kPower65Segments = 5;

struct Power65Instance {
  PowerInstance base;                   // +0
  int32_t endTick;                      // +48
  uint32_t animation;                   // +52
  uint32_t fireMarker;                  // +56, 0 once the bolt is cast
  uint32_t chargeMarker;                // +60, 0 once reached
  float chargeProgress;                 // +64
  uint32_t segments[kPower65Segments];  // +68, SegmentEntry*, one per effective level

  static uint32_t Construct(X86Context& c, uint32_t self, int32_t heading, uint32_t position, int32_t level,
                            uint32_t owner, uint32_t descriptor);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, math::Vec3f anchor, int32_t heading);
  static uint32_t Vtable();
};
static_assert(sizeof(Power65Instance) == 88 && offsetof(Power65Instance, fireMarker) == 56 &&
              offsetof(Power65Instance, chargeProgress) == 64 && offsetof(Power65Instance, segments) == 68);

struct Power65CreateInstance {
  static uint32_t Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                       int32_t heading);
};

inline constexpr uint32_t kPower65Vtable = 0x1C0CF8;
inline constexpr uint32_t kPower65InstanceConstructAt = dispatch::TitleEntry(29, 0x680);
inline constexpr uint32_t kPower65InstanceDeletingDestructorAt = dispatch::TitleEntry(29, 0x681);
inline constexpr uint32_t kPower65InstanceUpdateAt = 0xC32F0;
inline constexpr uint32_t kPower65BoltTemplateA = 0x44E830;
inline constexpr uint32_t kPower65BoltTemplateB = 0x44E7D8;

// Values of the image that nobody has located; each stands in for the title's own.
GUEST_STAND_IN_TEXT(kPower65AnimationAlt, 29, 0xC8000, "p65_cast_alt");
// Found in the image: the alternate animation name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower65AnimationAlt, 0, InInstanceConstructor(kPower65Vtable, 2, guest::CallArgument(0, 0x9B782, 1, 1).Of(1)));
GUEST_STAND_IN_TEXT(kPower65Animation, 29, 0xC8020, "p65_cast");
// Found in the image: the animation name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower65Animation, 0, InInstanceConstructor(kPower65Vtable, 2, guest::CallArgument(0, 0x9B782, 1, 2).Of(1)));
GUEST_STAND_IN_TEXT(kPower65StartSound, 29, 0xC8040, "p65_start");
// Found in the image: what the instance's constructor hands FindPackItem.
GUEST_LOCATE(kPower65StartSound, 0, InInstanceConstructor(kPower65Vtable, 2, guest::CallArgument(0, 0x53968, 1, 1).Of(1)));
GUEST_STAND_IN_TEXT(kPower65BoltSound, 29, 0xC8060, "p65_bolt");
// Found in the image: what Power65Instance::Update hands FindPackItem.
GUEST_LOCATE(kPower65BoltSound, 0, guest::CallArgument(0xC32F0, 0x53968, 1, 1).Of(1));
GUEST_STAND_IN_VALUE(float, kPower65Blend, 29, 0xC8080, 0.2f);
// Found in the image: the blend the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower65Blend, 0, InInstanceConstructor(kPower65Vtable, 2, guest::CallArgumentWord(0, 0x9B782, 1, 4).Of(1).Within(0.0, 10.0)));
GUEST_STAND_IN_VALUE(float, kPower65FireTime, 29, 0xC8084, 0.6f);
// Found in the image: the time of the instance's first marker (AnimationPlayer::AddMarker).
GUEST_LOCATE(kPower65FireTime, 0, InInstanceConstructor(kPower65Vtable, 2, guest::CallArgumentWord(0, 0x153A3, 1, 1).InTheOrderTheyRun().Of(2).Within(0.0, 100.0)));
GUEST_STAND_IN_VALUE(float, kPower65ChargeTime, 29, 0xC8088, 0.2f);
// Found in the image: the time of the instance's second marker (AnimationPlayer::AddMarker).
GUEST_LOCATE(kPower65ChargeTime, 0, InInstanceConstructor(kPower65Vtable, 2, guest::CallArgumentWord(0, 0x153A3, 2, 1).InTheOrderTheyRun().Of(2).Within(0.0, 100.0)));
GUEST_STAND_IN_VALUE(float, kPower65SegmentHeight, 29, 0xC808C, 0.5f);
// Ground offsets along the side and facing: a draw times the scale less the shift.
GUEST_STAND_IN_VALUE(float, kPower65ScatterScale, 29, 0xC8090, 8.0f);
GUEST_STAND_IN_VALUE(float, kPower65ScatterShift, 29, 0xC8094, 4.0f);
GUEST_STAND_IN_VALUE(float, kPower65SegmentWidthA, 29, 0xC8098, 0.3f);
GUEST_STAND_IN_VALUE(float, kPower65SegmentWidthB, 29, 0xC809C, 0.1f);
GUEST_STAND_IN_VALUE(float, kPower65BoltRadius, 29, 0xC80A0, 30.0f);
// Found in the image: the word Power65Instance::Update hands CastRayAtObjectsDefault.
GUEST_LOCATE(kPower65BoltRadius, 0, guest::CallArgumentWord(0xC32F0, 0xE5AB8, 1, 4).Of(1).Within(0.01, 1.0e5));
GUEST_STAND_IN_VALUE(float, kPower65BoltSector, 29, 0xC80A4, 20.0f);
// Found in the image: the word Power65Instance::Update hands CastRayAtObjectsDefault.
GUEST_LOCATE(kPower65BoltSector, 0, guest::CallArgumentWord(0xC32F0, 0xE5AB8, 1, 5).Of(1).Within(-1.0, 65536.0));
GUEST_STAND_IN_VALUE(float, kPower65BurstSize, 29, 0xC80A8, 1.0f);
// Found in the image: the word Power65Instance::Update hands SpawnEffectBurst.
GUEST_LOCATE(kPower65BurstSize, 0, guest::CallArgumentWord(0xC32F0, 0x40A70, 1, 3).Of(1).Within(0.0, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower65ChargeStep, 29, 0xC80AC, 0.05f);
GUEST_STAND_IN_VALUE(float, kPower65SparkScale, 29, 0xC80B0, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower65SparkLength, 29, 0xC80B4, 0.4f);
GUEST_STAND_IN_VALUE(float, kPower65SparkWidthA, 29, 0xC80B8, 0.05f);
// Found in the image: the word Power65Instance::Update hands AddSegment.
GUEST_LOCATE(kPower65SparkWidthA, 0, guest::CallArgumentWord(0xC32F0, 0x2C04D, 1, 4).Of(1).Within(0.0, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower65SparkWidthB, 29, 0xC80BC, 0.02f);
// Found in the image: the word Power65Instance::Update hands AddSegment.
GUEST_LOCATE(kPower65SparkWidthB, 0, guest::CallArgumentWord(0xC32F0, 0x2C04D, 1, 5).Of(1).Within(0.0, 1.0e4));

}  // namespace powers
