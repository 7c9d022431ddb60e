#pragma once
// FlashingOverlayObject: a world object with a second, scaled overlay model that flashes
// white on a 120-update cycle while the object is shown, spawning an effect above itself.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/world/world_object.h"

namespace world {

inline constexpr uint32_t kFlashingOverlayVtable = 0x1C6324;
inline constexpr uint32_t kFlashingOverlaySize = 304;

struct FlashingOverlayObject {
  WorldObject base;     // +0
  int32_t counter;      // +248
  uint32_t pad252;
  uint8_t overlay[48];  // +256 MemberA: the overlay model and its colour

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // FlashingOverlayObject::FlashingOverlayObject
  static void Destroy(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(FlashingOverlayObject) == kFlashingOverlaySize &&
              offsetof(FlashingOverlayObject, counter) == 248 && offsetof(FlashingOverlayObject, overlay) == 256);

}  // namespace world
