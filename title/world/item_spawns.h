#pragma once
// The marker object (a disabled GameObject that only marks a place) and the three ways items
// come into the level at a source object: placed by the factory, the family-B drop item, and
// the random drop of a destroyed object.

#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

inline constexpr uint32_t kMarkerObjectVtable = 0x1C18C4;
inline constexpr uint32_t kMarkerObjectSize = 88;

struct MarkerObject {
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // MarkerObject::MarkerObject
};

void SpawnPlacedItem(X86Context& c, uint32_t properties, uint32_t position);
uint32_t SpawnDropItem(X86Context& c, int32_t kind, uint32_t source);
void SpawnDestructionDrop(X86Context& c, uint32_t source);

// The run-time type record of the pickups the drop item is cast to.
inline constexpr uint32_t kDropPickupTypeRecord = 0x1E5244;
// The item spawn routines of the other families.
inline constexpr uint32_t kSpawnItemFamilyAAt = 0xF85A5;
inline constexpr uint32_t kSpawnCollectibleDropAt = 0xD9CD0;

}  // namespace world
