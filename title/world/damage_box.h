#pragma once
// DamageBox: four walls that rise out of the ground around a point, hold and sink again while
// the box hurts the objects of one kind standing in its square; it retires itself after its
// lifetime. Character classes place it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"

namespace world {

inline constexpr uint32_t kDamageBoxVtable = 0x1C5E2C;
inline constexpr uint32_t kDamageBoxSize = 144;
inline constexpr uint32_t kDamageBoxWallSize = 72;

struct DamageBoxWall {
  math::Vec3f centre;      // +0
  float halfWidth;         // +12
  float halfHeight;        // +16
  math::Vec3f corners[4];  // +20 top +S, top -S, bottom +S, bottom -S
  uint8_t active;          // +68
  uint8_t pad69[3];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t point, uint32_t direction, float halfWidth,
                            float halfHeight);  // DamageBoxWall::DamageBoxWall
  static void EmitParticles(X86Context& c, uint32_t self);
};
static_assert(sizeof(DamageBoxWall) == kDamageBoxWallSize && offsetof(DamageBoxWall, corners) == 20 &&
              offsetof(DamageBoxWall, active) == 68);

struct DamageBox {
  core::GameObject base;  // +0
  float wallLift;         // +88
  float brightness;       // +92
  uint8_t damaging;       // +96
  uint8_t pad97[3];
  float riseTime;         // +100 seconds
  float holdTime;         // +104
  float lifetime;         // +108
  float fadeTime;         // +112
  int32_t frames;         // +116
  int32_t lifeFrames;     // +120
  uint32_t walls[4];      // +124 +x, -x, +y, -y (0 when not allocated)
  uint32_t word140;       // +140

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t position, float rise, float hold, float life,
                            float fade);  // DamageBox::DamageBox
  static void Destroy(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(DamageBox) == kDamageBoxSize && offsetof(DamageBox, damaging) == 96 &&
              offsetof(DamageBox, riseTime) == 100 && offsetof(DamageBox, frames) == 116 &&
              offsetof(DamageBox, walls) == 124);

}  // namespace world
