/*
 * Draws one frame's objects. DrawObjectsFrame halves the 120 by 120 grid until a region is culled
 * or down to one cell, and QueueCell sends the surviving objects to QueueObjectForSortedDraw
 * through its guest entry. The entries are sorted by a table of byte indices and handed to
 * DrawSortedObject, which draws at once or defers. Deferred objects follow, then the unculled
 * list. ByteSetting and DeferredDrawCount carry the table sizes between the routines, so this
 * order must be kept.
 */
#include <array>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/state/session.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x5A7F5, QueueDrawConvention, void(uint32_t object, uint32_t clip)> kDrawQueue;
constexpr Entry<0x5A738, DrawSortedConvention, void(uint32_t object, uint8_t clip)> kDrawSorted;
constexpr Entry<0x5A703, Cdecl, void()> kDrawDeferred;
constexpr guest::EntryAddress<0x590A5, guest::Cdecl, int32_t(uint32_t a, uint32_t b)> kCompareDrawKeysAt;
constexpr uint32_t kFullyInside = 0x803F;

// Cell bounds are inclusive, so one cell has c0 == c1 and r0 == r1. The mask is the enclosing
// region's frustum result, handed down to both halves.
struct Region {
  uint32_t mask;
  int16_t c0, r0, c1, r1;
};

void DrawObject(X86Context& c, uint32_t object) {
  guest::CallAt<Thiscall, void(uint32_t)>(c, VirtualSlot(object, kSlotDraw), object);
}

uint32_t RenderCall(X86Context& c, uint32_t object, uint32_t slot) {
  const uint32_t render = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(object, kSlotRender), object);
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(render, slot), render);
}

template <class Visit>
void WalkDrawList(X86Context& c, uint32_t cursor, uint32_t head, Visit visit) {
  const uint64_t mask = memory::Load64(kQueryExcludeMask);
  kLinkCursorFirst(c, cursor, head, uint32_t(mask), uint32_t(mask >> 32));
  while (const uint32_t current = memory::Ref<LinkCursor>(cursor).node.prev) {
    visit(memory::Ref<LinkNode>(current).value);
    kLinkCursorNext(c, cursor);
  }
  kLinkCursorEnd(c, cursor);
}

// Queues the objects of one cell of both grids, culling each unless the cell is fully inside.
// Boxes go to the frustum test as its contract has them: the minimum and maximum of x, then
// of y, then of z.
void QueueCell(X86Context& c, uint32_t cursor, uint32_t box, uint32_t mask, uint32_t cell) {
  for (uint32_t grid = 0; grid < 2; ++grid) {
    WalkDrawList(c, cursor, kPositionGridCells + 4 * (grid * 14400 + cell), [&](uint32_t o) {
      const GameObject& g = memory::Ref<GameObject>(o);
      // Objects with this flag are left to the kUnculledList walk that ends the frame; one on that
      // list would be drawn twice if queued here.
      if (g.stateMaskLow & kMaskUnculled) return;
      if (mask == kFullyInside) {
        kDrawQueue(c, o, 0);
        return;
      }
      const uint32_t p = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(o, kSlotPosition), o);
      const double x = memory::LoadF32(p), y = memory::LoadF32(p + 4), z = memory::LoadF32(p + 8);
      const double radius = g.drawRadius, height = g.drawHeight;
      // z is the bottom of the box, not its middle: position (300, -200, 30), radius 25 and height
      // 73 give 275 to 325, -225 to -175 and 30 to 103.
      const float corners[6] = {float(fpu::Round(c, x - radius)), float(fpu::Round(c, x + radius)),
                                float(fpu::Round(c, y - radius)), float(fpu::Round(c, y + radius)),
                                float(z),                          float(fpu::Round(c, z + height))};
      memory::CopyToGuest(box, corners, sizeof(corners));
      const uint32_t seen = kCullBoxAgainstFrustum(c, box, mask);
      if (seen == 0) return;
      // First-grid objects get clip 0 when wholly inside the second frustum and 1 otherwise;
      // second-grid objects get 0 untested.
      if (grid == 0)
        kDrawQueue(c, o, kMarkBoxInsideSecondFrustum(c, box, seen) == kFullyInside ? 0 : 1);
      else
        kDrawQueue(c, o, 0);
    });
  }
}

}  // namespace

void DrawObjectsFrame(X86Context& c) {
  if (state::DisplaySwitchB == 0) return;
  ByteSetting = 0;  // the entry count
  const double e = kCullHalfHeight(), n = ViewHeight;
  const double a = kGridOriginOffset(), b = kCullMargin();
  guest::StackFrame frame(c);
  const uint32_t box = frame.Alloc(24);
  const uint32_t cursor = frame.Alloc(sizeof(LinkCursor));
  // Halving keeps the stack to one pending half per level.
  std::array<Region, 64> stack;
  size_t depth = 0;
  stack[depth++] = {0x8000, 0, 0, 119, 119};
  while (depth > 0) {
    Region r = stack[--depth];
    if (r.mask != kFullyInside) {
      // c1 and r1 are inclusive, hence the + 1 for the far edge. With an origin offset of 15360
      // and no margin, columns 0 to 119 span -15360 to 15360.
      const float corners[6] = {float(fpu::Round(c, fpu::Round(c, r.c0 * 256.0 - a) - b)),
                                float(fpu::Round(c, fpu::Round(c, (r.c1 + 1) * 256.0 - a) + b)),
                                float(fpu::Round(c, fpu::Round(c, r.r0 * 256.0 - a) - b)),
                                float(fpu::Round(c, fpu::Round(c, (r.r1 + 1) * 256.0 - a) + b)),
                                float(fpu::Round(c, n - e)),
                                float(fpu::Round(c, n + e))};
      memory::CopyToGuest(box, corners, sizeof(corners));
      const uint32_t seen = kCullBoxAgainstFrustum(c, box, r.mask);
      if (seen == 0) continue;
      r.mask = seen;
    }
    if (r.c0 != r.c1 || r.r0 != r.r1) {
      Region first = r, second = r;
      // The longer side is cut, rows on a tie: 0 to 119 gives 0 to 59 and 60 to 119. Starting the
      // second half at mid + 1 keeps a cell from being queued twice.
      if (r.c1 - r.c0 > r.r1 - r.r0) {
        const int16_t mid = int16_t((r.c0 + r.c1) >> 1);
        first.c1 = mid;
        second.c0 = int16_t(mid + 1);
      } else {
        const int16_t mid = int16_t((r.r0 + r.r1) >> 1);
        first.r1 = mid;
        second.r0 = int16_t(mid + 1);
      }
      // The second half is popped first, so higher rows and columns queue earlier, which decides
      // who gets in when the entry table fills.
      stack[depth++] = first;
      stack[depth++] = second;
      continue;
    }
    QueueCell(c, cursor, box, r.mask, uint32_t(r.r0 * 120 + r.c0));
  }
  const uint32_t count = ByteSetting;
  if (count) {
    // Only the one-byte indices move; the 12-byte entries stay where they were queued.
    crt::kQsort(c, kDrawOrder, count, 1, kCompareDrawKeysAt);
    for (uint32_t i = 0; i < count; ++i) {
      const DrawEntry& entry = memory::Ref<DrawEntry>(kDrawEntryTable + 12 * uint32_t(memory::Load8(kDrawOrder + i)));
      kDrawSorted(c, entry.object, entry.clip);
    }
  }
  kDrawDeferred(c);
  // The deferred draws leave this flag at their last entry's value, so it is set anew for the
  // unculled list.
  ModelClipFlag = 1;
  WalkDrawList(c, cursor, kUnculledList, [&](uint32_t o) { DrawObject(c, o); });
}
GUEST_ROUTINE(0x5B1BD, DrawObjectsFrame, Cdecl);

// An object that finds the table full is dropped for this frame. Otherwise order slot n starts out
// holding n, so the sort gets a complete set of indices.
void QueueObjectForSortedDraw(X86Context& c, uint32_t object, uint32_t clip) {
  const uint32_t count = ByteSetting;
  if (count >= kDrawEntryCapacity) return;
  const uint32_t key = RenderCall(c, object, 1);
  DrawEntry& entry = memory::Ref<DrawEntry>(kDrawEntryTable + 12 * count);
  entry.key = key;
  entry.object = object;
  entry.clip = uint8_t(clip);
  memory::Store8(kDrawOrder + count, uint8_t(count));
  ByteSetting = uint8_t(count + 1);
}
GUEST_ROUTINE(0x5A7F5, QueueObjectForSortedDraw, QueueDrawConvention);

void DrawSortedObject(X86Context& c, uint32_t object, uint8_t clip) {
  const uint32_t low = memory::Ref<GameObject>(object).stateMaskLow;
  // A colour word with a non-zero top byte defers the object: 0x80FFFFFF waits, 0x00123456 is
  // drawn now. The 0x20000000 bit defers without asking for the colour.
  if (!(low & 0x20000000) && RenderCall(c, object, 9) <= 0x00FFFFFF) {
    ModelClipFlag = clip;
    DrawObject(c, object);
    return;
  }
  const uint32_t count = DeferredDrawCount;
  if (count >= kDeferredDrawCapacity) return;
  auto at = [](uint32_t i) -> DeferredDraw& { return memory::Ref<DeferredDraw>(kDeferredDraws + 8 * i); };
  uint32_t slot = count;
  // Objects with this bit form a run at the front. The first entry behind the run moves to the end
  // to make room, so A, B, C plus a flagged D becomes D, B, C, A.
  if (low & 0x100000) {
    uint32_t leading = 0;
    while (leading < count && (memory::Ref<GameObject>(at(leading).object).stateMaskLow & 0x100000)) ++leading;
    if (leading < count) {
      at(count) = at(leading);
      slot = leading;
    }
  }
  at(slot).object = object;
  at(slot).clip = clip;
  DeferredDrawCount = count + 1;
}
GUEST_ROUTINE(0x5A738, DrawSortedObject, DrawSortedConvention);

void DrawDeferredObjects(X86Context& c) {
  for (uint32_t i = 0; i < DeferredDrawCount; ++i) {
    const DeferredDraw d = memory::Ref<DeferredDraw>(kDeferredDraws + 8 * i);
    ModelClipFlag = d.clip;
    DrawObject(c, d.object);
  }
  DeferredDrawCount = 0;
}
GUEST_ROUTINE(0x5A703, DrawDeferredObjects, Cdecl);

}  // namespace core
