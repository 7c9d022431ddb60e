#pragma once
// The grab beam: a component on the grabbing character whose tip sweeps from between its
// hands out to a point fixed beside the target in the first step; a target the tip touches
// is seized. It removes itself at contact or when the sweep is complete.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "title/components/entries.h"
#include "title/components/registered_object.h"
#include "title/math/vector.h"

namespace characters {

struct GrabBeamComponent {
  components::RegisteredObject base;  // +0 owner: the grabber's list holds it
  uint32_t grabber;                   // +12 ObjectHandle
  uint32_t target;                    // +16 ObjectHandle
  int32_t sweepFrames;                // +20
  math::Vec3f endPoint;               // +24
  math::Vec3f tip;                    // +36
  math::Vec3f handPoint;              // +48

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t grabber, uint32_t target);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t record);
  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(GrabBeamComponent) == 60 && offsetof(GrabBeamComponent, sweepFrames) == 20 &&
              offsetof(GrabBeamComponent, handPoint) == 48);

uint8_t AttachGrabBeam(X86Context& c, uint32_t grabber, uint32_t target);
uint32_t GrabBeamComponentType();
double GrabRandomFraction();
uint32_t GrabRandomDirection(X86Context& c, uint32_t out);

inline constexpr uint32_t kGrabBeamConstructAt = dispatch::TitleEntry(24, 0x201);
inline constexpr uint32_t kGrabBeamDestroyAt = dispatch::TitleEntry(24, 0x202);
inline constexpr uint32_t kGrabBeamDeletingDestructorAt = dispatch::TitleEntry(24, 0x203);
inline constexpr uint32_t kGrabBeamUpdateAt = dispatch::TitleEntry(24, 0x204);
inline constexpr uint32_t kGrabRandomFractionAt = dispatch::TitleEntry(24, 0x205);
inline constexpr uint32_t kGrabRandomDirectionAt = dispatch::TitleEntry(24, 0x206);
inline constexpr uint32_t kGrabBeamDrawAt = dispatch::TitleEntry(24, 0x207);
// The component slot the owner's component list calls when the owner draws.
inline constexpr uint32_t kGrabBeamDrawSlot = 0;

// Values of the image nobody has placed; each stands in with a working choice.
GUEST_STAND_IN_VALUE(float, kGrabForwardJitter, 24, 0x40000, 0.5f);
GUEST_STAND_IN_VALUE(float, kGrabSideJitter, 24, 0x40004, 0.5f);
GUEST_STAND_IN_VALUE(float, kGrabMidFactor, 24, 0x40008, 0.5f);
GUEST_STAND_IN_VALUE(float, kGrabSweepRate, 24, 0x4000C, 0.05f);
GUEST_STAND_IN_VALUE(float, kGrabSweepLimit, 24, 0x40010, 1.0f);
GUEST_STAND_IN_VALUE(float, kGrabContactFactor, 24, 0x40014, 1.5f);
GUEST_STAND_IN_VALUE(float, kGrabDamage, 24, 0x40018, 10.0f);
GUEST_STAND_IN_VALUE(float, kGrabEffectValue, 24, 0x4001C, 2.0f);
GUEST_STAND_IN_VALUE(float, kGrabFractionScale, 24, 0x40020, 1.0f / 65536.0f);
GUEST_STAND_IN_VALUE(float, kGrabDirectionFactor, 24, 0x40024, 2.0f);
// The beam's drawing: the length pad, the sprites' spacing and sizes, the sprites' first
// value and the sparks' height factor.
GUEST_STAND_IN_VALUE(float, kGrabDrawLengthPad, 24, 0x40030, 0.01f);
GUEST_STAND_IN_VALUE(float, kGrabSpriteSpacing, 24, 0x40034, 0.5f);
GUEST_STAND_IN_VALUE(float, kGrabSpriteSize, 24, 0x40038, 1.5f);
GUEST_STAND_IN_VALUE(float, kGrabSpriteMinSize, 24, 0x4003C, 0.25f);
GUEST_STAND_IN_VALUE(float, kGrabSpriteConstant, 24, 0x40040, 0.0f);
GUEST_STAND_IN_VALUE(float, kGrabSparkHeightFactor, 24, 0x40044, 2.0f);
// The texture record of the beam's sprites.
GUEST_UNLOCATED_GLOBAL(uint32_t, GrabSpriteTexture, 24, 0x40100, 0);

}  // namespace characters
