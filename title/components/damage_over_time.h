#pragma once
// The damage-over-time component: hurts its owner in an attacker's name a little every game
// tick, delivering the sum every 60 ticks and once more when it runs out.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"

namespace components {

struct DamageOverTimeComponent {
  RegisteredObject base;
  uint8_t unused0C[0x20];
  float accumulator;      // +0x2C
  int32_t count;          // +0x30 updates left
  int32_t lastTick;       // +0x34 GameTick of the last update
  int32_t referenceTick;  // +0x38 the 60-tick delivery rhythm counts from here
  uint32_t attacker;      // +0x3C ObjectHandle

  static void Draw(X86Context& c, uint32_t self);
  static bool Update(X86Context& c, uint32_t self, uint32_t record);
  static uint32_t Accept(X86Context& c, uint32_t self, uint32_t object);
  static bool Merge(uint32_t self, uint32_t other);
};
static_assert(offsetof(DamageOverTimeComponent, accumulator) == 0x2C &&
              offsetof(DamageOverTimeComponent, referenceTick) == 0x38 &&
              offsetof(DamageOverTimeComponent, attacker) == 0x3C && sizeof(DamageOverTimeComponent) == 0x40);

}  // namespace components
