#pragma once
// Burst spawners: rings and spheres of particles thrown at a point.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/components/effect_routines.h"
#include "title/core/game_object.h"

namespace components {

void SpawnRingBurst(X86Context& c, uint32_t point, int32_t style);
void SpawnSphereBurst(X86Context& c, uint32_t point, float scale);
void SpawnBurstAtObject(X86Context& c, uint32_t object, int32_t node, int32_t mode, uint32_t other);
void SpawnBurstByMode(X86Context& c, uint32_t object, uint32_t a, uint32_t b, int32_t mode);

// The ring burst's four templates (start-up builds them), a pair for each style: two alike
// pairs in address order, the first taken for style 1.
GUEST_DATA(kRingStyle1TemplateA, 0x2AE7A8, kDrawableDefBytes);
GUEST_DATA(kRingStyle1TemplateB, 0x2AE800, kDrawableDefBytes);
GUEST_DATA(kRingStyle3TemplateA, 0x2AE858, kDrawableDefBytes);
GUEST_DATA(kRingStyle3TemplateB, 0x2AE8B0, kDrawableDefBytes);
// The sphere burst's three templates, in the order its code emits them (start-up builds them).
GUEST_DATA(kSphereRingTemplate, 0x2AE908, kDrawableDefBytes);
GUEST_DATA(kSphereTemplateA, 0x2AE960, kDrawableDefBytes);
GUEST_DATA(kSphereTemplateB, 0x2AE9B8, kDrawableDefBytes);

// Scales of the title's data (stand-ins).
GUEST_STAND_IN_VALUE(float, kRingBurstSpeed, 14, 0xB0200, 4.0f);
GUEST_STAND_IN_VALUE(float, kRingBurstRise, 14, 0xB0204, 0.5f);
GUEST_STAND_IN_VALUE(float, kSphereBurstRadius, 14, 0xB0208, 3.0f);
GUEST_STAND_IN_VALUE(float, kSphereBurstModeScale, 14, 0xB020C, 0.5f);
GUEST_STAND_IN_VALUE(float, kBurstPullToOther, 14, 0xB0210, 0.5f);
// Found in the image: the share of the way to the other object SpawnBurstAtObject moves the point, the
// float it multiplies by (the scale it hands a sphere burst, in code a compiler may lay out first,
// is a call's argument).
GUEST_LOCATE(kBurstPullToOther, 0, guest::FloatRead(0x2E1A2, 1).For(guest::kMultiplied).OfDistinct(1).Within(-10.0, 10.0));

}  // namespace components
