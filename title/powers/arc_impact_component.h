#pragma once
// The arc impact a hero throws (power 29, shared by heroes 5, 7 and 8): a component that swings
// a model round the hero, throws it over a distance, lets it rise and fall to the floor and, on
// landing, shakes the controllers and hits every object in a box round the landing point, with a
// chance of knocking them away. A hero carries one at most.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"

namespace powers {

inline constexpr int32_t kArcImpactCapacity = 64;

struct ArcImpactComponent {
  uint32_t vtable;
  uint32_t registryLinks;
  uint32_t owner;          // +8 ObjectHandle, the hero
  uint32_t hero;           // +12
  int32_t level;           // +16
  uint32_t model;          // +20
  uint32_t modelSecond;    // +24
  math::Vec3f position;    // +28
  math::Vec3f velocity;    // +40 over the whole throw
  math::Vec3f back;        // +52
  math::Vec3f axis;        // +64
  math::Vec3f facing;      // +76
  float heroMatrix[12];    // +88 translation row cleared
  float floor;             // +136
  uint32_t word140;
  uint8_t effect[200];     // +144 embedded effect object
  int32_t state;           // +344 0..4
  float timer;             // +348
  float rate;              // +352
  float scale;             // +356
  float value;             // +360
  float damage;            // +364
  float reach;             // +368
  float radius;            // +372
  float distance;          // +376
  math::Vec3f start;       // +380
  uint32_t words392[4];    // +392..+404
  int32_t steps;           // +408
  uint8_t thrown;          // +412
  uint8_t pad413[3];
  uint32_t markModelSecond;  // +416
  uint32_t markModel;        // +420, drawn first
  math::Vec3f mark;        // +424
  int32_t markLevel;       // +436
  uint8_t knockBack;       // +440
  uint8_t secondHit;       // +441
  uint8_t pad442[2];
  float knockStrength;     // +444

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t hero, int32_t level, uint32_t stats,
                            float distance);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint8_t Update(X86Context& c, uint32_t self);
  static void Impact(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(ArcImpactComponent) == 448 && offsetof(ArcImpactComponent, heroMatrix) == 88 &&
              offsetof(ArcImpactComponent, effect) == 144 && offsetof(ArcImpactComponent, state) == 344 &&
              offsetof(ArcImpactComponent, start) == 380 && offsetof(ArcImpactComponent, steps) == 408 &&
              offsetof(ArcImpactComponent, markModel) == 420 && offsetof(ArcImpactComponent, knockBack) == 440 &&
              offsetof(ArcImpactComponent, knockStrength) == 444);

inline constexpr uint32_t kArcImpactVtable = 0x1BDB84;
inline constexpr uint32_t kArcImpactTypeId = 0x1E3AE8;
inline constexpr uint32_t kArcImpactConstructAt = 0x9A85D;
inline constexpr uint32_t kArcImpactUpdateAt = 0x9AD47;
inline constexpr uint32_t kArcImpactImpactAt = 0x98A66;
inline constexpr uint32_t kArcImpactDrawAt = 0x9568F;
inline constexpr uint32_t kArcImpactDestroyAt = 0x98A33;
inline constexpr uint32_t kArcImpactDeletingDestructorAt = 0x9AD2B;

uint8_t AttachArcImpactComponent(X86Context& c, uint32_t hero, int32_t level, uint32_t stats, float distance);

}  // namespace powers
