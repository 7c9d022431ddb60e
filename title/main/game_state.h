#pragma once
// Shared game-state routines: the text-database singleton and its three-key lookup, the
// filler of a grid node, and three Vec2f routines (declared with the record in
// title/math/vector.h).

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/state/game_state.h"

namespace mainloop {

using state::TextDatabasePointer;  // declared with the title's shared state

// What the keyed lookup writes for one key: the entry word and byte, or {key, 0}.
struct TextLookupRecord {
  uint32_t entry;
  uint8_t entryByte;
  uint8_t pad[3];
};
static_assert(sizeof(TextLookupRecord) == 8);

struct TextDatabase {
  static constexpr uint32_t kFindSlot = 11;
  static constexpr uint32_t kHasEntrySlot = 14;

  static uint32_t Instance(X86Context& c);
  static uint32_t FindByKeys(X86Context& c, uint32_t key1, uint32_t key2, uint32_t key3);
  static uint32_t HasEntryByKeys(X86Context& c, uint32_t key1, uint32_t key2, uint32_t key3);  // shared_routines.cpp
};

// A coloured, sized point filed in the cell grid by its centre's x and y.
struct GridNode {
  uint32_t next, prev;
  uint8_t kind;
  uint8_t zero;
  int16_t first[3];
  int16_t firstTail;  // 128
  int16_t second[3];
  int16_t secondTail;  // 128
  uint8_t pad[2];
  float radius;
  float inverseRadiusSquared;
  float radiusAgain;
  float inverseRadiusSquaredAgain;
  float value;
  float x, y, z;

  static uint32_t Set(X86Context& c, uint32_t self, float x, float y, float z, float radius, float value, int16_t a,
                      int16_t b, int16_t cc, uint32_t unused, uint8_t kind);
};
static_assert(offsetof(GridNode, kind) == 8 && offsetof(GridNode, first) == 10 && offsetof(GridNode, firstTail) == 16 &&
              offsetof(GridNode, second) == 18 && offsetof(GridNode, secondTail) == 24 &&
              offsetof(GridNode, radius) == 28 && offsetof(GridNode, value) == 44 && offsetof(GridNode, x) == 48 &&
              sizeof(GridNode) == 60);

}  // namespace mainloop
