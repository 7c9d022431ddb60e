#pragma once
// PulseRingField, a level entity that pulses every 150 ticks: a held sound at the start of a
// pulse, four sprites while the pulse is young and a ring of particles that grows to the
// field's radius. Heroes inside the radius are handed the field's factor each frame.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace world {

inline constexpr uint32_t kPulseRingFieldVtable = 0x1C6D04;
inline constexpr uint32_t kPulseRingFieldSize = 168;

struct PulseRingField {
  core::GameObject base;  // +0
  float factor;           // +88  handed to each hero inside the field
  uint8_t enabled;        // +92
  uint8_t pad93[3];
  float radius;           // +96
  int32_t pulseStart;     // +100 GameTick at the start of the pulse
  int32_t pulseLength;    // +104 150
  uint32_t soundItem;     // +108
  int32_t soundHandle;    // +112 -1 = none
  uint32_t unused116;     // +116
  uint8_t renderPart[48]; // +120 MemberA

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, uint32_t position,
                            uint32_t properties);  // PulseRingField::PulseRingField
  static void UpdateRender(X86Context& c, uint32_t self);
  static void SetEnabled(X86Context& c, uint32_t self, uint32_t flag);
  static void Update(X86Context& c, uint32_t self);
};
static_assert(sizeof(PulseRingField) == kPulseRingFieldSize && offsetof(PulseRingField, radius) == 96 &&
              offsetof(PulseRingField, soundHandle) == 112 && offsetof(PulseRingField, renderPart) == 120);

}  // namespace world
