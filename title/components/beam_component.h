#pragma once
// The beam between two arms and a target: each arm has a ring centre and a start point; the
// draw joins both start points to the target with lines of sprites, the update rings each
// centre with particles, puts a small cloud at each start point, draws particle lines to the
// target and throws a burst out of it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"
#include "title/math/vector.h"

namespace components {

struct BeamComponent {
  RegisteredObject base;
  math::Vec3f ringCentre[2];  // +0x0C, +0x18
  math::Vec3f start[2];       // +0x24, +0x30
  math::Vec3f target;         // +0x3C

  static void Draw(X86Context& c, uint32_t self);
  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(BeamComponent) == 72 && offsetof(BeamComponent, start) == 0x24 &&
              offsetof(BeamComponent, target) == 0x3C);

inline constexpr uint32_t kBeamComponentVtable = 0x1B628C;
inline constexpr uint32_t kBeamComponentTemplate = 0x2AED80;
inline constexpr uint32_t kBeamComponentLineTemplate = 0x2AEDD8;

}  // namespace components
