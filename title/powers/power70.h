#pragma once
// Power 70: the grappling beam of hero 12. A cast animation aims at a target ahead; a beam with
// a hook at its tip then reaches out, latches, and pulls the hero along it to the target, which
// takes the power's damage when the hero bumps into it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"
#include "title/powers/power_beam.h"

namespace powers {

struct Power70Instance {
  PowerInstance base;        // +0
  int32_t phase;             // +48, 0 casting, 1 reaching out, 2 pulling, 3 finishing
  PowerBeam beam;            // +52
  int32_t endTick;           // +180
  uint32_t animation;        // +184
  uint32_t hookModel;        // +188
  uint32_t hookModelSecond;  // +192
  uint32_t target;           // +196, ObjectHandle
  int32_t trail;             // +200, 0 until the beam is cast

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t owner, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, math::Vec3f anchor, int32_t heading);
  static void EndWhenDue(X86Context& c, uint32_t self);
  static void AcquireTarget(X86Context& c, uint32_t self);
  static uint32_t TargetAimPoint(X86Context& c, uint32_t self, uint32_t out);
  static void DrawBeamSprites(X86Context& c, uint32_t self);
  static uint32_t HandMatrix(X86Context& c, uint32_t self, uint32_t out);
  static void UpdateBeam(X86Context& c, uint32_t self);
  static void AddBeamTrailPoint(X86Context& c, uint32_t self);
  static void UpdateCast(X86Context& c, uint32_t self);
  static void UpdateReach(X86Context& c, uint32_t self);
  static void UpdatePull(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static uint32_t Vtable();
};
static_assert(sizeof(Power70Instance) == 204 && offsetof(Power70Instance, beam) == 52 &&
              offsetof(Power70Instance, endTick) == 180 && offsetof(Power70Instance, target) == 196 &&
              offsetof(Power70Instance, trail) == 200);

struct Power70CreateInstance {
  static uint32_t Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                       int32_t heading);
};

inline constexpr uint32_t kPower70Vtable = 0x1C0EF4;
inline constexpr uint32_t kPower70InstanceConstructAt = dispatch::TitleEntry(29, 0x6A0);
inline constexpr uint32_t kPower70InstanceDestructAt = dispatch::TitleEntry(29, 0x6A1);
inline constexpr uint32_t kPower70InstanceDeletingDestructorAt = dispatch::TitleEntry(29, 0x6A2);
inline constexpr uint32_t kPower70InstanceUpdateAt = dispatch::TitleEntry(29, 0x6A3);
inline constexpr uint32_t kPower70EndWhenDueAt = dispatch::TitleEntry(29, 0x6A4);
inline constexpr uint32_t kPower70AcquireTargetAt = dispatch::TitleEntry(29, 0x6A5);
inline constexpr uint32_t kPower70TargetAimPointAt = dispatch::TitleEntry(29, 0x6A6);
inline constexpr uint32_t kPower70DrawBeamSpritesAt = dispatch::TitleEntry(29, 0x6A7);
inline constexpr uint32_t kPower70HandMatrixAt = dispatch::TitleEntry(29, 0x6A8);
inline constexpr uint32_t kPower70UpdateBeamAt = dispatch::TitleEntry(29, 0x6A9);
inline constexpr uint32_t kPower70AddBeamTrailPointAt = dispatch::TitleEntry(29, 0x6AA);
inline constexpr uint32_t kPower70UpdateCastAt = dispatch::TitleEntry(29, 0x6AB);
inline constexpr uint32_t kPower70UpdateReachAt = dispatch::TitleEntry(29, 0x6AC);
inline constexpr uint32_t kPower70UpdatePullAt = dispatch::TitleEntry(29, 0x6AD);
inline constexpr uint32_t kPower70InstanceDrawAt = dispatch::TitleEntry(29, 0x6AE);
// The model node of the hand the beam leaves from.
inline constexpr int32_t kPower70HandNode = 19;

// Values of the image that nobody has located; each stands in for the title's own.
GUEST_STAND_IN_TEXT(kPower70CastAnimation, 29, 0xD4000, "p70_cast");
// Found in the image: the cast name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower70CastAnimation, 0, InInstanceConstructor(kPower70Vtable, 2, guest::CallArgument(0, 0x9B782, 1, 2).Of(1)));
// The hook model's two items; powers 69 and 71 throw the same two as their projectiles.
GUEST_STAND_IN_TEXT(kPower70HookModel, 29, 0xD4020, "hook_model");
// Found in the image: the first item the instance's constructor finds (FindPackItem).
GUEST_LOCATE(kPower70HookModel, 0, InInstanceConstructor(kPower70Vtable, 2, guest::CallArgument(0, 0x53968, 1, 1).InTheOrderTheyRun().Of(2)));
GUEST_STAND_IN_TEXT(kPower70HookModelSecond, 29, 0xD4040, "hook_model_b");
// Found in the image: the second item the instance's constructor finds (FindPackItem).
GUEST_LOCATE(kPower70HookModelSecond, 0, InInstanceConstructor(kPower70Vtable, 2, guest::CallArgument(0, 0x53968, 2, 1).InTheOrderTheyRun().Of(2)));
GUEST_STAND_IN_TEXT(kPower70LatchAnimation, 29, 0xD4060, "p70_latch");
GUEST_STAND_IN_TEXT(kPower70CloseAnimation, 29, 0xD4080, "p70_close");
GUEST_STAND_IN_TEXT(kPower70CastSound, 29, 0xD40A0, "p70_cast_a");
GUEST_STAND_IN_TEXT(kPower70CastSoundSecond, 29, 0xD40C0, "p70_cast_b");
GUEST_STAND_IN_TEXT(kPower70LatchSound, 29, 0xD40E0, "p70_latch_a");
GUEST_STAND_IN_TEXT(kPower70LatchSoundSecond, 29, 0xD4200, "p70_latch_b");
GUEST_STAND_IN_VALUE(float, kPower70BeamMass, 29, 0xD4100, 1.0f);
// Found in the image: what the instance's constructor hands PowerBeam::PowerBeam.
GUEST_LOCATE(kPower70BeamMass, 0, InInstanceConstructor(kPower70Vtable, 2, guest::CallArgumentWord(0, 0x67441, 1, 1).Of(1).Within(0.0, 10000.0)));
GUEST_STAND_IN_VALUE(float, kPower70BeamLength, 29, 0xD4104, 0.1f);
// Found in the image: what the instance's constructor hands PowerBeam::PowerBeam.
GUEST_LOCATE(kPower70BeamLength, 0, InInstanceConstructor(kPower70Vtable, 2, guest::CallArgumentWord(0, 0x67441, 1, 2).Of(1).Within(0.0, 10000.0)));
GUEST_STAND_IN_VALUE(float, kPower70BeamStiffness, 29, 0xD4108, 50.0f);
// Found in the image: what the instance's constructor hands PowerBeam::PowerBeam.
GUEST_LOCATE(kPower70BeamStiffness, 0, InInstanceConstructor(kPower70Vtable, 2, guest::CallArgumentWord(0, 0x67441, 1, 3).Of(1).Within(0.0, 10000.0)));
GUEST_STAND_IN_VALUE(float, kPower70BeamDamping, 29, 0xD410C, 0.5f);
// Found in the image: what the instance's constructor hands PowerBeam::PowerBeam.
GUEST_LOCATE(kPower70BeamDamping, 0, InInstanceConstructor(kPower70Vtable, 2, guest::CallArgumentWord(0, 0x67441, 1, 4).Of(1).Within(0.0, 10000.0)));
GUEST_STAND_IN_VALUE(float, kPower70Blend, 29, 0xD4110, 0.1f);
// Found in the image: the blend the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower70Blend, 0, InInstanceConstructor(kPower70Vtable, 2, guest::CallArgumentWord(0, 0x9B782, 1, 4).Of(1).Within(0.0, 10.0)));
GUEST_STAND_IN_VALUE(float, kPower70SearchFactor, 29, 0xD4114, 1.5f);
GUEST_STAND_IN_VALUE(float, kPower70SearchSector, 29, 0xD4118, 30.0f);
GUEST_STAND_IN_VALUE(float, kPower70AimHeight, 29, 0xD411C, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower70SpriteSize, 29, 0xD4120, 0.3f);
// The beam's time step for each update, the trail's half-width and the reach ahead without a
// target (also the steps per unit of the reach's duration).
GUEST_STAND_IN_VALUE(float, kPower70BeamStep, 29, 0xD4124, 1.0f / 60.0f);
GUEST_STAND_IN_VALUE(float, kPower70TrailHalfWidth, 29, 0xD4128, 0.15f);
GUEST_STAND_IN_VALUE(float, kPower70Reach, 29, 0xD412C, 12.0f);
GUEST_STAND_IN_VALUE(float, kPower70ReachDuration, 29, 0xD4130, 0.04f);
GUEST_STAND_IN_VALUE(float, kPower70TrailSeconds, 29, 0xD4134, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower70LatchSlack, 29, 0xD4138, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower70ArrivalMargin, 29, 0xD413C, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower70PullRate, 29, 0xD4140, 0.1f);
GUEST_STAND_IN_VALUE(float, kPower70PullSpeed, 29, 0xD4144, 30.0f);
GUEST_STAND_IN_VALUE(float, kPower70ImpactSize, 29, 0xD4148, 1.0f);
GUEST_STAND_IN_VALUE(float, kPower70CloseBlend, 29, 0xD414C, 0.2f);
GUEST_STAND_IN_VALUE(float, kPower70HookScale, 29, 0xD4150, 1.5f);
inline constexpr int32_t kPower70BeamPoints = 100;

}  // namespace powers
