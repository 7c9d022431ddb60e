#pragma once
// The shield a power puts around a game object: a separate shield object stands at the owner,
// hit points that the values passing through the owner's components wear down, marks where
// the hits came from, and a particle sphere drawn around the owner. Time, hit points or a
// gone owner end it, and the shield object goes with it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/powers/power_cues.h"

namespace powers {

struct ShieldHitMark {
  int32_t draws;          // -1: empty
  math::Vec3f direction;  // from the owner's centre to the hit
};

inline constexpr int32_t kShieldHitMarks = 20;

struct ShieldComponent {
  uint32_t vtable;
  uint32_t registryLinks;
  uint32_t owner;           // +8 ObjectHandle
  float flash;              // +12
  ParticleGroupRef group;   // +16
  int32_t nextMark;         // +72
  ShieldHitMark marks[kShieldHitMarks];  // +76
  float size;               // +396
  float hitPoints;          // +400
  int32_t duration;         // +404 updates
  int32_t updates;          // +408
  int32_t sound;            // +412 SoundHandle
  uint32_t shieldObject;    // +416 ObjectHandle

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t target, float size, float hitPoints,
                            float seconds);
  static void Destroy(X86Context& c, uint32_t self);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t unused);
  static float FadeIn(X86Context& c, uint32_t self);
  static void AddHitMark(X86Context& c, uint32_t self, float x, float y, float z, int32_t draws);
  static uint32_t AbsorbValue(X86Context& c, uint32_t self, uint32_t record);
  static void Draw(X86Context& c, uint32_t self, uint32_t centre);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(ShieldComponent) == 420 && offsetof(ShieldComponent, group) == 16 &&
              offsetof(ShieldComponent, marks) == 76 && offsetof(ShieldComponent, size) == 396 &&
              offsetof(ShieldComponent, shieldObject) == 416);

inline constexpr uint32_t kShieldVtable = 0x1BDB2C;
inline constexpr uint32_t kShieldTypeId = 0x1DD714;
inline constexpr uint32_t kShieldDrawAt = 0x9422C;
// The templates the draw builds on first use, each behind a bit of the guard byte.
inline constexpr uint32_t kShieldTemplatesBuilt = 0x44C288;
inline constexpr uint32_t kShieldFlareTemplate = 0x44C230, kShieldMarkTemplate = 0x44C1D8,
                          kShieldRingTemplate = 0x44C180, kShieldSphereTemplate = 0x44BB50;

uint8_t AttachShield(X86Context& c, uint32_t target, float size, float hitPoints, float seconds);

}  // namespace powers
