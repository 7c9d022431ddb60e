#include "title/scene/nav_path_search.h"

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"

namespace scene {
namespace {

using guest::Cdecl;

constexpr guest::ImageConstant<float, 0x1B3E48> kNavCellSize;

uint32_t NavCellAt(const NavGrid& g, int32_t cell) { return g.cells + 4 * uint32_t(cell); }
uint32_t NavWord(const NavGrid& g, int32_t cell) { return memory::Load32(NavCellAt(g, cell)); }

struct NavSearch {
  X86Context& c;
  const NavGrid& grid;
  uint32_t goalTest;

  // A newly reached cell: queued behind the others of its bucket while there is room (it is
  // marked either way), then offered to the goal test at its world position.
  bool Reach(int32_t cell, uint32_t marks, int32_t bucket) {
    memory::Store32(NavCellAt(grid, cell), NavWord(grid, cell) | marks);
    const int32_t n = int32_t(memory::Load32(NavCountAt(bucket)));
    if (n < kNavBucketCells) {
      memory::Store32(NavQueueAt(bucket, n), uint32_t(cell));
      memory::Store32(NavCountAt(bucket), uint32_t(n + 1));
    }
    const int32_t row = runtime::DivideSigned(c, cell, grid.columns);
    const int32_t column = runtime::RemainderSigned(c, cell, grid.columns);
    const double k = kNavCellSize();
    const float x = float(fpu::Round(c, double(column + grid.firstColumn) * k));
    const float y = float(fpu::Round(c, double(row + grid.firstRow) * k));
    return guest::CallAt<Cdecl, uint32_t(float, float)>(c, goalTest, x, y) != 0;
  }
};

struct NavWaypoint {
  int16_t x, y;
};

}  // namespace

uint32_t FindNavPath(X86Context& c, uint32_t level, uint32_t goalTest, uint32_t out, int32_t capacity) {
  if (NavSearchEnabled == 0) return 0;
  const NavGrid& grid = LevelNavGrid(level);
  NavSearch search{c, grid, goalTest};
  const int32_t W = grid.columns;
  int32_t goal = -1;
  int32_t emptyRun = 0;
  for (;;) {
    const int32_t b = NavSearchBucket & (kNavBuckets - 1);
    int32_t n = int32_t(memory::Load32(NavCountAt(b)));
    memory::Store32(NavCountAt(b), 0);
    NavSearchSteps = NavSearchSteps + 1;
    if (NavSearchSteps >= kNavStepBudget) n = 0;
    if (n == 0) {
      if (++emptyRun == kNavEmptyRunEnd) break;
      NavSearchBucket = NavSearchBucket + 1;
      continue;
    }
    emptyRun = 0;
    // Straight on, cost 2: a cell reached by a straight step goes on the same way.
    const int32_t straight = (b + 2) & (kNavBuckets - 1);
    for (int32_t i = 0; i < n; ++i) {
      const int32_t cell = int32_t(memory::Load32(NavQueueAt(b, i)));
      const uint32_t word = NavWord(grid, cell);
      const int32_t d = int32_t((word >> kNavArrivalShift) & 0xF) - 1;
      if (d < 0 || (d & 1) == 0 || d > 7 || !(word & (1u << d))) continue;
      const int32_t next = cell + NavOffset(d, W);
      if (NavWord(grid, next) > kNavDirectionBits) continue;
      if (search.Reach(next, word & ~kNavDirectionBits, straight)) {
        goal = next;
        break;
      }
    }
    // Every direction, cost 3.
    const int32_t turn = (b + 3) & (kNavBuckets - 1);
    for (int32_t i = 0; i < n; ++i) {
      const int32_t cell = int32_t(memory::Load32(NavQueueAt(b, i)));
      const uint32_t word = NavWord(grid, cell);
      for (int32_t d = 0; d < 8; ++d) {
        if (!(word & (1u << d))) continue;
        const int32_t next = cell + NavOffset(d, W);
        if (NavWord(grid, next) > kNavDirectionBits) continue;
        if (search.Reach(next, uint32_t(d + 1) << kNavArrivalShift, turn)) {
          goal = next;
          break;
        }
      }
    }
    NavSearchBucket = NavSearchBucket + 1;
    if (goal >= 0) break;
  }

  if (goal < 0) {
    if (capacity > 0) {
      memory::Store32(out, 0xFFFFFFFFu);
      memory::Store32(out + 4, 0xFFFFFFFFu);
    }
    return 0;
  }

  // Back from the goal against each arrival direction to the start. The walk is bounded by
  // the grid's cell count, so a broken chain of marks cannot hold it for ever.
  NavWaypoint ring[kNavRingPairs];
  int32_t collected = 0;
  const int64_t limit = int64_t(grid.columns) * int64_t(grid.rows) + 1;
  for (int32_t cell = goal;;) {
    const int32_t row = runtime::DivideSigned(c, cell, W);
    const int32_t column = runtime::RemainderSigned(c, cell, W);
    ring[collected & (kNavRingPairs - 1)] = {int16_t((column + grid.firstColumn) * kNavWaypointScale),
                                             int16_t((row + grid.firstRow) * kNavWaypointScale)};
    ++collected;
    const uint32_t code = (NavWord(grid, cell) >> kNavArrivalShift) & 0xF;
    if (code > kNavLastArrival || code == 0 || collected >= limit) break;
    cell -= NavOffset(int32_t(code) - 1, W);
  }

  // Start to goal; a path longer than the buffer keeps the pairs nearest the start. A buffer
  // of no pairs is left alone.
  if (capacity <= 0) return 1;
  const int32_t kept = collected < kNavRingPairs ? collected : kNavRingPairs;
  int32_t written = 0;
  for (int32_t i = collected - 1; i >= collected - kept && written < capacity - 1; --i, ++written) {
    const NavWaypoint& p = ring[i & (kNavRingPairs - 1)];
    memory::Store32(out + 8 * uint32_t(written), uint32_t(int32_t(p.x)));
    memory::Store32(out + 8 * uint32_t(written) + 4, uint32_t(int32_t(p.y)));
  }
  memory::Store32(out + 8 * uint32_t(written), 0xFFFFFFFFu);
  memory::Store32(out + 8 * uint32_t(written) + 4, 0xFFFFFFFFu);
  return 1;
}
GUEST_ROUTINE(kFindNavPathAt, FindNavPath, guest::Regs<guest::Reg::Eax>);

}  // namespace scene
