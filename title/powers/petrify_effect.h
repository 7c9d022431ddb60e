#pragma once
// Petrification a power leaves on a target: the target turns grey, every value passing through
// its components becomes the effect's own, particles rise from its nodes, and when the time is
// up it bursts, leaves the world and the effect goes with it. A target may carry several.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace powers {

struct PetrifyEffect {
  uint32_t vtable;
  uint32_t registryLinks;
  uint32_t owner;   // +8 ObjectHandle
  int32_t endTick;  // +12
  float value;      // +16

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, float seconds, float value);
  static void ApplyTint(X86Context& c, uint32_t self);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t unused);
  static uint32_t AdjustValue(uint32_t self, uint32_t record);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(PetrifyEffect) == 20 && offsetof(PetrifyEffect, value) == 16);

inline constexpr uint32_t kPetrifyVtable = 0x1BDA0C;

uint8_t AttachPetrifyEffect(X86Context& c, uint32_t target, float seconds, float value);

}  // namespace powers
