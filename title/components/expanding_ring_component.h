#pragma once
// The expanding ring: every period updates a full ring of particles around a fixed centre,
// each moving outward; between rings the radius grows by a step until it passes a maximum (a
// last, faster ring, then the component ends) or, shrinking, falls to zero.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"
#include "title/math/vector.h"

namespace components {

struct ExpandingRingComponent {
  RegisteredObject base;
  math::Vec3f centre;  // +0x0C
  float maximum;       // +0x18
  float radius;        // +0x1C
  float step;          // +0x20 radius change per ring
  int32_t angleStep;   // +0x24 between neighbouring particles (Angle16 units); positive
  int32_t period;      // +0x28 updates between rings
  uint32_t particle;   // +0x2C DrawableDef
  int32_t counter;     // +0x30
  uint8_t shrinking;   // +0x34
  uint8_t pad35[3];

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(ExpandingRingComponent) == 56 && offsetof(ExpandingRingComponent, particle) == 0x2C &&
              offsetof(ExpandingRingComponent, shrinking) == 0x34);

inline constexpr uint32_t kExpandingRingComponentVtable = 0x1B62E4;

}  // namespace components
