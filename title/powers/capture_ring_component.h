#pragma once
// The capture ring a hero raises in front of itself: after a gathering phase a ring grows to
// its full radius, holds up to 32 nearby objects slowed through their component lists, and
// releases them at its end. A hero carries one at most.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"

namespace powers {

inline constexpr int32_t kCaptureRingCapacity = 32;

struct CaptureRingComponent {
  uint32_t vtable;
  uint32_t registryLinks;
  uint32_t owner;       // +8 ObjectHandle, the hero
  int32_t phase;        // +12 0 gathering, 1 active, 2 ending
  math::Vec3f centre;   // +16
  float radius;         // +28
  float fullRadius;     // +32
  int32_t spin;         // +36
  int32_t level;        // +40
  int32_t ticks;        // +44 of the current phase
  int32_t limit;        // +48
  int32_t duration;     // +52
  int32_t sound;        // +56 SoundHandle, -1 none
  float slow;           // +60
  uint32_t spare[6];    // +64
  uint32_t captured[kCaptureRingCapacity];  // +88 ObjectHandles
  uint32_t hero;        // +216

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t hero, int32_t level, int32_t duration, float slow);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint8_t Update(X86Context& c, uint32_t self);
  static void UpdateGather(X86Context& c, uint32_t self);
  static void UpdateActive(X86Context& c, uint32_t self);
  static void CollectTargets(X86Context& c, uint32_t self);
  static void EmitRingParticles(X86Context& c, uint32_t self);
  static void EmitRimParticles(X86Context& c, uint32_t self);
  static void HoldTargets(X86Context& c, uint32_t self);
  static void EmitInflowParticles(X86Context& c, uint32_t self);
  static void ReleaseAll(X86Context& c, uint32_t self);
};
static_assert(sizeof(CaptureRingComponent) == 220 && offsetof(CaptureRingComponent, slow) == 60 &&
              offsetof(CaptureRingComponent, captured) == 88 && offsetof(CaptureRingComponent, hero) == 216);

inline constexpr uint32_t kCaptureRingVtable = 0x1BDCB4;
inline constexpr uint32_t kCaptureRingTypeId = 0x1E3B54;
inline constexpr uint32_t kCaptureRingGatherAt = 0x96005;
inline constexpr uint32_t kCaptureRingActiveAt = 0x99F1C;
inline constexpr uint32_t kCaptureRingEmitRingAt = 0x961C4;
inline constexpr uint32_t kCaptureRingEmitRimAt = 0x96375;
inline constexpr uint32_t kCaptureRingHoldTargetsAt = 0x9658D;
inline constexpr uint32_t kCaptureRingEmitInflowAt = 0x96493;

uint8_t AttachCaptureRingComponent(X86Context& c, uint32_t hero, int32_t level, int32_t duration, float slow);

}  // namespace powers
