#pragma once
// The box sweep damage component: hurts each object that comes into a growing box around its
// owner once, remembering up to 32 of them.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/entries.h"
#include "title/components/registered_object.h"
#include "title/components/stand_in_templates.h"

namespace components {

inline constexpr uint32_t kBoxSweepHitCapacity = 32;
inline constexpr uint32_t kBoxSweepRingSegments = 24;
inline constexpr uint32_t kBoxSweepUpdateSlot = 1;  // the per-step operation

struct BoxSweepDamageComponent {
  RegisteredObject base;
  float halfSize;                        // +12
  float maxHalfSize;                     // +16
  uint32_t hits[kBoxSweepHitCapacity];   // +20
  uint32_t hitCount;                     // +148
  uint32_t slots[kBoxSweepRingSegments];  // +152: the ring's trail pairs

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, float maxHalfSize);
  static void DamageInBox(X86Context& c, uint32_t self);
  static bool Update(X86Context& c, uint32_t self, uint32_t record);  // grows the ring, ends at the limit
};
static_assert(sizeof(BoxSweepDamageComponent) == 248 && offsetof(BoxSweepDamageComponent, hitCount) == 148);

// The height tolerance and the damage amount (the title's data, stand-ins until located).
GUEST_STAND_IN_VALUE(float, kBoxSweepHeightTolerance, 14, 0xC0D00, 40.0f);
GUEST_STAND_IN_VALUE(float, kBoxSweepDamage, 14, 0xC0D04, 10.0f);

// The ring's growth per step and height above the owner (the title's data, stand-ins).
GUEST_STAND_IN_VALUE(float, kSweepRingStep, 14, 0xCD300, 8.0f);     // SparkStep
GUEST_STAND_IN_VALUE(float, kSweepRingHeight, 14, 0xCD304, 1.0f);   // RingHeight
// The particle template thrown around the ring, a template of the effects code built at
// start-up (not located).
GUEST_STAND_IN_TEMPLATES(kRingEffectDef, 17, 0xCC000, 1);

bool AttachBoxSweepDamageComponent(X86Context& c, uint32_t owner, float maxHalfSize);

}  // namespace components
