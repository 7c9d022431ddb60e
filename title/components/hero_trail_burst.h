#pragma once
// The hero trail burst: four ribbons between six points of hero 4's model, pushed along its
// facing over a sequence of 15 steps with a line of particles on the first and the last, and
// cancelled as soon as the hero moves, leaves state 0 or the player touches the controller.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/entries.h"
#include "title/components/registered_object.h"
#include "title/math/vector.h"
#include "title/components/stand_in_templates.h"

namespace components {

struct HeroTrailBurstComponent {
  RegisteredObject base;
  uint8_t flags;               // +12: bit 0 active, bits 1-4 steps left, bits 5-7 linger count
  uint8_t finished;            // +13
  uint8_t pad[2];
  uint32_t trails[4];          // +16: A, B, C, D
  math::Vec3f nodePoints[6];   // +32: nodes 4, 6, 5, 7, 2, 3
  math::Vec3f startPosition;   // +104

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);
  static void Destroy(X86Context& c, uint32_t self);
  static bool Update(X86Context& c, uint32_t self, uint32_t record);
  static void Step(X86Context& c, uint32_t self);
};
static_assert(offsetof(HeroTrailBurstComponent, nodePoints) == 32 && sizeof(HeroTrailBurstComponent) == 116);

// The hero's byte that says a burst runs is kept beside it (HeroSideByteAt).

// The title's data (stand-ins until located): the width at the rebuild, the push distances,
// the push's vertical factor and the particle line's template.
GUEST_STAND_IN_VALUE(float, kBurstTrailWidthRebuilt, 14, 0xCD800, 3.0f);  // W2
GUEST_STAND_IN_VALUE(float, kBurstPushNear, 14, 0xCD804, 1.0f);           // K1
GUEST_STAND_IN_VALUE(float, kBurstPushFar, 14, 0xCD808, 2.0f);            // K2
GUEST_STAND_IN_VALUE(float, kBurstPushVertical, 14, 0xCD80C, 0.5f);       // K3
GUEST_STAND_IN_TEMPLATES(kBurstLineTemplate, 17, 0xCC100, 1);                // E

bool AttachHeroTrailBurstComponent(X86Context& c, uint32_t owner);

}  // namespace components
