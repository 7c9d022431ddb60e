#pragma once
// The model scatter component: 25 random samples over its owner's model (an index into the
// current section, an offset and three yes/no choices) that its per-frame code reads, and the
// owner's component-list rate held while it lives.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/entries.h"
#include "title/components/registered_object.h"
#include "title/math/vector.h"

namespace components {

inline constexpr uint32_t kScatterSamples = 25;

struct ModelScatterComponent {
  RegisteredObject base;
  float param1;                                // +12
  float param2;                                // +16
  int32_t sampleIndex[kScatterSamples];        // +20
  math::Vec3f sampleOffset[kScatterSamples];   // +120
  uint8_t choiceA[kScatterSamples];            // +420
  uint8_t choiceB[kScatterSamples];            // +445
  uint8_t choiceC[kScatterSamples];            // +470
  uint8_t pad[1];
  float param3;                                // +496

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, float param1, float param2, float param3);
  static void Destroy(X86Context& c, uint32_t self);
};
static_assert(offsetof(ModelScatterComponent, sampleOffset) == 120 && offsetof(ModelScatterComponent, choiceA) == 420 &&
              offsetof(ModelScatterComponent, choiceC) == 470 && offsetof(ModelScatterComponent, param3) == 496 &&
              sizeof(ModelScatterComponent) == 500);

// The class's table and type record in the image.
inline constexpr uint32_t kModelScatterVtable = 0x1B732C;
inline constexpr uint32_t kModelScatterType = 0x1DDFAC;

// The title's data: the offset bounds per axis, and the list rate held while the component
// lives (LF, an image word the math constants declare).
GUEST_IMAGE_VALUE(float, kScatterOffsetMinX, 0x1B59C4);
GUEST_IMAGE_VALUE(float, kScatterOffsetMaxX, 0x1B5750);
GUEST_IMAGE_VALUE(float, kScatterOffsetMinY, 0x1B49DC);
GUEST_IMAGE_VALUE(float, kScatterOffsetMaxY, 0x1B59A8);
GUEST_IMAGE_VALUE(float, kScatterOffsetMinZ, 0x1B4F08);
GUEST_IMAGE_VALUE(float, kScatterOffsetMaxZ, 0x1B47B0);
inline constexpr guest::ImageConstant<float, 0x1B4990> kScatterListRate;
// The class whose holding keeps hero 4 from getting the component (its type record; a
// stand-in record of this block until located).
GUEST_UNLOCATED_DATA(kScatterHeldClassType, 14, 0xCD200, 0x40);

bool AttachModelScatterComponent(X86Context& c, uint32_t owner, float param1, float param2, float param3);

}  // namespace components
