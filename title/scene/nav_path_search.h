#pragma once
// The navigation-grid path search: a bucket queue over the level's grid of cell words, in
// which going straight on costs 2 and a turn or a diagonal step 3; a caller's goal test
// judges every newly reached cell, and the route back from the accepted one is written as
// world positions.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace scene {

// The navigation grid's fields of the level geometry block.
struct NavGrid {
  int32_t firstColumn;  // +40: cell x of the grid's corner
  int32_t firstRow;     // +44
  int32_t columns;      // +48: the row stride
  int32_t rows;         // +52
  uint32_t cells;       // +56: the cell words, row-major
};
static_assert(sizeof(NavGrid) == 20);
inline constexpr uint32_t kLevelNavGrid = 40;
inline NavGrid& LevelNavGrid(uint32_t level) { return memory::Ref<NavGrid>(level + kLevelNavGrid); }

// Cell word: bits 0..7 the directions a walker may leave by; bits 8..11 the arrival code
// (direction + 1, above 8 for the start cell). A word above 0xFF is visited.
inline constexpr uint32_t kNavDirectionBits = 0xFF;
inline constexpr uint32_t kNavArrivalShift = 8;
inline constexpr uint32_t kNavStartMark = 0x0F;
inline constexpr uint32_t kNavLastArrival = 8;

inline constexpr int32_t kNavBuckets = 4;
inline constexpr int32_t kNavBucketCells = 512;
inline constexpr int32_t kNavStepBudget = 81;   // the bucket at which the search stops taking cells
inline constexpr int32_t kNavEmptyRunEnd = 5;
inline constexpr int32_t kNavRingPairs = 256;
inline constexpr int32_t kNavWaypointScale = 24;

GUEST_GLOBAL(uint8_t, NavSearchEnabled, 0x1DFFDC);
GUEST_GLOBAL(int32_t, NavSearchBucket, 0x444628);
GUEST_DATA(NavSearchCounts, 0x44462C, kNavBuckets * 4);
GUEST_DATA(NavSearchQueues, 0x444640, kNavBuckets * kNavBucketCells * 4);
GUEST_GLOBAL(int32_t, NavSearchSteps, 0x44666C);

inline uint32_t NavCountAt(int32_t bucket) { return NavSearchCounts + 4 * uint32_t(bucket); }
inline uint32_t NavQueueAt(int32_t bucket, int32_t i) {
  return NavSearchQueues + 4 * uint32_t(bucket * kNavBucketCells + i);
}
// The cell-index step of each direction d for a grid of `columns`.
inline int32_t NavOffset(int32_t d, int32_t columns) {
  static constexpr int32_t kAcross[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
  static constexpr int32_t kDown[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
  return kDown[d & 7] * columns + kAcross[d & 7];
}

inline constexpr uint32_t kFindNavPathAt = 0x75EB1;

uint32_t FindNavPath(X86Context& c, uint32_t level, uint32_t goalTest, uint32_t out, int32_t capacity);

}  // namespace scene
