#pragma once
// Effects drawn between or at fixed points rather than at their owner: a beam that joins two
// points with a double helix of particles and a line of pulsing sprites, or with a ring-shaped
// trail and sparkles; and a popup sprite whose size, colour and alpha change over its life.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"
#include "title/math/vector.h"

namespace components {

struct BeamEffectComponent {
  RegisteredObject base;
  int32_t mode;       // +0x0C 1: helix beam, 2: ring trail
  math::Vec3f start;  // +0x10
  math::Vec3f end;    // +0x1C
  int32_t alpha;      // +0x28 of the sprites, set by the draw
  uint32_t trail;     // +0x2C handle of the ring trail
  uint8_t ringAdded;  // +0x30 the ring is in the current trail
  uint8_t pad31[3];

  static void Draw(X86Context& c, uint32_t self);
  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(BeamEffectComponent) == 0x34 && offsetof(BeamEffectComponent, alpha) == 0x28 &&
              offsetof(BeamEffectComponent, ringAdded) == 0x30);

struct SpritePopupComponent {
  RegisteredObject base;
  uint32_t spriteWord;     // +0x0C the sprite's tenth argument
  math::Vec3f position;    // +0x10
  float size[3];           // +0x1C start, middle, end
  int32_t word[2];         // +0x28 first and last of the sprite's eleventh argument
  uint8_t colour[2][4];    // +0x30 start colour, +0x34 end colour
  int32_t elapsed;         // +0x38
  int32_t duration;        // +0x3C never 0

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(SpritePopupComponent) == 0x40 && offsetof(SpritePopupComponent, colour) == 0x30 &&
              offsetof(SpritePopupComponent, duration) == 0x3C);

inline constexpr uint32_t kBeamHelixTemplate = 0x2AE6F8;
inline constexpr uint32_t kBeamSparkleTemplate = 0x2AE750;

}  // namespace components
