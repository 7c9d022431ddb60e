/*
 * Simulates waves on level surfaces with a pool of records, each holding a 32 x 32 grid of 16-bit
 * heights and one of velocities. The records form a list from most to least recently used:
 * TouchRipple moves one to the front, AcquireRipple takes the last for a new owner, and
 * InitRippleFromNeighbours then fills its grids. Drops and DisturbRipplesAt change velocities
 * alone, so their effect reaches the heights in the next StepRipple. UpdateRipples releases idle
 * records, steps the owned ones and then exchanges borders between neighbours. A mesh's link and
 * its record's owner must agree, so both are changed when a record is released.
 */
#include "title/scene/ripples.h"

#include <algorithm>
#include <array>

#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/core/automap.h"
#include "title/core/object_system.h"
#include "title/math/random.h"
#include "title/scene/level_geometry.h"
#include "title/state/frame.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr Entry<0x4617F, Cdecl, uint32_t()> kRippleOverlayState;
constexpr Entry<0x77A86, Cdecl,
                void(uint32_t level, float minX, float minY, float minZ, float maxX, float maxY, float maxZ,
                     uint32_t out, int32_t capacity)>
    kRippleWalkLevelTree;

constexpr uint32_t kRipplePoolTag = 0x1BBD64;
constexpr guest::ImageConstant<float, 0x1BBD74> kRippleStartStrength;
constexpr guest::ImageConstant<float, 0x1B49F4> kRippleStartRadius;
constexpr guest::ImageConstant<float, 0x1BBD78> kRippleStartWaveScale;
constexpr guest::ImageConstant<float, 0x1B8C98> kRippleViewDistance;
constexpr guest::ImageConstant<float, 0x1B4A24> kRippleBlendWeight;
constexpr guest::ImageConstant<float, 0x1B4948> kRippleReachAbove;
constexpr guest::ImageConstant<float, 0x1B3D70> kRippleOne;
constexpr guest::ImageConstant<float, 0x1B59B0> kRippleSizeScale;
constexpr guest::ImageConstant<float, 0x1B4990> kRippleHalf;
constexpr guest::ImageConstant<float, 0x1B4994> kRippleCellDivisor;
constexpr guest::ImageConstant<float, 0x1B4B28> kRippleCellFactor;
constexpr guest::ImageConstant<float, 0x1B4A0C> kRippleOriginUnit;
constexpr guest::ImageConstant<float, 0x1B4E0C> kRippleGridOffset;

constexpr int32_t kRippleStartInterval = 4;
constexpr int32_t kRippleStartAlpha = 0x66;
constexpr uint32_t kRippleStartColour = 0x006D6B5F;
constexpr uint32_t kSplashMarkFlag = 0x8;  // level flag: ripple surfaces start with their data marked
constexpr uint32_t kRippleDisturbCapacity = 16;

// The drop's second and third draws, computed from the first as two ordinary steps.
constexpr uint32_t kRandomTwoStepMultiplier = 0x17385CA9;
// Two steps of s -> a x s + c make a x a x s + (a x c + c), modulo 2^32; for a = 1664525 the
// square is 0x17385CA9. Both values must change together with the ordinary multiplier and
// increment, or the drop's draws leave the shared sequence.
constexpr uint32_t kRandomTwoStepIncrement = 0x47502932;

uint32_t RippleAt(int32_t i) { return RipplePool + uint32_t(sizeof(RippleRecord)) * uint32_t(i); }

// Reads with sign. StepRipple copies the same memory as a packed 32 x 32 array of int16_t, so the
// row stride used here has to match that layout.
int32_t Cell(uint32_t grid, int32_t row, int32_t column) {
  return memory::Load<int16_t>(grid + kRippleRowBytes * uint32_t(row) + 2u * uint32_t(column));
}
void SetCell(uint32_t grid, int32_t row, int32_t column, int32_t v) {
  memory::Store<int16_t>(grid + kRippleRowBytes * uint32_t(row) + 2u * uint32_t(column), int16_t(v));
}
// An impulse adds to a velocity, held to at most 0x7FFF (the 16-bit store wraps below).
void Push(uint32_t grid, int32_t row, int32_t column, int32_t delta) {
  // For example 32752 + 700 is held at 32767; without the limit the 16-bit store would turn the
  // strong push up into -32084.
  SetCell(grid, row, column, std::min(Cell(grid, row, column) + delta, kRippleLimit));
}

// The record of the neighbour surface that `index` names, 0 when there is none or it holds
// no record.
uint32_t NeighbourRipple(uint32_t level, int16_t index) {
  if (index == -1) return 0;
  return Links(Mesh(MeshAt(level, index)).content).ripple;
}

// Waits without a time limit, so each caller has to reach UnlockDrawing on the same thread, or
// other users of the mutex stall.
void LockDrawing(X86Context& c) { xapi::kWaitForSingleObject(c, core::DrawMutexHandle, 0xFFFFFFFFu); }
void UnlockDrawing(X86Context& c) { xapi::kReleaseMutex(c, core::DrawMutexHandle); }

int32_t Trunc(float v) { return fpu::Truncate(double(v)); }

// A drop: three draws of the shared sequence (row and column 6..25, the next countdown), then
// an impulse that falls off with the square of the distance.
void Drop(uint32_t record) {
  const uint32_t s1 = math::RandomState * math::kRandomMultiplier + math::kRandomIncrement;
  const uint32_t s2 = math::RandomState * kRandomTwoStepMultiplier + kRandomTwoStepIncrement;
  const uint32_t s3 = s2 * math::kRandomMultiplier + math::kRandomIncrement;
  math::RandomState = s3;
  const int32_t column = int32_t(s1 >> 16) % 20 + 6, row = int32_t(s2 >> 16) % 20 + 6;
  int32_t m = RippleDropInterval;
  // An interval of 0 would divide by zero in the next line. With 1 the remainder is 0, the
  // shortest countdown that can be drawn.
  if (m == 0) m = 1;
  RippleDropCountdown = int32_t(s3 >> 16) % m;
  const float s = RippleDropStrength, r = RippleDropRadius;
  const uint32_t v = record + kRippleVelocities;
  // The window is inclusive and clamped to the grid; the extra 1 makes up for the truncation of
  // the upper edge. Cells it takes in beyond the circle are dropped by the distance test below.
  const int32_t r0 = std::max(Trunc(float(row) - r), 0), r1 = std::min(Trunc(float(row) + r + 1.0f), 31);
  const int32_t c0 = std::max(Trunc(float(column) - r), 0), c1 = std::min(Trunc(float(column) + r + 1.0f), 31);
  for (int32_t i = r0; i <= r1; ++i) {
    for (int32_t j = c0; j <= c1; ++j) {
      const int32_t d2 = (j - column) * (j - column) + (i - row) * (i - row);
      if (!(float(d2) <= r * r)) continue;
      // Full strength at the centre, 0 at the rim. With s = 100 and r = 4, a cell two away has d2
      // = 4 and gets 100 - 4 x 100 / 16 = 75.
      Push(v, i, j, Trunc(s - float(d2) * s / (r * r)));
    }
  }
}

// Waves cross from one surface to the next: both grids of the column-0 and row-0 neighbours
// overlap this record's by two columns or rows.
void HandOver(uint32_t record) {
  const RippleRecord& own = Ripple(record);
  const SurfaceLinks& links = Links(Mesh(own.owner).content);
  // Column 1 here and column 30 there are the outermost cells each side computes itself. Each is
  // copied into the other's border, so the next step sees the two grids as one. The sides at
  // column 31 and row 31 are served when the surface lying there takes its own turn with this one
  // as its column-0 or row-0 neighbour.
  for (uint32_t grid : {kRippleHeights, kRippleVelocities}) {
    if (uint32_t n = NeighbourRipple(own.level, links.column0)) {
      for (int32_t row = 0; row < kRippleGrid; ++row) {
        SetCell(record + grid, row, 0, Cell(n + grid, row, 30));
        SetCell(n + grid, row, 31, Cell(record + grid, row, 1));
      }
    }
    // Runs after the columns, so where both neighbours have records the corner cell (0, 0) keeps
    // the value from the row-0 neighbour.
    if (uint32_t n = NeighbourRipple(own.level, links.row0)) {
      for (int32_t column = 0; column < kRippleGrid; ++column) {
        SetCell(record + grid, 0, column, Cell(n + grid, 30, column));
        SetCell(n + grid, 31, column, Cell(record + grid, 1, column));
      }
    }
  }
}

}  // namespace

// A pool that cannot be allocated stays empty (logged) rather than being written through 0.
void AllocateRipplePool(X86Context& c, int32_t count) {
  if (RipplePool != 0) {
    // The vertex buffers go first, because their addresses are stored in the pool that is freed
    // next.
    for (int32_t i = 0; i < RippleCount; ++i) d3d8::kReleaseResource(c, Ripple(RippleAt(i)).vertexBuffer);
    core::kMemFreeUncounted(c, RipplePool);
    RipplePool = 0;
    RippleCount = 0;
  }
  if (count > 0) {
    // Computed in 64 bits so that a large count cannot wrap to a small allocation; a size beyond
    // 32 bits takes the same path as failed memory.
    const uint64_t bytes = uint64_t(count) * sizeof(RippleRecord);
    const uint32_t pool = bytes <= 0xFFFFFFFFu ? core::kAllocWithTag(c, uint32_t(bytes), kRipplePoolTag) : 0;
    if (pool == 0) {
      log::Print(log::kError, "game: no memory for %d ripple records; the level's surfaces stay still", int(count));
    } else {
      // Zeroes mean no owner and flat, resting grids, so UpdateRipples skips these records until
      // they are acquired.
      memory::FillGuest(pool, 0, bytes);
      RipplePool = pool;
      RippleCount = count;
      for (int32_t k = 0; k < count; ++k) {
        // Three records are chained 0, 1, 2 with 0 as the newest, so the first acquire takes
        // record 2.
        RippleRecord& r = Ripple(RippleAt(k));
        r.next = k + 1 < count ? RippleAt(k + 1) : 0;
        r.prev = k > 0 ? RippleAt(k - 1) : 0;
        r.lastUse = -100000;
      }
      RippleNewest = RippleAt(0);
      RippleOldest = RippleAt(count - 1);
    }
  }
  // Held over the whole loop, as the device is used for every buffer. The buffer addresses can be
  // stored now because the zero fill is already done.
  LockDrawing(c);
  for (int32_t k = 0; k < RippleCount; ++k) {
    platform::kGetRenderDevice(c);
    Ripple(RippleAt(k)).vertexBuffer = d3d8::kCreateVertexBuffer(c, kRippleVertexBytes);
  }
  UnlockDrawing(c);
}
GUEST_ROUTINE(0x76A9D, AllocateRipplePool, Cdecl);

// One damped wave step over the inner 30 x 30 cells; the border rows and columns are the
// neighbours' business.
void StepRipple(uint32_t heights, uint32_t velocities) {
  std::array<std::array<int16_t, kRippleGrid>, kRippleGrid> h, v;
  memory::CopyFromGuest(h.data(), heights, sizeof h);
  memory::CopyFromGuest(v.data(), velocities, sizeof v);
  // All velocities are computed before any height moves. In a single pass, cells later in the scan
  // would see heights already changed and waves would favour one direction.
  for (int32_t r = 1; r < kRippleGrid - 1; ++r) {
    for (int32_t c = 1; c < kRippleGrid - 1; ++c) {
      // The pull is the average of the eight neighbours minus the cell itself. A lone height of 80
      // gets (0 - 640) >> 3 = -80, and each neighbour gets 80 >> 3 = 10.
      const int32_t sum = h[r - 1][c - 1] + h[r - 1][c] + h[r - 1][c + 1] + h[r][c - 1] + h[r][c + 1] +
                          h[r + 1][c - 1] + h[r + 1][c] + h[r + 1][c + 1];
      v[r][c] = int16_t(v[r][c] + ((sum - 8 * h[r][c]) >> 3));
    }
  }
  for (int32_t r = 1; r < kRippleGrid - 1; ++r) {
    for (int32_t c = 1; c < kRippleGrid - 1; ++c) {
      // Continuing that example, the cell drops by 20 to 60 and its velocity goes from -80 to -79.
      // The shifts round down, so a velocity from 0 to 127 is not damped, while a negative one
      // loses at least 1.
      const int32_t velocity = v[r][c];
      h[r][c] = int16_t(h[r][c] + (velocity >> 2));
      v[r][c] = int16_t(velocity - (velocity >> 7));
    }
  }
  memory::CopyToGuest(heights, h.data(), sizeof h);
  memory::CopyToGuest(velocities, v.data(), sizeof v);
}
GUEST_ROUTINE(0x76B20, StepRipple, Cdecl);

void UpdateRipples(X86Context& c, uint32_t) {
  if (kRippleOverlayState(c) != 0) return;
  for (int32_t i = 0; i < RippleCount; ++i) {
    const uint32_t record = RippleAt(i);
    RippleRecord& r = Ripple(record);
    if (r.owner == 0) continue;
    // The unsigned difference stays right when the tick wraps: last use 0xFFFFFFF0 and now 0x10
    // gives 32. TouchRipple and AcquireRipple renew the stamp, so a surface that neither of them
    // serves for long enough loses its record.
    if (int32_t(uint32_t(state::GameTick.Get()) - uint32_t(r.lastUse)) >= kRippleIdleTicks) {
      // The mesh is reached through the owner, so its link has to be cleared before the owner is.
      Links(Mesh(r.owner).content).ripple = 0;
      r.owner = 0;
      continue;
    }
    // The countdown is shared and falls once per owned surface, not once per update. After a drop
    // sets 3, four surfaces see 3, 2, 1, 0 and the fifth gets the drop. The lowered value is
    // stored before Drop, which replaces it with a new one.
    const int32_t countdown = RippleDropCountdown;
    RippleDropCountdown = countdown - 1;
    if (countdown < 0) Drop(record);
    StepRipple(record + kRippleHeights, record + kRippleVelocities);
  }
  // A second loop, so that borders are exchanged when every owned record has made this update's
  // step; done in the first loop, some would pass on old waves and others new ones.
  for (int32_t i = 0; i < RippleCount; ++i)
    if (Ripple(RippleAt(i)).owner != 0) HandOver(RippleAt(i));
}
GUEST_ROUTINE(0x76DE0, UpdateRipples, Cdecl);

void UpdateRipplesCallback(X86Context& c) {
  if (CurrentLevelGeometry != 0) UpdateRipples(c, CurrentLevelGeometry);
}
GUEST_ROUTINE(0x77EBB, UpdateRipplesCallback, Cdecl);

uint32_t TouchRipple(uint32_t record) {
  RippleRecord& r = Ripple(record);
  // Stamped before the early return, so the newest record also stays clear of the idle limit.
  r.lastUse = state::GameTick;
  // The newest record must not go through the relinking below: its next would be set to
  // RippleNewest, which is itself, and the list would become a loop.
  if (RippleNewest == record) return record;
  // With the list A, B, C, touching C makes B the oldest and gives C, A, B.
  if (r.next != 0)
    Ripple(r.next).prev = r.prev;
  else
    RippleOldest = r.prev;
  if (r.prev != 0) Ripple(r.prev).next = r.next;
  r.prev = 0;
  r.next = RippleNewest;
  if (RippleNewest != 0) Ripple(RippleNewest).prev = record;
  RippleNewest = record;
  return record;
}
GUEST_ROUTINE(0x77221, TouchRipple, guest::Regs<guest::Reg::Eax>);

// The least recently used record changes hands; its grids keep their old waves until the new
// owner blends them from its neighbours. A pool of fewer than two records has nothing it can
// give without emptying its list, and gives 0.
uint32_t AcquireRipple(uint32_t level, uint32_t owner) {
  if (RippleCount < 2 || RipplePool == 0) return 0;
  const uint32_t record = RippleOldest;
  RippleRecord& r = Ripple(record);
  RippleOldest = r.prev;
  if (r.prev != 0) Ripple(r.prev).next = 0;
  // The former owner loses its link, otherwise two surfaces would share one record. The link of
  // the new owner is not set here; that is left to the caller.
  if (r.owner != 0) Links(Mesh(r.owner).content).ripple = 0;
  r.owner = owner;
  r.level = level;
  r.lastUse = state::GameTick;
  r.prev = 0;
  r.next = RippleNewest;
  if (RippleNewest != 0) Ripple(RippleNewest).prev = record;
  RippleNewest = record;
  return record;
}
GUEST_ROUTINE(0x77280, AcquireRipple, Cdecl);

// The first ten columns and rows from each side lean on that side's neighbour, the weight
// falling linearly to 0; the middle starts flat and every velocity at rest.
void InitRippleFromNeighbours(uint32_t links, uint32_t level) {
  const SurfaceLinks& l = Links(links);
  // The link must already name the new record when this runs, since the grids to fill are found
  // through it.
  const uint32_t record = l.ripple;
  const uint32_t left = NeighbourRipple(level, l.column0), right = NeighbourRipple(level, l.column31);
  const uint32_t top = NeighbourRipple(level, l.row0), bottom = NeighbourRipple(level, l.row31);
  const float k = kRippleBlendWeight();
  for (int32_t row = 0; row < kRippleGrid; ++row) {
    for (int32_t column = 0; column < kRippleGrid; ++column) {
      float sum = 0.0f, weight = 0.0f;
      auto lean = [&](uint32_t neighbour, int32_t steps, int32_t r, int32_t col) {
        const float w = float(steps) * k;
        sum += w * float(Cell(neighbour + kRippleHeights, r, col));
        weight += w;
      };
      // The left neighbour's last column borders this one's first, so its column 31 is read; the
      // other sides follow the same pattern. Steps run from 10 at the edge to 1 at column 9 or 22,
      // and columns 10 to 21 get nothing from the sides.
      if (column < 10 && left) lean(left, 10 - column, row, 31);
      if (row < 10 && top) lean(top, 10 - row, 31, column);
      if (column >= 22 && right) lean(right, column - 21, row, 0);
      if (row >= 22 && bottom) lean(bottom, row - 21, 0, column);
      // If k were 0.1, column 5 with a left neighbour alone would have weight 0.5 and take half
      // its height, since the divisor stays at 1. In a corner with two full weights the sum is
      // divided by 2, giving their average.
      SetCell(record + kRippleHeights, row, column, Trunc(sum / std::max(weight, 1.0f)));
      SetCell(record + kRippleVelocities, row, column, 0);
    }
  }
}
GUEST_ROUTINE(0x772E5, InitRippleFromNeighbours, guest::Regs<guest::Reg::Eax, guest::Reg::Ecx>);

// The window runs over the radius argument counted in cells, the circle test over the radius
// in cells; both are the title's.
int32_t DisturbRipplesAt(X86Context& c, uint32_t level, float x, float y, float z, float strength, float radius) {
  // The tree walk writes its result to a guest address, so the list is taken from the guest stack
  // and not from a host array.
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4 * kRippleDisturbCapacity);
  kRippleWalkLevelTree(c, level, x - radius, y - radius, z - kRippleOne(), x + radius, y + radius,
                       z + kRippleReachAbove(), list, int32_t(kRippleDisturbCapacity));
  int32_t count = 0;
  for (uint32_t at = list;; at += 4, ++count) {
    const uint32_t mesh = memory::Load32(at);
    if (mesh == 0) break;
    const MeshRecord& m = Mesh(mesh);
    const uint32_t record = Links(m.content).ripple;
    // A mesh without a record is not disturbed but still counts in the result, because continue
    // runs the loop's increment.
    if (record == 0) continue;
    const int32_t size = Trunc((m.maxX - m.minX) * kRippleSizeScale() + kRippleHalf());
    const float s = kRippleOne() / (float(size) * kRippleCellDivisor()) * kRippleCellFactor();
    // World x selects the row and world y the column, which agrees with the drawing matrix that
    // swaps the two axes. Here s converts world units to cells.
    const float gx = (x - float(m.x) * kRippleOriginUnit()) * s + kRippleGridOffset();
    const float gy = (y - float(m.y) * kRippleOriginUnit()) * s + kRippleGridOffset();
    const float rg = radius * s;
    // Chosen so that the push reaches 0 at the rim. With strength 700, radius 6 and s = 0.25, rg
    // is 1.5 and k about 311.1, so a cell at distance 1 gets 388.
    const float k = strength / (rg * rg);
    const int32_t i0 = std::max(Trunc(gx - radius - kRippleOne()), 0);
    const int32_t i1 = std::min(Trunc(gx + radius + kRippleOne()), 31);
    const int32_t j0 = std::max(Trunc(gy - radius - kRippleOne()), 0);
    const int32_t j1 = std::min(Trunc(gy + radius + kRippleOne()), 31);
    for (int32_t i = i0; i <= i1; ++i) {
      for (int32_t j = j0; j <= j1; ++j) {
        const float di = float(i) - gx, dj = float(j) - gy;
        const float d2 = di * di + dj * dj;
        if (!(d2 <= rg * rg)) continue;
        Push(record + kRippleVelocities, i, j, Trunc(strength - d2 * k));
      }
    }
  }
  return count;
}
GUEST_ROUTINE(0x77C62, DisturbRipplesAt, Cdecl);

void InitRippleState(uint32_t data) {
  RippleDropStrength = kRippleStartStrength();
  RippleDropRadius = kRippleStartRadius();
  RippleDropInterval = kRippleStartInterval;
  RippleAlpha = kRippleStartAlpha;
  RippleWaveScale = kRippleStartWaveScale();
  RippleTextureHolder = data;
  RippleColour = kRippleStartColour;
  const uint32_t level = CurrentLevelGeometry;
  // The defaults above are set in every case; marking surfaces needs both the option bit and a
  // loaded level.
  if (!(core::NavOptions & kSplashMarkFlag) || level == 0) return;
  for (int32_t i = 0; i < Level(level).meshCount; ++i) {
    const MeshRecord& m = Mesh(MeshAt(level, i));
    // The flag test guards the write: the 128 bytes go straight into the mesh's content at the
    // place where SurfaceLinks keeps its surface data.
    if (m.flags & kMeshRipple) memory::FillGuest(m.content + offsetof(SurfaceLinks, surfaceData), 0xFF, 128);
  }
}
GUEST_ROUTINE(0x774E3, InitRippleState, Cdecl);

// The shared index buffer: 60 strips over a grid of 31 vertices a row, the left half of the
// rows first, then the right half, joined by repeating the last index and the next strip's
// first.
void CreateRippleBuffers(X86Context& c) {
  script::kSetViewDistanceLimit(c, kRippleViewDistance());
  LockDrawing(c);
  platform::kGetRenderDevice(c);
  // Two bytes an index. The loops store 60 strips of 32 indices and 59 joins of 2, 2038 in all,
  // the same number the drawing test expects in its draw call.
  const uint32_t buffer = d3d8::kCreateIndexBuffer(c, 2 * kRippleIndexCount);
  RippleIndexBuffer = buffer;
  uint32_t at = memory::Load32(buffer + 4);
  bool first = true;
  uint16_t last = 0;
  for (int32_t half = 0; half < 2; ++half) {
    for (int32_t r = 0; r < 30; ++r) {
      // Both ends are inclusive and the halves share column 15, so no gap opens between them.
      const int32_t c0 = half == 0 ? 0 : 15, c1 = half == 0 ? 15 : 30;
      const uint16_t start = uint16_t(31 * r + c0);
      if (!first) {
        // The repeated indices make triangles without area, so one draw call can cover all strips.
        // The first strip ends at 46 and the next starts at 31, so 46, 31 is stored between them.
        // Two extra indices also keep the count even, so the facing of the triangles does not flip
        // from strip to strip.
        memory::Store16(at, last), at += 2;
        memory::Store16(at, start), at += 2;
      }
      first = false;
      // Each column gives a vertex of this row and the one below it: 0, 31, 1, 32 and so on up to
      // 15, 46.
      for (int32_t col = c0; col <= c1; ++col) {
        memory::Store16(at, uint16_t(31 * r + col)), at += 2;
        memory::Store16(at, uint16_t(31 * r + col + 31)), at += 2;
      }
      last = uint16_t(31 * r + c1 + 31);
    }
  }
  UnlockDrawing(c);
}
GUEST_ROUTINE(0x77ECC, CreateRippleBuffers, Cdecl);

}  // namespace scene
