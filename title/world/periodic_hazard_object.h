#pragma once
// PeriodicHazardObject: waits, warms up with a small effect, then bursts for a while,
// emitting particles and damaging the objects in a box around it every fifth game tick.
// A style flag chooses between a jet look and a ring look with its own reach.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace world {

inline constexpr uint32_t kPeriodicHazardVtable = 0x1C4404;

struct PeriodicHazardObject {
  core::GameObject base;  // +0
  uint32_t word88;        // +88  0x100000
  float damage;           // +92  the low bound of a hit
  float idleTime;         // +96
  float stateTimer;       // +100
  float effectTimer;      // +104
  uint8_t flag108;        // +108
  uint8_t pad109[3];
  int32_t state;          // +112 0 idle, 1 warm-up, 2 burst
  uint8_t ringStyle;      // +116
  uint8_t pad117[3];

  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z,
                            uint32_t properties);  // PeriodicHazardObject::PeriodicHazardObject
  static void Update(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(PeriodicHazardObject) == 120 && offsetof(PeriodicHazardObject, damage) == 92 &&
              offsetof(PeriodicHazardObject, state) == 112 && offsetof(PeriodicHazardObject, ringStyle) == 116);

// The hazard's states.
inline constexpr int32_t kHazardIdle = 0;
inline constexpr int32_t kHazardWarmUp = 1;
inline constexpr int32_t kHazardBurst = 2;
// The damage query's buffer: at most one object fewer than its words.
inline constexpr int32_t kHazardQueryWords = 12;

}  // namespace world
