#pragma once
// The spark ball component: a pulsing sphere of sparks held beside its owner.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/registered_object.h"
#include "title/components/stand_in_templates.h"

namespace components {

struct SparkBallComponent {
  RegisteredObject base;
  float radius;         // +12
  float forwardOffset;  // +16
  float sideOffset;     // +20
  float heightOffset;   // +24

  static bool Update(X86Context& c, uint32_t self);
};
static_assert(sizeof(SparkBallComponent) == 28);

// The class's table and type record in the image.
inline constexpr uint32_t kSparkBallComponentVtable = 0x1B65AC;
inline constexpr uint32_t kSparkBallComponentType = 0x1DDB14;

bool AttachSparkBallComponent(X86Context& c, uint32_t owner, float radius, float forwardOffset, float sideOffset,
                              float heightOffset);

// Values and objects of the title's data (stand-ins).
GUEST_STAND_IN_VALUE(float, kSparkPulse, 14, 0xB0A00, 0.25f);
GUEST_STAND_IN_VALUE(float, kSparkViewMargin, 14, 0xB0A04, 2.0f);
GUEST_STAND_IN_VALUE(float, kSparkDensity, 14, 0xB0A08, 4.0f);
GUEST_STAND_IN_VALUE(float, kSparkBandA, 14, 0xB0A0C, 1.0f);
GUEST_STAND_IN_VALUE(float, kSparkBandB, 14, 0xB0A10, 0.5f);
GUEST_STAND_IN_TEMPLATES(kSparkTemplate, 17, 0xB0A00, 1);
GUEST_UNLOCATED_DATA(kSparkEmitVector, 17, 0xB0B00, 12);

}  // namespace components
