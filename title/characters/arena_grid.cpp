// The arena grid's bursts: a fixed pattern every 480 ticks in the first phase, a sweep across
// the columns in the others, paused while NpcType07's minions live.

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type07.h"
#include "title/state/frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/audio/entries.h"
#include "title/world/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// A sweep cycle holds 720 / 45 = 16 steps, one per column; a step whose number is past the last
// column bursts nothing, which leaves a rest before the next sweep.
constexpr int32_t kGridCycle = 720, kGridSweepStep = 45, kGridPatternCycle = 480, kGridPatternTick = 120;
constexpr int32_t kGridMinionListSize = 32;
constexpr uint32_t kGridDead = 0x800000;
constexpr uint32_t kGridSessionPush = 12;

ArenaGrid& Grid(uint32_t self) { return memory::Ref<ArenaGrid>(self); }

// Rows run along x and columns along y. The product and the difference are rounded separately;
// merging the two roundings could change the last bit of the point.
math::Vec3f CellPoint(const X86Context& c, int32_t row, int32_t column) {
  return {float(fpu::Round(c, fpu::Round(c, double(row) * kArenaGridCellSize()) - kArenaGridOffsetX())),
          float(fpu::Round(c, fpu::Round(c, double(column) * kArenaGridCellSize()) - kArenaGridOffsetY())),
          kArenaGridHeight()};
}

// A failed allocation drops the burst silently. The block's address is not kept here, so the grid
// holds no reference to its bursts.
void BuildBurst(X86Context& c, const math::Vec3f& p, float a, float b, float cc, float d) {
  const uint32_t block = core::kOperatorNew(c, kGridCellBurstSize);
  if (block != 0) world::kGridCellBurstConstruct(c, block, p.x, p.y, p.z, a, b, cc, d);
}

}  // namespace

// Not a pure query: it may draw a new variant. The draw comes before the cell and mode tests, so
// asking about (0, 0) on the first tick of a cycle redraws it even where that cell is empty. Both
// callers scan from (0, 0), so one variant holds for the whole scan.
bool ArenaGrid::IsCellActive(X86Context& c, uint32_t self, int32_t row, int32_t column, int32_t mode) {
  const int32_t t = runtime::RemainderSigned(c, state::GameTick - Grid(self).stampTick, kGridCycle);
  // The low bit of the draw gives 4 or 5: a draw of 6 keeps 4, a draw of 7 gives 5. A variant of
  // -1 means none has been drawn yet.
  if ((t == 0 && row == 0 && column == 0) || Grid(self).variant == -1)
    Grid(self).variant = 4 + int32_t(math::kRandomNext(c) & 1);
  if (Grid(self).cells[column + int32_t(kArenaGridColumns) * row] == 0) return false;
  if (mode == 1) return (row == 3 || row == 6) && (column == 3 || column == 4 || column == 6 || column == 7);
  if (mode >= 2 && mode <= 4) {
    const int32_t v = Grid(self).variant;
    // A column is active on a single tick: at t = 135, 135 / 45 = 3 picks column 3, and at 136
    // nothing matches. The gap is rows v - 1 and v, so variant 5 spares rows 4 and 5.
    return column == t / kGridSweepStep && t % kGridSweepStep == 0 && row != v && row + 1 != v;
  }
  return false;
}
GUEST_ROUTINE(kArenaGridIsCellActiveAt, ArenaGrid::IsCellActive, Thiscall);

void ArenaGrid::BurstPattern(X86Context& c, uint32_t self, int32_t mode) {
  audio::kPlaySoundByName(c, kArenaGridSoundBank, kArenaGridBurstSound1, 0, 1.0f);
  audio::kPlaySoundByName(c, kArenaGridSoundBank, kArenaGridBurstSound2, 0, 1.0f);
  for (int32_t row = 0; row < int32_t(kArenaGridRows); ++row) {
    for (int32_t column = 0; column < int32_t(kArenaGridColumns); ++column) {
      if (!IsCellActive(c, self, row, column, mode)) continue;
      const math::Vec3f p = CellPoint(c, row, column);
      BuildBurst(c, p, kArenaGridPatternA(), kArenaGridPatternB(), kArenaGridPatternC(), kArenaGridPatternB());
      for (uint32_t slot = 0; slot < 2; ++slot) {
        if (platform::kIsPlayerSlotAiDriven(c, int32_t(slot)) == 0) continue;
        const uint32_t hero = PlayerHero(slot);
        // A slot with no hero, or a hero with the dead bit in the low word of its state mask, gets
        // no push.
        if (hero == 0 || (uint32_t(core::kGetStateMask(c, hero)) & kGridDead) != 0) continue;
        const math::Vec3f h = world::WorldPosition(c, hero);
        const double dx = fpu::Round(c, double(h.x) - p.x), dy = fpu::Round(c, double(h.y) - p.y);
        // Height plays no part in the distance, though the pushed offset below carries it.
        const double d2 = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
        const double r = ArenaGridPushRadius;
        // Strictly inside the radius: with a radius of 4, a hero exactly 4 away compares 16 < 16
        // and is skipped.
        if (!(d2 < fpu::Round(c, r * r))) continue;
        // The callee takes the offset by guest address, so it has to live on the guest stack. It
        // runs from the burst to the hero and is not normalised.
        guest::StackFrame frame(c);
        auto offset = frame.New<math::Vec3f>();
        *offset = {float(dx), float(dy), float(fpu::Round(c, double(h.z) - p.z))};
        world::WorldSlot<void(uint32_t, uint32_t, float)>(c, PlayerSession(slot), kGridSessionPush, offset.address,
                                                          kArenaGridPushStrength());
      }
    }
  }
}
GUEST_ROUTINE(kArenaGridBurstPatternAt, ArenaGrid::BurstPattern, Thiscall);

// Called on every unpaused tick outside mode 1; IsCellActive decides whether the tick does
// anything. The two sounds play once per bursting column, not once per cell.
void ArenaGrid::SweepStep(X86Context& c, uint32_t self, int32_t mode) {
  for (int32_t column = 0; column < int32_t(kArenaGridColumns); ++column) {
    bool any = false;
    for (int32_t row = 0; row < int32_t(kArenaGridRows); ++row) {
      if (!IsCellActive(c, self, row, column, mode)) continue;
      BuildBurst(c, CellPoint(c, row, column), 0.0f, kArenaGridSweepA(), kArenaGridSweepB(), kArenaGridSweepA());
      any = true;
    }
    if (!any) continue;
    // Only y is taken from the cell point, and y depends on the column alone, so row 0 serves for
    // any column, even one without a cell there.
    const math::Vec3f p = {kArenaGridSweepSoundX(), CellPoint(c, 0, column).y, kArenaGridHeight()};
    audio::kPlaySoundByNameAt(c, kArenaGridSoundBank, kArenaGridBurstSound1, p.x, p.y, p.z, 1.0f);
    audio::kPlaySoundByNameAt(c, kArenaGridSoundBank, kArenaGridBurstSound2, p.x, p.y, p.z, 1.0f);
  }
}
GUEST_ROUTINE(kArenaGridSweepStepAt, ArenaGrid::SweepStep, Thiscall);

void ArenaGrid::Update(X86Context& c, uint32_t self, int32_t mode) {
  if (Grid(self).running == 0) return;
  // The minion search runs only when the interval comes round; in between, minionsPresent keeps
  // the last answer.
  if (kIsClockOnInterval(c, 1.0f)) {
    bool present = false;
    guest::StackFrame frame(c);
    const uint32_t found = frame.Alloc(4 * (kGridMinionListSize + 1));
    for (uint32_t k = 0; k < 3 && !present; ++k) {
      // Cleared before each search so that a name with no match reads as an empty list rather than
      // the previous result.
      memory::Store32(found, 0);
      core::kCollectObjectsByName(c, kNpcType07MinionTypes + 16 * k, found, kGridMinionListSize);
      present = memory::Load32(found) != 0;
    }
    // When the last minion goes, the cycle restarts from this tick: minions found gone at 700 put
    // the next pattern at 820. Their arrival leaves the stamp alone.
    if (Grid(self).minionsPresent != 0 && !present) {
      Grid(self).minionsPresent = 0;
      Grid(self).stampTick = state::GameTick;
    } else if (Grid(self).minionsPresent == 0 && present) {
      Grid(self).minionsPresent = 1;
    }
  }
  // Tested after the search, so a change found this tick pauses or resumes the grid at once.
  if (Grid(self).minionsPresent != 0) return;
  if (mode == 1) {
    const int32_t t = runtime::RemainderSigned(c, state::GameTick - Grid(self).stampTick, kGridPatternCycle);
    if (t == kGridPatternTick) BurstPattern(c, self, 1);
    // Flips between 0 and 1 at the start of each pattern cycle, including the tick on which the
    // stamp was just reset.
    if (t == 0) Grid(self).parity = (Grid(self).parity + 1) % 2;
  } else {
    SweepStep(c, self, mode);
  }
}
GUEST_ROUTINE(kArenaGridUpdateAt, ArenaGrid::Update, Thiscall);

}  // namespace characters
