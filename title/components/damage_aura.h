#pragma once
// The damage aura: spins its owner inside rings of particles and hurts it every 15 game ticks
// in an attacker's name until its end tick, when it offers the attacker's hero power a proc.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"
#include "title/components/value_records.h"

namespace components {

// One ring element: a scale record read as a radius, a height and an angle.
struct DamageAuraRing {
  float radius;
  float height;
  uint16_t angle;  // Angle16
  uint16_t pad;
};
static_assert(sizeof(DamageAuraRing) == 12);

inline constexpr uint32_t kDamageAuraRingCount = 60;

struct DamageAuraComponent {
  RegisteredObject base;
  uint8_t flags;  // +0x00C bit 0 active
  uint8_t pad0D[3];
  uint32_t defA;  // +0x010 DrawableDef
  uint32_t defB;  // +0x014
  uint32_t defC;  // +0x018
  DamageAuraRing rings[kDamageAuraRingCount];  // +0x01C
  ParticleGroupRef particles;                  // +0x2EC
  uint32_t attacker;                           // +0x324 ObjectHandle
  int32_t endTick;                             // +0x328
  float argument4;                             // +0x32C
  float damageBase;                            // +0x330
  float argument9;                             // +0x334

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(offsetof(DamageAuraComponent, rings) == 0x1C && offsetof(DamageAuraComponent, particles) == 0x2EC &&
              offsetof(DamageAuraComponent, attacker) == 0x324 && offsetof(DamageAuraComponent, damageBase) == 0x330 &&
              sizeof(DamageAuraComponent) == 824);

}  // namespace components
