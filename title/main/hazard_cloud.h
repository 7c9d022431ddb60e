#pragma once
// A damaging cloud in the world: a ring of small 16-bit particles that drift, rise and fade,
// and a grid node that lets other code find it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/context.h"
#include "title/core/game_object.h"

namespace mainloop {

// One particle: offsets from the cloud's position and its age, in units of the scale, then the
// drift velocity.
struct HazardParticle {
  int16_t x, y, age;
  int16_t vx, vy;
};
static_assert(sizeof(HazardParticle) == 10);

struct HazardCloudRecord {
  core::GameObject base;     // +0
  float driftTimer;          // +88
  float lifetimeBase;        // +92
  float emission;            // +96
  float particleLifetime;    // +100
  float inverseLifetime;     // +104
  float heat;                // +108
  float intensity;           // +112
  float endSize;             // +116
  uint8_t driftFrozen;       // +120
  uint8_t drawSkipped;       // +121
  uint8_t active;            // +122
  uint8_t large;             // +123
  uint8_t altLifetime;       // +124
  uint8_t pad125;            // +125
  int16_t driftX, driftY;    // +126
  int16_t capacity;          // +130
  int16_t head;              // +132
  int16_t tail;              // +134
  int32_t lifetime;          // +136  updates left; -1 = endless
  uint8_t gridNode[60];      // +140
  HazardParticle inlineRing[100];  // +200
  uint32_t ring;             // +1200
  uint32_t owner;            // +1204 ObjectHandle
};
static_assert(offsetof(HazardCloudRecord, driftTimer) == 88 && offsetof(HazardCloudRecord, driftFrozen) == 120 &&
              offsetof(HazardCloudRecord, driftX) == 126 && offsetof(HazardCloudRecord, lifetime) == 136 &&
              offsetof(HazardCloudRecord, gridNode) == 140 && offsetof(HazardCloudRecord, inlineRing) == 200 &&
              offsetof(HazardCloudRecord, ring) == 1200 && offsetof(HazardCloudRecord, owner) == 1204);

inline constexpr uint32_t kHazardCloudVtable = 0x1B7E4C;

struct HazardCloud {
  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z, float lifetimeBase,
                            int32_t lifetime, float endSizeFactor, uint32_t owner, uint8_t attach);
  static uint32_t CreateFromProperties(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                       uint32_t properties);
  static void Init(X86Context& c, uint32_t self);
  static void SetDrift(X86Context& c, uint32_t self, int16_t angle);
  static void EmitParticle(X86Context& c, uint32_t self);
  static void MoveParticles(uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};

}  // namespace mainloop
