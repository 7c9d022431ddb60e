#pragma once
// The components that show a character's guard: bursts at its hands, an aura on a half shell
// in front of it, a tint, a growing render value, a shield model, a pulse and a flinch watch.
// Their hit handlers are in block_handlers.cpp.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"
#include "title/components/value_records.h"

namespace components {

// The flag byte every guard stance component keeps at +0x0C: bit 0 active, bits 1-3 a count or
// stage that the hit handlers set and the updates spend.
struct GuardStanceBase {
  RegisteredObject base;
  uint8_t flags;
  uint8_t pad0D[3];
};
static_assert(sizeof(GuardStanceBase) == 16);

inline uint32_t GuardStanceCount(uint8_t flags) { return (flags >> 1) & 7; }
inline uint8_t WithGuardStanceCount(uint8_t flags, uint32_t count) {
  return uint8_t((flags & ~0x0E) | ((count & 7) << 1));
}

struct StanceBurstComponent {
  static void EmitNodeBurst(X86Context& c, uint32_t self, int32_t hand);
};

struct GuardAuraComponent {
  GuardStanceBase stance;
  ParticleGroupRef particles;  // +0x10

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
  static void OnDamageEvent(X86Context& c, uint32_t self, uint32_t event);
};
static_assert(offsetof(GuardAuraComponent, particles) == 0x10 && sizeof(GuardAuraComponent) == 0x48);

struct GuardTintComponent {
  GuardStanceBase stance;

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
  static void OnDamageEvent(X86Context& c, uint32_t self, uint32_t event);
};

struct GuardGrowComponent {
  GuardStanceBase stance;
  int32_t stageEnds[4];  // +0x10 GameTick values ending stages 0 to 3

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(GuardGrowComponent) == 32 && offsetof(GuardGrowComponent, stageEnds) == 0x10);

struct ShieldModelComponent {
  GuardStanceBase stance;
  uint32_t model;  // +0x10 pack item
  uint32_t item;   // +0x14 second pack item

  static void Draw(X86Context& c, uint32_t self);
  static void OnDamageEvent(X86Context& c, uint32_t self, uint32_t event);
};
static_assert(offsetof(ShieldModelComponent, item) == 0x14);

struct GuardPulseComponent {
  GuardStanceBase stance;

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
  static void OnDamageEvent(X86Context& c, uint32_t self, uint32_t event);
};

struct GuardFlinchComponent {
  GuardStanceBase stance;

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
  static void OnDamageEvent(X86Context& c, uint32_t self, uint32_t event);
};

}  // namespace components
