#pragma once
// The per-frame step of the slot spawners, the secondary base through which a world object
// receives what a spawner creates for it, the second random generator and two one-line
// accessors shared by world-object classes.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/core/object_queries.h"

namespace world {

inline constexpr uint32_t kSlotSpawnTargetVtable = 0x1C5E00;

// The second linear congruential generator, apart from the one effects draw from, is the
// state word the object queries' float draw also steps.
using core::AuxRandomState;

// The words of a spawner that its step reads and writes; the rest of the object belongs to
// the spawner's own class.
struct SlotSpawnerFields {
  uint32_t flags;     // +88: bit 0 active, 1 wave mode, 2 spawning, 3..5 maximum alive, 6..17 interval
  uint16_t spawned;   // +92
  uint16_t limit;     // +94: 0 = no limit
  uint32_t counters;  // +96: bits 0..2 alive (modulo 8), 3..14 frames to the next spawn
  uint32_t word100;   // +100
  uint32_t spawns;    // +104 LinkList
  uint32_t targets;   // +108 LinkList
};
static_assert(sizeof(SlotSpawnerFields) == 24 && offsetof(SlotSpawnerFields, counters) == 8);
inline constexpr uint32_t kSlotSpawnerFieldsOffset = 88;

struct SlotSpawner {
  static void Step(X86Context& c, uint32_t self);
};

struct SlotSpawnTarget {
  uint32_t vtable;   // +0
  uint32_t spawned;  // +4 LinkList of the objects spawned for it
  uint32_t second;   // +8 LinkList
  uint8_t byte12;    // +12
  uint8_t pad13[3];
  int32_t slot;      // +16 ObjectSlotTable index, -1 = none

  static void Destroy(X86Context& c, uint32_t self);  // ~SlotSpawnTarget
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(SlotSpawnTarget) == 20 && offsetof(SlotSpawnTarget, slot) == 16);

uint32_t RandomDirection(X86Context& c, uint32_t out);
uint32_t RandomNextB();
uint32_t GetAddressPlus252(uint32_t self);
uint32_t GetAddressPlus152(uint32_t self);

}  // namespace world
