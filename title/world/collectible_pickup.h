#pragma once
// CollectiblePickup: the collectable item of six colour kinds. A pickup that spins, carries a
// coloured light in the level's light grid, sparkles with orbiting particles of its kind and,
// when a hero takes it, adds an entry to the collection list and shows a HUD message.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/main/game_state.h"
#include "title/world/pickup_object.h"

namespace world {

inline constexpr uint32_t kCollectiblePickupVtable = 0x1C2FDC;
inline constexpr uint32_t kCollectiblePickupSize = 248;
inline constexpr uint32_t kCollectiblePickupTypeRecord = 0x1E5448;
// A kind outside 0..5: a name with none of the kind keys draws and sparkles nothing.
inline constexpr int32_t kCollectibleNoKind = 0xFF;

struct CollectiblePickup {
  PickupObject pickup;         // +0
  int32_t valueLess1;          // +168 value - 1; sparkles = +168 + 2
  int32_t kind;                // +172 colour kind 0..5
  uint8_t collectedByte;       // +176 cleared when collected
  uint8_t pad177[3];           // +177
  mainloop::GridNode light;    // +180 coloured light of the level's grid
  uint16_t spin;               // +240 Angle16
  uint16_t pad242[3];          // +242

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static uint8_t Collect(X86Context& c, uint32_t self, uint32_t hero);
  static void Colour(uint32_t self, uint32_t r, uint32_t g, uint32_t b, uint32_t a);  // CollectibleColor
};
static_assert(sizeof(CollectiblePickup) == kCollectiblePickupSize);
static_assert(offsetof(CollectiblePickup, valueLess1) == 168 && offsetof(CollectiblePickup, kind) == 172 &&
              offsetof(CollectiblePickup, collectedByte) == 176 && offsetof(CollectiblePickup, light) == 180 &&
              offsetof(CollectiblePickup, spin) == 240);

uint32_t SpawnCollectibleDrop(X86Context& c, int32_t kind, uint32_t source);

// The run-time type record of the player's hero.
inline constexpr uint32_t kHeroTypeRecord = 0x1DD738;
// The hero's player-slot index.
inline constexpr uint32_t kHeroPlayerSlot = 872;

}  // namespace world
