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

// Values of the image that nobody has located; each stands in for the title's own.
GUEST_UNLOCATED_TEXT(kPower70CastAnimation, 29, 0xD4000, "p70_cast");
GUEST_UNLOCATED_TEXT(kPower70HookModel, 29, 0xD4020, "p70_hook");
GUEST_UNLOCATED_TEXT(kPower70HookModelSecond, 29, 0xD4040, "p70_hook_b");
GUEST_UNLOCATED_VALUE(float, kPower70BeamMass, 29, 0xD4100, 1.0f);
GUEST_UNLOCATED_VALUE(float, kPower70BeamLength, 29, 0xD4104, 0.1f);
GUEST_UNLOCATED_VALUE(float, kPower70BeamStiffness, 29, 0xD4108, 50.0f);
GUEST_UNLOCATED_VALUE(float, kPower70BeamDamping, 29, 0xD410C, 0.5f);
GUEST_UNLOCATED_VALUE(float, kPower70Blend, 29, 0xD4110, 0.1f);
GUEST_UNLOCATED_VALUE(float, kPower70SearchFactor, 29, 0xD4114, 1.5f);
GUEST_UNLOCATED_VALUE(float, kPower70SearchSector, 29, 0xD4118, 30.0f);
GUEST_UNLOCATED_VALUE(float, kPower70AimHeight, 29, 0xD411C, 0.5f);
GUEST_UNLOCATED_VALUE(float, kPower70SpriteSize, 29, 0xD4120, 0.3f);
inline constexpr int32_t kPower70BeamPoints = 100;

}  // namespace powers
