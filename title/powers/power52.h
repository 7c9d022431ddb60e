#pragma once
// Power 52 of hero 6: mirror images of the hero fan out along four directions while an
// animation plays, then each becomes a spawned copy that lives for a while. From level 2 a timed
// effect object at the hero carries particles (level 3 and 4) and rising sprites (level 5).

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power52SpriteRecord {
  math::Vec3f position;  // +0
  uint32_t texture;      // +12
  float rise;            // +16, per game tick
};
static_assert(sizeof(Power52SpriteRecord) == 20);

struct Power52Instance {
  static constexpr int32_t kMostImages = 4;
  static constexpr int32_t kSprites = 10;

  PowerInstance base;                     // +0
  int32_t phase;                          // +48, 0 start, 1 spread, 2 finish
  int32_t endTick;                        // +52
  math::Vec3f images[kMostImages];        // +56
  int32_t imageCount;                     // +104, 0..4
  Power52SpriteRecord sprites[kSprites];  // +108
  uint32_t effect;                        // +308, ObjectHandle
  uint32_t model;                         // +312
  uint32_t modelSecond;                   // +316
  uint32_t animation;                     // +320

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void Draw(X86Context& c, uint32_t self);
  static void InitSprites(X86Context& c, uint32_t self);
  static void StartPhase(X86Context& c, uint32_t self);
  static void SpreadPhase(X86Context& c, uint32_t self);
  static void FinishPhase(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power52Instance) == 324 && offsetof(Power52Instance, images) == 56 &&
              offsetof(Power52Instance, imageCount) == 104 && offsetof(Power52Instance, sprites) == 108 &&
              offsetof(Power52Instance, effect) == 308 && offsetof(Power52Instance, animation) == 320);

struct Power52 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower52Vtable = 0x1BF960;
inline constexpr uint32_t kPower52InstanceVtable = 0x1BF9D8;
inline constexpr uint32_t kPower52Descriptor = 0x422498;
// The four sprite textures, looked up by the first level-5 instance for all later ones.
inline constexpr uint32_t kPower52SpriteTextures = 0x44D958;
inline constexpr uint32_t kPower52Directions = 0x1E4504;

inline constexpr uint32_t kPower52ConstructAt = 0xB5E54;
inline constexpr uint32_t kPower52CreateInstanceAt = 0xB676B;
inline constexpr uint32_t kPower52InstanceConstructAt = 0xB62D4;
inline constexpr uint32_t kPower52InstanceDestructAt = 0xB63D3;
inline constexpr uint32_t kPower52InstanceDeletingDestructorAt = 0xB679D;
inline constexpr uint32_t kPower52InstanceUpdateAt = 0xB67B9;
inline constexpr uint32_t kPower52InstanceDrawAt = 0xB5FF6;
inline constexpr uint32_t kPower52InitSpritesAt = 0xB5E79;
inline constexpr uint32_t kPower52StartPhaseAt = 0xB63F1;
inline constexpr uint32_t kPower52SpreadPhaseAt = 0xB6116;
inline constexpr uint32_t kPower52FinishPhaseAt = 0xB654B;
inline constexpr uint32_t kPower52RandomDirectionAt = 0xB5DF8;

// Three draws of the title's global generator mapped to -1..1, normalised into out.
uint32_t Power52RandomDirection(X86Context& c, uint32_t out);

}  // namespace powers
