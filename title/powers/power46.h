#pragma once
// Power 46 of hero 6: a transformation animation whose markers switch the hero's render part,
// swirl particles around it and strike along its facing. Its wait for the animation's end is
// shared with power 49.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power46Instance {
  PowerInstance base;     // +0
  uint32_t met;           // +48, links of the objects the strike met
  int32_t phase;          // +52, 0 animation, 1 wait for the end
  int32_t endTick;        // +56
  uint32_t markerA;       // +60, switch on, then switch off
  uint32_t markerB;       // +64, the strike at the end
  uint32_t markerC;       // +68, the swirl
  uint8_t switchedOn;     // +72
  uint8_t pad73[3];
  uint32_t effect;        // +76, ObjectHandle
  uint32_t animation;     // +80
  uint32_t model;         // +84

  // Ends the power once the game tick has reached +56 (power 49 keeps its end tick there too).
  static void WaitPhase(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power46Instance) == 88 && offsetof(Power46Instance, endTick) == 56 &&
              offsetof(Power46Instance, switchedOn) == 72 && offsetof(Power46Instance, model) == 84);

inline constexpr uint32_t kPower46WaitPhaseAt = 0xB762E;

}  // namespace powers
