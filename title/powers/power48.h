#pragma once
// Power 48 of hero 6: a charged glow between the hero's hands, then a ring around the hero
// that widens to a per-level radius and catches up to a per-level number of objects.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power48Instance {
  PowerInstance base;  // +0
  int32_t phase;       // +48, 0 charge, 1 ring
  int32_t count;       // +52, updates in the phase
  int32_t frames;      // +56, of the start animation
  uint8_t glow[60];    // +60, a cell-grid drawing record
  float radius;        // +120
  int32_t caught;      // +124

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void ChargePhase(X86Context& c, uint32_t self);
  static void RingPhase(X86Context& c, uint32_t self);
  static void ExpandRing(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power48Instance) == 128 && offsetof(Power48Instance, glow) == 60 &&
              offsetof(Power48Instance, radius) == 120 && offsetof(Power48Instance, caught) == 124);

// Offsets in the glow record.
inline constexpr uint32_t kPower48GlowSize = 28, kPower48GlowSizeB = 36, kPower48GlowFalloff = 32,
                          kPower48GlowFalloffB = 40, kPower48GlowPosition = 48;

struct Power48 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
  static uint8_t TestFlag4(X86Context& c, uint32_t self, uint32_t hero);
};

inline constexpr uint32_t kPower48Vtable = 0x1BFA5C;
inline constexpr uint32_t kPower48InstanceVtable = 0x1BFAA0;
// The largest ring radius, written by every constructor.
GUEST_GLOBAL(float, Power48MaximumRadius, 0x1E457C);
// The charge and ring lengths in updates, set by the static initialisation.
GUEST_GLOBAL(int32_t, Power48ChargeLength, 0x44DD34);
GUEST_GLOBAL(int32_t, Power48RingLength, 0x44DD30);

inline constexpr uint32_t kPower48ConstructAt = 0xB6A7C;
inline constexpr uint32_t kPower48TestFlag4At = 0xB6AC3;
inline constexpr uint32_t kPower48CreateInstanceAt = 0xB6C58;
inline constexpr uint32_t kPower48InstanceConstructAt = 0xB6B0A;
inline constexpr uint32_t kPower48InstanceDestructAt = 0xB6C3F;
inline constexpr uint32_t kPower48InstanceDeletingDestructorAt = 0xB6C8A;
inline constexpr uint32_t kPower48InstanceUpdateAt = 0xB73DD;
inline constexpr uint32_t kPower48ChargePhaseAt = 0xB6CA6;
inline constexpr uint32_t kPower48RingPhaseAt = 0xB738E;
inline constexpr uint32_t kPower48ExpandRingAt = 0xB6FC9;

}  // namespace powers
