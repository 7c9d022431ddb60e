#pragma once
// Components that only react to hits: a blast when the owner's value runs out, and two
// scales of the amount (of flagged hits, or of every hit).

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"

namespace components {

struct DeathBlastComponent {
  RegisteredObject base;
  float radius;        // +0x0C
  float damage;        // +0x10 minimum and maximum of the blast's hits
  uint8_t burst;       // +0x14 effect wanted
  uint8_t pad15[3];
  uint32_t spareLow;   // +0x18 objects whose state mask meets these are spared
  uint32_t spareHigh;  // +0x1C

  static void OnDamageEvent(X86Context& c, uint32_t self, uint32_t event);
};
static_assert(sizeof(DeathBlastComponent) == 32 && offsetof(DeathBlastComponent, burst) == 0x14 &&
              offsetof(DeathBlastComponent, spareHigh) == 0x1C);

struct DamageScaleByFlagComponent {
  RegisteredObject base;
  float factor;  // +0x0C

  static uint32_t OnDamageEvent(X86Context& c, uint32_t self, uint32_t event);
};
static_assert(sizeof(DamageScaleByFlagComponent) == 16);

struct DamageScaleComponent {
  RegisteredObject base;
  uint32_t handle;  // +0x0C ObjectHandle from the constructor
  float factor;     // +0x10

  static double OnDamageEvent(X86Context& c, uint32_t self, uint32_t event);
};
static_assert(sizeof(DamageScaleComponent) == 20 && offsetof(DamageScaleComponent, factor) == 0x10);

// The type of the blast component itself, which its blasts never reach.
inline constexpr uint32_t kDeathBlastComponentType = 0x1DD6F0;

}  // namespace components
