#pragma once
// The charge aura: over 140 updates it refills its owner's value (and a hero's energy) by a
// fixed share of what is missing, draws a spiral of particles in a group of its own that
// follows the owner, whose top grows to a maximum and then sinks away, tints the owner with a
// fading-in colour, and at the end sets value and energy to their maxima and deletes itself.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"

namespace components {

struct ChargeAuraComponent {
  RegisteredObject base;
  float valueGain;       // +0x0C per update
  float energyGain;      // +0x10 per update, for a hero owner
  int32_t duration;      // +0x14 140
  int32_t elapsed;       // +0x18
  float maximum;         // +0x1C the spiral's top; sinks once the level has reached it
  float level;           // +0x20 the spiral's height
  int32_t tintCounter;   // +0x24
  uint8_t full;          // +0x28 the level has reached the maximum
  uint8_t done;          // +0x29 the sinking top has passed 0: no more particles or tint
  uint8_t notify;        // +0x2A tell the listed objects at the end
  uint8_t pad2B;
  float scale;           // +0x2C of the growth, the spiral and the tint's speed
  uint32_t listed;       // +0x30 head of a link-pair list of objects to tell at the end
  uint8_t groupCreated;  // +0x34 ParticleGroupRef: created byte, handle, transform
  uint8_t pad35[3];
  uint32_t group;        // +0x38
  float transform[12];   // +0x3C

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(ChargeAuraComponent) == 108 && offsetof(ChargeAuraComponent, scale) == 0x2C &&
              offsetof(ChargeAuraComponent, groupCreated) == 0x34 && offsetof(ChargeAuraComponent, group) == 0x38);

inline constexpr uint32_t kChargeAuraComponentVtable = 0x1B6724;
inline constexpr uint32_t kChargeAuraSpiralTemplate = 0x2AEF90;
inline constexpr uint32_t kChargeAuraSparkTemplate = 0x2AEFE8;

}  // namespace components
