#pragma once
// The falling model: a model of the component's own at its own world position, drawn spinning
// about three axes by the game clock while it falls (with a lit second pass) or turned by a
// fixed angle once it rests; and the hit of the area around it, which damages everything
// found there or, with the flags -1, pushes it out of a circle.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"
#include "title/math/vector.h"

namespace components {

struct FallingModelComponent {
  RegisteredObject base;
  uint32_t other0C;
  uint8_t model[0x30];   // +0x10 the render member holding the model
  math::Vec3f position;  // +0x40
  float fallOrAngle;     // +0x4C the fall per update; resting, the angle the model is turned by
  float scale;           // +0x50
  int32_t strength;      // +0x54 of the lit second pass
  int32_t delay;         // +0x58 nothing is drawn while above 0
  uint8_t resting;       // +0x5C
  uint8_t pad5D[3];

  static void Draw(X86Context& c, uint32_t self);
  static void HitArea(X86Context& c, uint32_t self, float radius, float minimum, float maximum, int32_t flags);
};
static_assert(sizeof(FallingModelComponent) == 96 && offsetof(FallingModelComponent, model) == 0x10 &&
              offsetof(FallingModelComponent, position) == 0x40 && offsetof(FallingModelComponent, resting) == 0x5C);

inline constexpr uint32_t kFallingModelComponentVtable = 0x1B6114;
inline constexpr int32_t kFallingModelPushOnly = -1;

}  // namespace components
