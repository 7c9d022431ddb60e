#pragma once
// Components that scatter particles around their owner: two clouds that, three updates in
// ten, put one particle at a random point near the owner, and a burst that shrinks its owner
// while it counts down and throws a wandering line of particles from the owner's position.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"
#include "title/math/vector.h"

namespace components {

struct ParticleCloudComponent {
  RegisteredObject base;
  int32_t count;       // +0x0C updates left
  uint32_t other10;
  math::Vec3f offset;  // +0x14 added to the particle position
  uint8_t other20[0x30];
  uint32_t player;     // +0x50 the AnimationPlayer starts here

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(offsetof(ParticleCloudComponent, offset) == 0x14 && offsetof(ParticleCloudComponent, player) == 0x50);

struct AnimatedCloudComponent {
  RegisteredObject base;
  math::Vec3f offset;  // +0x0C
  uint8_t other18[0x30];
  uint32_t player;     // +0x48 the AnimationPlayer starts here

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(offsetof(AnimatedCloudComponent, offset) == 0x0C && offsetof(AnimatedCloudComponent, player) == 0x48);

struct ShrinkBurstComponent {
  RegisteredObject base;
  int32_t count;      // +0x0C its update starts it at 30 and counts down
  uint32_t other10;
  uint8_t active;     // +0x14 its update bursts only while set
  uint8_t scaleHeld;  // +0x15 once set, the owner keeps the scale 1.0
  uint8_t other16[0x1A];
  float baseScale;    // +0x30

  static void EmitBurst(X86Context& c, uint32_t self);
};
static_assert(offsetof(ShrinkBurstComponent, scaleHeld) == 0x15 && offsetof(ShrinkBurstComponent, baseScale) == 0x30);

// The particle templates of the title's effects.
inline constexpr uint32_t kCloudTemplateA = 0x2AE438;
inline constexpr uint32_t kCloudTemplateB = 0x2AE490;
inline constexpr uint32_t kShrinkBurstTemplateA = 0x2AE540;
inline constexpr uint32_t kShrinkBurstTemplateB = 0x2AE598;

}  // namespace components
