#pragma once
// The box sweep damage component: hurts each object that comes into a growing box around its
// owner once, remembering up to 32 of them.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/entries.h"
#include "title/components/registered_object.h"

namespace components {

inline constexpr uint32_t kBoxSweepHitCapacity = 32;

struct BoxSweepDamageComponent {
  RegisteredObject base;
  float halfSize;                        // +12
  float maxHalfSize;                     // +16
  uint32_t hits[kBoxSweepHitCapacity];   // +20
  uint32_t hitCount;                     // +148
  uint32_t slots[24];                    // +152

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, float maxHalfSize);
  static void DamageInBox(X86Context& c, uint32_t self);
};
static_assert(sizeof(BoxSweepDamageComponent) == 248 && offsetof(BoxSweepDamageComponent, hitCount) == 148);

// The height tolerance and the damage amount (the title's data, stand-ins until located).
GUEST_UNLOCATED_VALUE(float, kBoxSweepHeightTolerance, 14, 0xC0D00, 40.0f);
GUEST_UNLOCATED_VALUE(float, kBoxSweepDamage, 14, 0xC0D04, 10.0f);

bool AttachBoxSweepDamageComponent(X86Context& c, uint32_t owner, float maxHalfSize);

}  // namespace components
