#pragma once
// The ball of NpcType07's fight in its two forms: NpcType07Ball moving, NpcType07BallField at
// rest, and NpcType07BallProp, the display copy before the ball comes into play. A form changes
// by retiring the object and building one of the other class; each registers itself with
// CurrentNpcType07.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "title/characters/npc_type07.h"
#include "title/world/animated_object.h"

namespace characters {

struct NpcType07Ball {
  world::AnimatedObject base;  // +0
  uint8_t pickedUp;            // +336
  uint8_t pad337[3];
  int32_t floorBounces;        // +340
  uint8_t thrownByBoss;        // +344
  uint8_t replaced;            // +345
  uint8_t pad346[2];
  int32_t wallBounces;         // +348
  int32_t loopSound;           // +352 SoundHandle, -1 none
};
static_assert(sizeof(NpcType07Ball) == 356 && offsetof(NpcType07Ball, pickedUp) == kNpcType07BallPickedUpOffset &&
              offsetof(NpcType07Ball, loopSound) == 352);

struct NpcType07BallField {
  world::AnimatedObject base;  // +0
  int32_t age;                 // +336
  uint8_t nearBoss;            // +340
  uint8_t releaseRequest;      // +341
  uint8_t released;            // +342
  uint8_t weak;                // +343
  uint8_t replaced;            // +344
  uint8_t pad345[3];
  int32_t humSound;            // +348 SoundHandle, -1 none
};
static_assert(sizeof(NpcType07BallField) == 352 && offsetof(NpcType07BallField, releaseRequest) == 341 &&
              offsetof(NpcType07BallField, weak) == 343 && offsetof(NpcType07BallField, humSound) == 348);

inline constexpr uint32_t kNpcType07BallSize = sizeof(NpcType07Ball);
inline constexpr uint32_t kNpcType07BallFieldSize = sizeof(NpcType07BallField);

}  // namespace characters
