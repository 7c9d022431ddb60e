#pragma once
// Particle sources described by data: an emitter record says how many particles to emit per
// call, how its on and off phases alternate, where around a base point to place them and how
// to aim and spread their velocities. And the 17-byte key comparison the level drawing uses
// to find equal emitter descriptions.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"

namespace effects {

struct EmitterRecord {
  uint8_t description[17];  // +0 the caller's (a level emitter's description)
  int8_t rate;              // +17 n > 0: n per call; 0: none; n < 0: one on calls at multiples of -n
  int16_t offsetX, offsetY; // +18 base offset in the plane, turned by the orientation
  int16_t height;           // +22
  int16_t velocity[3];      // +24
  uint16_t yaw;             // +30 added to the orientation
  uint16_t pitch;           // +32
  uint16_t spread[3];       // +34 position spread along x, y, z
  int16_t speedSpread;      // +40
  int16_t cone;             // +42
  int32_t onLength;         // +44 0 = always on
  int32_t offLength;        // +48
  uint8_t frame;            // +52 bit 0: pitch only; bit 1: the record's yaw and pitch
  uint8_t pad53[3];
  int32_t nextSwitch;       // +56
  uint8_t on;               // +60
  uint8_t pad61[11];
};
static_assert(sizeof(EmitterRecord) == 72);
static_assert(offsetof(EmitterRecord, rate) == 17 && offsetof(EmitterRecord, offsetX) == 18 &&
              offsetof(EmitterRecord, velocity) == 24 && offsetof(EmitterRecord, spread) == 34 &&
              offsetof(EmitterRecord, onLength) == 44 && offsetof(EmitterRecord, frame) == 52 &&
              offsetof(EmitterRecord, nextSwitch) == 56 && offsetof(EmitterRecord, on) == 60);
inline constexpr uint32_t kDrawKeyBytes = 17;

void EmitFromEmitterRecord(X86Context& c, float baseX, float baseY, float baseZ, uint32_t def, uint32_t record,
                           int32_t time, int32_t orientation, int32_t mirrorX, int32_t mirrorY, int32_t swap);
uint32_t DrawKeyEquals(uint32_t key, uint32_t other);

}  // namespace effects
