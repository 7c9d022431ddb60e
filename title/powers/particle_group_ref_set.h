#pragma once
// The hero powers' shared record of five particle-group references, with the finisher marker's
// words in front and a handle to the object it follows behind them.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "title/components/value_records.h"

namespace powers {

struct ParticleGroupRefSet {
  int32_t phase;     // +0, -1 after construction
  int32_t word4;     // +4, -1 after construction
  uint32_t word8;    // +8
  float float12;     // +12
  uint32_t word16;   // +16
  uint32_t word20;   // +20
  uint32_t word24;   // +24
  components::ParticleGroupRef groups[5];  // +28
  uint32_t target;   // +308, an ObjectHandle
  float floatA;      // +312
  float floatB;      // +316

  // ParticleGroupRefSet::ParticleGroupRefSet
  static uint32_t Construct(X86Context& c, uint32_t self);
};
static_assert(sizeof(ParticleGroupRefSet) == 320 && offsetof(ParticleGroupRefSet, groups) == 28 &&
              offsetof(ParticleGroupRefSet, target) == 308 && offsetof(ParticleGroupRefSet, floatB) == 316);

// ParticleGroupRefSet::ParticleGroupRefSet () -> this; start-up builds the one at 0x44A990.
inline constexpr uint32_t kParticleGroupRefSetConstructAt = dispatch::TitleEntry(26, 0xF60);

}  // namespace powers
