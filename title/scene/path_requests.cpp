/*
 * Serves queued requests in two turns of one loop. The first turn checks a request and turns it
 * into shared globals: a seeded bucket queue, a marked start cell, and a goal test with its
 * parameters. The second, told apart by PathSearchActive, runs the search on them and answers the
 * requester. The search calls the installed goal test back by address, and the tests defined here
 * read the target, range and level from those globals, so they hold one prepared request at a
 * time.
 */
#include "title/scene/path_requests.h"

#include "host/runtime/fpu.h"
#include "title/scene/nav_path_search.h"
#include "title/scene/segment_cast.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/scene/entries.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1BBC84> kPathCellsPerUnit;
constexpr guest::ImageConstant<float, 0x1B4990> kPathCellRounding;
constexpr guest::ImageConstant<float, 0x1BBD94> kPathCastFraction;
constexpr guest::ImageConstant<float, 0x1BBD98> kPathNearSq;
// The first threshold serves two tests in opposite senses: the cast within range must exceed it,
// the floor ray must stay below it.
constexpr guest::ImageConstant<float, 0x1BBD90> kPathClearThreshold;
constexpr guest::ImageConstant<float, 0x1B49DC> kPathBlockedThreshold;

constexpr Entry<kFindNavPathAt, guest::Regs<guest::Reg::Eax>,
                uint32_t(uint32_t level, uint32_t goalTest, uint32_t out, int32_t capacity)>
    kPathFindNavPath;

// The C runtime's conversion: truncation, with the integer-indefinite value out of range.
int32_t PathTruncate(double v) {
  // Written as a negated range check so that NaN also takes this branch. The bounds are exclusive
  // because -2147483648.5 still truncates to a valid integer. The substitute value is negative, so
  // the grid check later rejects it.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return int32_t(0x80000000u);
  return int32_t(v);
}

// The mask wraps 127 to 0 and relies on the count being a power of two.
void AdvanceRead() { PathRequestRead = (PathRequestRead + 1) & (kPathRequestCount - 1); }

// The object's first word is its method table, and slot 28 lies 112 bytes into it.
void Answer(X86Context& c, uint32_t requester, uint32_t outcome) {
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, memory::Load32(memory::Load32(requester) + 4 * kPathAnswerSlot),
                                                     requester, outcome);
}

// The marks are bits 8..15 of the little-endian cell word, so storing this byte alone keeps the
// direction bits and the upper half.
uint8_t CellMarks(uint32_t cells, int32_t cell) { return memory::Load8(cells + 4 * uint32_t(cell) + 1); }
void SetCellMarks(uint32_t cells, int32_t cell, uint8_t v) { memory::Store8(cells + 4 * uint32_t(cell) + 1, v); }

// The marks of the previous search, flooded out from its start through the allowed
// directions in generations that alternate between the first two buckets.
void WipePreviousMarks(const NavGrid& g, int32_t start) {
  SetCellMarks(g.cells, start, 0);
  int32_t current = 0;
  memory::Store32(NavCountAt(0), 1);
  memory::Store32(NavQueueAt(0, 0), uint32_t(start));
  for (;;) {
    const int32_t n = int32_t(memory::Load32(NavCountAt(current)));
    if (n == 0) break;
    const int32_t next = current ^ 1;
    memory::Store32(NavCountAt(next), 0);
    for (int32_t i = 0; i < n; ++i) {
      const int32_t cell = int32_t(memory::Load32(NavQueueAt(current, i)));
      const uint32_t word = memory::Load32(g.cells + 4 * uint32_t(cell));
      for (int32_t d = 0; d < 8; ++d) {
        if (!(word & (1u << d))) continue;
        const int32_t neighbour = cell + NavOffset(d, g.columns);
        // A zero here means unreached or already cleared. Clearing a cell as it is queued keeps it
        // from being queued twice and ends the flood.
        if (CellMarks(g.cells, neighbour) == 0) continue;
        const int32_t k = int32_t(memory::Load32(NavCountAt(next)));
        memory::Store32(NavQueueAt(next, k), uint32_t(neighbour));
        memory::Store32(NavCountAt(next), uint32_t(k + 1));
        SetCellMarks(g.cells, neighbour, 0);
      }
      // Checked after a cell's eight directions, so a generation can reach 496 + 8 = 504 entries,
      // still within the 512 of a bucket.
      if (int32_t(memory::Load32(NavCountAt(next))) > kPathWipeGeneration) break;
    }
    memory::Store32(NavCountAt(current), 0);
    current = next;
  }
}

double Squared(X86Context& c, double v) { return fpu::Round(c, v * v); }

struct PathProbe {
  double distanceSq;
  float moveX, moveY;
};
// The distance ignores height. For target (10, 20) and position (13, 24) it gives 9 + 16 = 25 and
// the move (-3, -4), which leads from the position to the target.
PathProbe Probe(X86Context& c, float x, float y) {
  const float tx = memory::LoadF32(PathTarget), ty = memory::LoadF32(PathTarget + 4);
  const double d2 = fpu::Round(c, Squared(c, fpu::Round(c, double(x) - tx)) + Squared(c, fpu::Round(c, double(y) - ty)));
  return {d2, float(fpu::Round(c, double(tx) - x)), float(fpu::Round(c, double(ty) - y))};
}
// The segment runs level at PathTestZ, since its vertical move is 0, and leaves the requester's
// own object out through PathTestIgnore.
double CastTowardsTarget(X86Context& c, float x, float y, const PathProbe& p) {
  return kCastSegmentAgainstWorld(c, PathTestLevel, x, y, PathTestZ, p.moveX, p.moveY, 0.0f, kPathCastFraction(), PathTestIgnore,
                          0, 0, 0, 1, 0, 0);
}
// Inside the range, and not so near the target that the range would be meaningless.
bool NearTheTarget(const PathProbe& p) {
  const double rangeSq = PathRangeSq.Get(), nearSq = kPathNearSq();
  return rangeSq > nearSq && p.distanceSq < nearSq;
}

}  // namespace

void ProcessPathRequests(X86Context& c, int32_t force) {
  // A disabled search still drains the ring: FindNavPath returns 0 at once, so waiting requesters
  // hear a 0 instead of staying queued.
  if (NavSearchEnabled == 0) force = 1;
  if (force == 0) return;
  for (;;) {
    if (PathSearchActive) {
      const PathRequest& e = PathRequestAt(PathRequestRead);
      const uint32_t found = kPathFindNavPath(c, e.level, PathGoalTest, e.route, e.routeCapacity);
      if (const uint32_t node = e.requester) {
        // The object is read from the link node before the node is released, because the answer
        // still needs it.
        const uint32_t requester = memory::Load32(node + kPathRequesterObject);
        core::kReleaseLinkPair(c, node);
        Answer(c, requester, found);
      }
      PathSearchActive = 0;
      AdvanceRead();
      continue;
    }
    if (PathRequestRead == PathRequestWrite) return;
    const PathRequest& e = PathRequestAt(PathRequestRead);
    if (e.requester == 0) {
      AdvanceRead();
      continue;
    }

    const NavGrid& g = LevelNavGrid(e.level);
    const double k = kPathCellsPerUnit(), half = kPathCellRounding();
    // With a scale and rounding of 0.5 and a first column of 10, x = 24 gives 12 - 10 + 0.5 = 2.5,
    // cell 2. Truncation goes towards zero, so -0.5 still lands in cell 0.
    const int32_t cx = PathTruncate(fpu::Round(c, fpu::Round(c, fpu::Round(c, e.startX * k) - double(g.firstColumn)) + half));
    const int32_t cy = PathTruncate(fpu::Round(c, fpu::Round(c, fpu::Round(c, e.startY * k) - double(g.firstRow)) + half));
    // A start off the grid is answered 0 before any search state changes, so the previous marks
    // and their start stay for a later request to wipe.
    if (cx < 0 || cy < 0 || cx >= g.columns || cy >= g.rows) {
      Answer(c, memory::Load32(e.requester + kPathRequesterObject), 0);
      core::kReleaseLinkPair(c, e.requester);
      AdvanceRead();
      continue;
    }

    // Must come before the buckets are seeded, because the flood uses the first two as its work
    // space.
    if (PathPreviousStart != 0) WipePreviousMarks(g, PathPreviousStart);
    const int32_t s = cy * g.columns + cx;
    for (int32_t b = 0; b < kNavBuckets; ++b) memory::Store32(NavCountAt(b), b == 0 ? 1 : 0);
    memory::Store32(NavQueueAt(0, 0), uint32_t(s));
    // The start gets arrival code 15. Being above 8, it ends the walk back from the goal, and it
    // also makes the cell count as visited.
    SetCellMarks(g.cells, s, uint8_t(CellMarks(g.cells, s) | kNavStartMark));
    NavSearchSteps = 0;
    PathPreviousStart = s;
    NavSearchBucket = 0;
    PathSearchActive = 1;

    switch (e.goalType) {
      case 0:
        memory::StoreF32(kQueryCircleCenter, e.targetX);
        memory::StoreF32(kQueryCircleCenter + 4, e.targetY);
        QueryCircleRadiusSq = float(Squared(c, e.range));
        PathGoalTest = kPointInQueryCircleAt;
        break;
      case 1:
      case 2:
      case 3:
        memory::StoreF32(PathTarget, e.targetX);
        memory::StoreF32(PathTarget + 4, e.targetY);
        memory::StoreF32(PathTarget + 8, e.targetZ);
        PathTestZ = e.startZ;
        PathTestIgnore = memory::Load32(e.requester + kPathRequesterObject);
        PathTestLevel = e.level;
        // Squared once here, so the tests compare squared distances without a root.
        PathRangeSq = float(Squared(c, e.range));
        PathGoalTest = e.goalType == 1   ? uint32_t(kCastTestWithinRangeAt)
                       : e.goalType == 2 ? uint32_t(kFloorRayTestOutsideRangeAt)
                                         : uint32_t(kCastTestOutsideRangeAt);
        break;
      default:
        break;  // the previous request's test and parameters stay
    }
  }
}
GUEST_ROUTINE(kProcessPathRequestsAt, ProcessPathRequests, Cdecl);

uint32_t CastTestWithinRange(X86Context& c, float x, float y) {
  const PathProbe p = Probe(c, x, y);
  // The range check comes first and spares far cells the cast. Its negated form also rejects a NaN
  // distance.
  if (!(p.distanceSq <= double(PathRangeSq.Get()))) return 0;
  return CastTowardsTarget(c, x, y, p) > double(kPathClearThreshold()) ? 1 : 0;
}
GUEST_ROUTINE(kCastTestWithinRangeAt, CastTestWithinRange, Cdecl);

uint32_t FloorRayTestOutsideRange(X86Context& c, float x, float y) {
  const PathProbe p = Probe(c, x, y);
  if (p.distanceSq > double(PathRangeSq.Get())) return 1;
  if (NearTheTarget(p)) return 0;
  const double f = kRaycastFloorPatches(c, PathTestLevel, x, y, PathTestZ, p.moveX, p.moveY, 0.0f,
                                            kPathCastFraction(), 0);
  return f < double(kPathClearThreshold()) ? 1 : 0;
}
GUEST_ROUTINE(kFloorRayTestOutsideRangeAt, FloorRayTestOutsideRange, Cdecl);

uint32_t CastTestOutsideRange(X86Context& c, float x, float y) {
  const PathProbe p = Probe(c, x, y);
  // Distance alone settles cells beyond the range. Only those within it, and not too near, cost a
  // cast, which must come back below the blocked threshold.
  if (p.distanceSq > double(PathRangeSq.Get())) return 1;
  if (NearTheTarget(p)) return 0;
  return CastTowardsTarget(c, x, y, p) < double(kPathBlockedThreshold()) ? 1 : 0;
}
GUEST_ROUTINE(kCastTestOutsideRangeAt, CastTestOutsideRange, Cdecl);

// The ring's element destructor, which only its exit thunk runs: the requester's handle lets go.
void DestroyPathRequest(X86Context& c, uint32_t self) {
  // Passes the address of the handle field, not the node stored in it.
  math::kReleaseLinks(c, self + offsetof(PathRequest, requester));
}
GUEST_ROUTINE(0x76264, DestroyPathRequest, Thiscall);

}  // namespace scene
