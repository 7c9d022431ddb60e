#pragma once
// AreaParticleEmitter, a level entity that, while enabled, sends 50 particles a frame upward
// from random points of the square around it (turned by its heading, half side its size).

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace world {

inline constexpr uint32_t kAreaParticleEmitterVtable = 0x1C6F7C;

struct AreaParticleEmitter {
  core::GameObject base;  // +0   heading +4, size word +8
  uint8_t enabled;        // +88
  uint8_t unused89[7];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties, int32_t heading);  // AreaParticleEmitter::AreaParticleEmitter
  static void Update(X86Context& c, uint32_t self);
  static void SetEnabled(uint32_t self, uint32_t flag);
};
static_assert(sizeof(AreaParticleEmitter) == 96 && offsetof(AreaParticleEmitter, enabled) == 88);

}  // namespace world
