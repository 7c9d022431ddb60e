#pragma once
// Components that act on their owner for a while: a push that moves it by a (decaying)
// velocity, a flash that tints it with a colour of one of three kinds growing with time, a
// colour held on it for a few ticks, and (with the parameter component's view) a value added
// to it at a fixed rhythm.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/param_components.h"
#include "title/components/registered_object.h"
#include "title/math/vector.h"

namespace components {

struct PushComponent {
  RegisteredObject base;
  int32_t duration;           // +0x0C updates
  int32_t elapsed;            // +0x10
  math::Vec3f startVelocity;  // +0x14
  math::Vec3f velocity;       // +0x20
  float moveFloat;            // +0x2C third argument of the move
  uint8_t moveFlag;           // +0x30 fourth argument of the move
  uint8_t decay;              // +0x31 the velocity runs down over the duration
  uint8_t pad32[2];

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(PushComponent) == 52 && offsetof(PushComponent, velocity) == 0x20 &&
              offsetof(PushComponent, decay) == 0x31);

struct TintFlashComponent {
  RegisteredObject base;
  int32_t startTick;  // +0x0C
  int32_t kind;       // +0x10 0, 1 or 2

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(TintFlashComponent) == 20);

struct ColourHoldComponent {
  RegisteredObject base;
  int32_t startTick;   // +0x0C
  int32_t channel[4];  // +0x10 the packed colour's bytes, lowest first (0..255)
  uint32_t source;     // +0x20

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(ColourHoldComponent) == 36 && offsetof(ColourHoldComponent, channel) == 0x10);

inline constexpr uint32_t kPushComponentVtable = 0x1B61CC;
inline constexpr uint32_t kTintFlashComponentVtable = 0x1B67D4;
inline constexpr uint32_t kColourHoldComponentVtable = 0x1B682C;

}  // namespace components
