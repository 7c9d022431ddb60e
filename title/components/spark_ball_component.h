#pragma once
// The spark ball component: a pulsing sphere of sparks at a point fixed ahead of, beside and
// above its owner, with an occasional coloured band across it; it leaves a puff and ends when
// the owner dies.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/component_types.h"
#include "title/components/registered_object.h"

namespace components {

struct SparkBallComponent {
  RegisteredObject base;
  float radius;         // +12
  float forwardOffset;  // +16
  float sideOffset;     // +20
  float heightOffset;   // +24

  // SparkBallComponent::SparkBallComponent
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, float radius, float forwardOffset,
                            float sideOffset, float heightOffset);
  static bool Update(X86Context& c, uint32_t self);  // the per-frame operation
};
static_assert(sizeof(SparkBallComponent) == 28 && offsetof(SparkBallComponent, heightOffset) == 24);

COMPONENT_TYPE_RECORD(kSparkBallComponentType, 0xB8180, ".?AVSparkBallComponent@@");
uint32_t SparkBallComponentVtable();

// Values and globals of the title's data no description locates; they stand in for the
// image's own.
GUEST_UNLOCATED_VALUE(float, kSparkPulse, 14, 0xB8240, 0.2f);
GUEST_UNLOCATED_VALUE(float, kSparkViewMargin, 14, 0xB8244, 1.0f);
GUEST_UNLOCATED_VALUE(float, kSparkDensity, 14, 0xB8248, 4.0f);
GUEST_UNLOCATED_VALUE(float, kSparkBandA, 14, 0xB824C, 0.5f);
GUEST_UNLOCATED_VALUE(float, kSparkBandB, 14, 0xB8250, 0.5f);
// The spark particle template (a particle definition the effects code fills) and the
// velocity every spark gets.
GUEST_UNLOCATED_DATA(kSparkTemplate, 14, 0xB8400, 0x100);
GUEST_UNLOCATED_DATA(kSparkEmitVector, 14, 0xB8500, 12);

bool AttachSparkBallComponent(X86Context& c, uint32_t owner, float radius, float forwardOffset, float sideOffset,
                              float heightOffset);

}  // namespace components
