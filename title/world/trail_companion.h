#pragma once
// TrailCompanion, the 208-byte companion of a ListedWorldObject that lays up to 24 rows of trail
// pairs across its owner's face: the rows sink at a steady rate and jump back to the owner's top
// once they have sunk below its base, and particles are scattered over the face.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

inline constexpr uint32_t kTrailCompanionVtable = 0x1C73D0;
inline constexpr uint32_t kTrailCompanionBaseVtable = 0x1C5E10;
inline constexpr int32_t kTrailCompanionRows = 24;

struct TrailCompanion {
  uint32_t vtable;                         // +0
  uint32_t owner;                          // +4   ListedWorldObject
  float heights[kTrailCompanionRows];      // +8   world height of each row
  uint32_t handles[kTrailCompanionRows];   // +104 trail-pair handles, 0 = none yet
  int32_t count;                           // +200 rows, at most 24
  uint32_t extent;                         // +204 copy of the owner's +24

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);  // TrailCompanion::TrailCompanion
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Update(X86Context& c, uint32_t self);
};
static_assert(sizeof(TrailCompanion) == 208 && offsetof(TrailCompanion, heights) == 8 &&
              offsetof(TrailCompanion, handles) == 104 && offsetof(TrailCompanion, count) == 200 &&
              offsetof(TrailCompanion, extent) == 204);

}  // namespace world
