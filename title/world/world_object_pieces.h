#pragma once
// The pieces and particles of a breaking WorldObject (its routines are declared with the
// class): the one construction of a piece that every spawner shares.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/world/world_object.h"

namespace world {

// One piece of a breaking object: a rigid body showing part `bit` alone, at `x, y, z`.
struct PieceOptions {
  enum class Velocity { kRandom, kOutward, kAwayFromHit };
  Velocity velocity = Velocity::kRandom;
  float randomScale = 0;        // the random term's scale (random and away-from-hit pieces)
  uint32_t transformWord = 577;  // passed to the piece's transform update
  bool preset = false;          // built from the preset, with the object's heading
  bool lastStage = false;       // the last stage's own rules for +388, the flag and activation
  math::Vec3f hitPoint{};       // away-from-hit: where the push comes from
  float push = 0;               // away-from-hit: the push strength
  bool pushed = false;          // away-from-hit: a hitter pushed (else the object's centre)
};
uint32_t MakePiece(X86Context& c, uint32_t self, int32_t bit, float x, float y, float z, const PieceOptions& options);

}  // namespace world
