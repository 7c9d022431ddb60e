#pragma once
// The vanish a power puts on a target: the target darkens, a value on it grows towards a
// strength from the power's stat table and dies away over the last 60 updates, and when the
// time is up the target leaves the world. A target carries one at most.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace powers {

struct VanishComponent {
  uint32_t vtable;
  uint32_t registryLinks;
  uint32_t owner;         // +8 ObjectHandle, the target
  int32_t level;          // +12
  uint32_t lastTick;      // +16 of the last growth step
  float elapsed;          // +20 seconds
  int32_t remaining;      // +24 updates
  int32_t sound;          // +28 SoundHandle, -1 none
  float strength;         // +32
  uint8_t still;          // +36
  uint8_t pad37[3];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t target, int32_t level, uint32_t table);
  static uint8_t Update(X86Context& c, uint32_t self);
  // The update past its check for a gone target.
  static uint8_t UpdateLiving(X86Context& c, uint32_t self);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(VanishComponent) == 40 && offsetof(VanishComponent, remaining) == 24 &&
              offsetof(VanishComponent, strength) == 32 && offsetof(VanishComponent, still) == 36);

inline constexpr uint32_t kVanishVtable = 0x1BD984;
inline constexpr uint32_t kVanishTypeId = 0x1E3A50;

uint8_t AttachVanish(X86Context& c, uint32_t target, int32_t level, uint32_t table);

}  // namespace powers
