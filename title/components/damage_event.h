#pragma once
// The record of one hit between two objects, built on the damage routine's stack and shown
// to the attacker's components and the target, and the damage routine's entry as the
// components call it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/main/entries.h"

namespace components {

struct DamageEvent {
  uint32_t target;    // ObjectHandle
  uint32_t attacker;  // ObjectHandle, empty without an attacker
  float amount;       // scaled until delivery; receivers may change it
  float baseAmount;   // the amount as drawn
  uint32_t flags;     // damage flags
  math::Vec3f impulse;
  uint8_t result;  // left by the receiver, copied to the caller's byte
  uint8_t fresh;   // 1 from construction
  uint8_t pad[2];

  // DamageEvent::DamageEvent (damage/apply_damage.cpp)
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t target, uint32_t attacker);
};
static_assert(sizeof(DamageEvent) == 36 && offsetof(DamageEvent, flags) == 16 && offsetof(DamageEvent, impulse) == 20 &&
              offsetof(DamageEvent, result) == 32 && offsetof(DamageEvent, fresh) == 33);

// Damage flags the components test.
inline constexpr uint32_t kDamageUnblockable = 0x20;
inline constexpr uint32_t kDamagePartlyBlockable = 0x8000;

inline constexpr uint32_t kApplyDamageAt = 0x48E4A;
// ApplyDamage(target, attacker or 0, minimum, maximum, flags, unused, amount out, result byte
// out, impulse or 0): 1 when the hit reached the target.

// Virtual slots of game objects and components that the hit routines call.
inline constexpr uint32_t kSlotMovement = 34;      // () -> movement object: slot 5 (out) velocity, slot 4 (object, v)
inline constexpr uint32_t kSlotVitals = 40;        // () -> vital statistics: slot 9 current, slot 7 maximum
inline constexpr uint32_t kSlotComponentList = 41;  // () -> ComponentList
inline constexpr uint32_t kSlotReceiveHit = 29;    // (event): the target takes the hit
inline constexpr uint32_t kVitalsCurrentSlot = 9;
inline constexpr uint32_t kVitalsMaximumSlot = 7;

}  // namespace components
