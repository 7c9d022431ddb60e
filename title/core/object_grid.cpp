/*
 * Files objects in two 120 by 120 grids of 256-unit cells and looks them up by place or name.
 * LinkIntoPositionGrid and RelinkInPositionGrid choose a cell through CellHeadOf;
 * QueryObjectsInBox walks the first grid's cells, and FindFreeSpotNear uses it to test random
 * candidates. Two further routines search the state lists by name and add names to a hash table.
 * Result arrays end with a zero word, which has to fit in the given capacity.
 */
#include <algorithm>

#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/core/game_object.h"
#include "title/core/guest_text.h"
#include "title/core/link_pairs.h"
#include "title/core/object_names.h"
#include "title/core/object_system.h"
#include "title/math/constants.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x59C6C, Cdecl, void(uint32_t name)> kGridStripNameQuotes;
constexpr Entry<0x59381, Cdecl, uint32_t(uint32_t text, int32_t length)> kGridObjectNameHash;
constexpr Entry<0x590D6, guest::Conv<guest::kResultXmm0>, float()> kGridGlobalRandomFloat;

constexpr int32_t kGridSide = 120;
constexpr uint32_t kCellsPerGrid = 14400;

GameObject& GridObj(uint32_t o) { return memory::Ref<GameObject>(o); }

uint32_t GridPositionOf(X86Context& c, uint32_t o) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(o, kSlotPosition), o);
}
double GridRadiusOf(X86Context& c, uint32_t o) {
  return guest::CallAt<Thiscall, double(uint32_t)>(c, VirtualSlot(o, kSlotRadius), o);
}

// Column or row of a coordinate; valid when at most 119 read as unsigned.
int32_t GridIndex(float v, int32_t offset) {
  // Adding as unsigned lets the sum wrap instead of overflowing, and the shift divides by the cell
  // size. With offset 15360, 300 gives 15660 >> 8 = 61 and -200 gives 59; -15500 gives -1, which
  // reads as a huge unsigned value.
  return int32_t(uint32_t(math::TruncateSingle(v)) + uint32_t(offset)) >> 8;
}

// The head word of the cell under the object, read through two position calls, or the
// overflow list when the position lies outside the grid.
uint32_t CellHeadOf(X86Context& c, uint32_t o, bool secondGrid) {
  const int32_t column = GridIndex(memory::LoadF32(GridPositionOf(c, o)), 15360);
  const int32_t row = GridIndex(memory::LoadF32(GridPositionOf(c, o) + 4), 15360);
  if (uint32_t(column) > 119 || uint32_t(row) > 119) return kPositionGridOverflow;
  return kPositionGridCells + 4 * ((secondGrid ? kCellsPerGrid : 0) + uint32_t(row * kGridSide + column));
}

// Whether an object's extent meets the box; each comparison passes when unordered.
bool MeetsBox(X86Context& c, uint32_t o, const float box[6]) {
  auto x = [&] { return double(memory::LoadF32(GridPositionOf(c, o))); };
  auto y = [&] { return double(memory::LoadF32(GridPositionOf(c, o) + 4)); };
  auto z = [&] { return double(memory::LoadF32(GridPositionOf(c, o) + 8)); };
  // The box holds its three minima first, then the maxima. Touching counts as meeting: at x 300
  // with radius 25, a box starting at 325 still passes.
  if (box[0] > fpu::Round(c, x() + GridRadiusOf(c, o))) return false;
  if (box[3] < fpu::Round(c, x() - GridRadiusOf(c, o))) return false;
  if (box[1] > fpu::Round(c, y() + GridRadiusOf(c, o))) return false;
  if (box[4] < fpu::Round(c, y() - GridRadiusOf(c, o))) return false;
  if (z() > box[5]) return false;
  if (fpu::Round(c, z() + GridObj(o).objectHeight) < box[2]) return false;
  return true;
}

}  // namespace

// An unculled object goes to the overflow list whatever its position; QueryObjectsInBox walks only
// cells, so it does not meet objects there.
void LinkIntoPositionGrid(X86Context& c, uint32_t object) {
  const uint32_t low = GridObj(object).stateMaskLow;
  uint32_t target = CellHeadOf(c, object, low & kMaskSecondGrid);
  if (low & kMaskUnculled) target = kPositionGridOverflow;
  kLinkPair(c, target, object + offsetof(GameObject, gridMembership), object);
}
GUEST_ROUTINE(0x5AB33, LinkIntoPositionGrid, Cdecl);

void RelinkInPositionGrid(X86Context& c, uint32_t object) {
  if (object == 0 || GridObj(object).gridMembership == 0) return;
  const uint32_t filed = memory::Ref<LinkNode>(GridObj(object).gridMembership).partner;
  LinkNode& n = memory::Ref<LinkNode>(filed);
  // prev holds the address of the word that points here, either a list head or the previous node,
  // whose next is its first word, so one store serves both cases.
  memory::Store32(n.prev, n.next);
  if (n.next) n.next->prev = n.prev;
  const uint32_t head = CellHeadOf(c, object, GridObj(object).stateMaskLow & kMaskSecondGrid);
  // Read after the unlinking: if the object stays in its cell and was first there, an earlier read
  // would return this same node and link it to itself.
  const uint32_t first = memory::Load32(head);
  n.next = first;
  n.prev = head;
  memory::Store32(head, filed);
  if (first) memory::Ref<LinkNode>(first).prev = filed;
}
GUEST_ROUTINE(0x5ABC8, RelinkInPositionGrid, Cdecl);

uint32_t QueryObjectsInBox(X86Context& c, float minX, float minY, float minZ, float maxX, float maxY, float maxZ,
                           uint32_t out, int32_t capacity) {
  const float box[6] = {minX, minY, minZ, maxX, maxY, maxZ};
  // 15204 and 15516 are 15360 minus and plus 156, so the search takes in centres up to 156 units
  // outside the box. A minX of 100 starts at column 59 rather than 60. A box far off the grid
  // leaves an empty range.
  const int32_t firstColumn = std::max(GridIndex(minX, 15204), 0);
  const int32_t lastColumn = std::min(GridIndex(maxX, 15516), kGridSide - 1);
  const int32_t firstRow = std::max(GridIndex(minY, 15204), 0);
  const int32_t lastRow = std::min(GridIndex(maxY, 15516), kGridSide - 1);
  const uint64_t exclude = memory::Load64(kQueryExcludeMask);
  int32_t count = 0;
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
      const uint32_t head = kPositionGridCells + 4 * uint32_t(row * kGridSide + column);
      for (uint32_t n = memory::Load32(head); n; n = memory::Ref<LinkNode>(n).next) {
        const uint32_t o = memory::Ref<LinkNode>(n).value;
        if (o == 0 || (GridObj(o).StateMask() & exclude) || (GridObj(o).stateMaskLow & 0x8)) continue;
        if (!MeetsBox(c, o, box)) continue;
        // One slot is kept for the closing zero: capacity 128 returns at most 127 objects.
        if (count >= capacity - 1) goto full;
        memory::Store32(out + 4 * uint32_t(count++), o);
      }
    }
  }
full:
  memory::Store32(out + 4 * uint32_t(count), 0);
  return out;
}
GUEST_ROUTINE(0x5AC73, QueryObjectsInBox, Cdecl);

uint32_t FindFreeSpotNear(X86Context& c, uint32_t result, float cx, float cy, float cz, int32_t spread,
                          int32_t clearance, uint32_t ok, uint32_t anyHeight) {
  guest::StackFrame frame(c);
  const uint32_t found = frame.Alloc(4 * 128);
  const uint32_t level = memory::Load32(kCurrentLevel);
  const float r = float(clearance);
  float sx = 0, sy = 0, z = 0;
  int32_t rejected = 0;
  for (; rejected < 50; ++rejected) {
    float vx, vy, vz;
    auto component = [&] {
      return float(fpu::Round(c, fpu::Round(c, kGridGlobalRandomFloat(c) * double(math::kTwo())) - double(math::kOne())));
    };
    // Points outside the unit ball are redrawn without using up one of the 50 tries. vz serves
    // only this test, yet it shapes the spread of vx and vy and takes a random number.
    do {
      vx = component();
      vy = component();
      vz = component();
    } while (vx * vx + vy * vy + vz * vz > 1.0f);
    sx = float(fpu::Round(c, fpu::Round(c, double(vx) * double(spread)) + cx));
    sy = float(fpu::Round(c, fpu::Round(c, double(vy) * double(spread)) + cy));
    if (kQueryFloorPatches(c, level, sx, sy, cz, r, 1) != 0) continue;
    const float h = float(kFloorHeightAtSimple(c, level, sx, sy, cz, r));
    z = h;
    if ((LevelSpotFlags & 0x4) ||
        (LevelOutdoorFlag != 0 && kQueryFloorPatches(c, level, sx, sy, h, r, 8) != 0)) {
      z = float(fpu::Round(c, double(cz) + double(LevelSpotLift)));
      anyHeight = 1;
    }
    // The negated less-than also rejects a NaN height.
    if (!(fpu::Round(c, double(z) - double(cz)) < double(kOverlapMargin())) && anyHeight == 0) continue;
    const double d = double(kSpotBoxHalfHeight());
    QueryObjectsInBox(c, sx - r, sy - r, float(fpu::Round(c, z - d)), sx + r, sy + r, float(fpu::Round(c, z + d)), found,
                      128);
    bool blocked = false;
    for (uint32_t i = 0; !blocked; ++i) {
      const uint32_t o = memory::Load32(found + 4 * i);
      if (o == 0) break;
      if (GridObj(o).stateMaskLow & kMaskNotIndexed) continue;
      const double rho = GridRadiusOf(c, o);
      const uint32_t p = GridPositionOf(c, o);
      const double dx = fpu::Round(c, double(memory::LoadF32(p)) - sx), dy = fpu::Round(c, double(memory::LoadF32(p + 4)) - sy);
      // The squared distance is compared with the sum of the two squares: clearance 30 and radius
      // 40 give 2500, so an object blocks up to 50 units away.
      const double limit = fpu::Round(c, double(clearance * clearance) + fpu::Round(c, rho * rho));
      blocked = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy)) <= limit;
    }
    if (!blocked) break;
  }
  // ok may be zero. The result is written even when all 50 tries fail, so a caller needs ok to
  // tell a free spot from a rejected one.
  if (ok) memory::Store8(ok, rejected < 50 ? 1 : 0);
  memory::StoreF32(result, sx);
  memory::StoreF32(result + 4, sy);
  memory::StoreF32(result + 8, z);
  return result;
}
GUEST_ROUTINE(0x5AE4B, FindFreeSpotNear, Cdecl);

void CollectObjectsByName(X86Context& c, uint32_t name, uint32_t out, int32_t capacity) {
  guest::StackFrame frame(c);
  const uint32_t cursor = frame.Alloc(sizeof(LinkCursor));
  const uint64_t mask = memory::Load64(kQueryExcludeMask);
  int32_t count = 0;
  // Returns false once the output is full, which keeps the remaining lists from being searched.
  // Leaving by break still reaches kLinkCursorEnd before the cursor is used again.
  auto search = [&](uint32_t head) {
    kLinkCursorFirst(c, cursor, head, uint32_t(mask), uint32_t(mask >> 32));
    bool more = true;
    while (const uint32_t current = memory::Ref<LinkCursor>(cursor).node.prev) {
      const uint32_t o = memory::Ref<LinkNode>(current).value;
      if (GuestStricmp(GridObj(o).name, name) == 0) {
        memory::Store32(out + 4 * uint32_t(count++), o);
        // The test follows the store, so capacity has to be at least 2 for the limit to take hold.
        if (count == capacity - 1) {
          more = false;
          break;
        }
      }
      kLinkCursorNext(c, cursor);
    }
    kLinkCursorEnd(c, cursor);
    return more;
  };
  bool more = search(kListState10);
  for (uint32_t i = 0; more && i < kListState20Count; ++i) more = search(kListState20 + 4 * i);
  for (uint32_t i = 0; more && i < kListState40Count; ++i) more = search(kListState40 + 4 * i);
  if (more) search(kListState80);
  memory::Store32(out + 4 * uint32_t(count), 0);
}
GUEST_ROUTINE(0x5B9FC, CollectObjectsByName, Cdecl);

void ObjectNameTableAdd(X86Context& c, uint32_t object, uint32_t name) {
  // Quotes go first, since both the length and the hash are taken from the stripped text.
  kGridStripNameQuotes(c, name);
  uint32_t i = kGridObjectNameHash(c, name, int32_t(GuestStrlen(name)));
  // The title probes until it meets a free slot; a table with none would never end, so one
  // lap is the limit and the name is refused.
  uint32_t probes = 0;
  // The index wraps from 511 to 0. A slot with the same text but no object is taken over; a live
  // object of the same name does not stop the probe, so duplicates get slots of their own.
  for (; probes < kObjectNameSlots && NameSlotText(i) != 0; ++probes, i = (i + 1) & 0x1FF)
    if (NameSlotObject(i) == 0 && GuestStricmp(NameSlotText(i), name) == 0) break;
  if (probes == kObjectNameSlots) {
    log::Print(log::kError, "game: object name %s refused, all %u name slots are in use", GuestText(name).c_str(),
               kObjectNameSlots);
    return;
  }
  ObjectNameCount = ObjectNameCount + 1;
  // The table keeps the pointer, not a copy, so the text must stay in place as long as the entry
  // does.
  memory::Store32(kObjectNameTexts + 4 * i, name);
  memory::Store32(kObjectNameObjects + 4 * i, object);
}
GUEST_ROUTINE(0x5B990, ObjectNameTableAdd, Cdecl);

}  // namespace core
