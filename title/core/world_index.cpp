/*
 * Keeps blocker bits in the navigation grid of the current level and answers queries on it.
 * Inserting or removing an object stamps its mask into the upper half of cell words, or clears it
 * there, along a rectangle's outline or over a footprint; the other routines convert between
 * positions and cells and test cells. Removal recomputes the cells from the object's present
 * position, heading, size and mask, so it has to come before any of these change.
 */
#include <cmath>

#include "host/runtime/fpu.h"
#include "title/core/game_object.h"
#include "title/core/object_system.h"
#include "title/math/constants.h"
#include "title/core/conversions.h"
#include "title/math/contacts.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x63745, Cdecl, void(uint32_t object, uint8_t set)> kNavStampObject;
constexpr Entry<0x62893, Cdecl, void(uint32_t rect, uint32_t mask, uint8_t set)> kNavStampRect;
constexpr Entry<0x62D3C, Cdecl, void(uint32_t position, float radius, uint32_t mask, uint8_t set)>
    kNavStampFootprint;
constexpr Entry<0x61F9F, Cdecl, uint32_t(uint32_t result, int32_t column, int32_t row)> kNavCoordsToPoint;

// The grid of the loaded level, or null while none is loaded (or its size is not sound).
const NavGrid* Grid() {
  const uint32_t level = memory::Load32(kCurrentLevel);
  if (level == 0) return nullptr;
  const NavGrid& g = memory::Ref<NavGrid>(level + kLevelNavGrid);
  // Besides ruling out a division by zero in the index routines, the 64-bit product and its limit
  // keep the cell indexes of an accepted grid within 32 bits.
  if (g.width <= 0 || g.height <= 0 || int64_t(g.width) * g.height > 0x1000000) return nullptr;
  return &g;
}

// The x87 conversion toward zero, with the indefinite value outside the 32-bit range.
int32_t TruncToward(double v) {
  // Written as a negated test so that NaN fails it too. The bounds lie one beyond the range
  // because the fraction is dropped: 2147483647.9 still gives 2147483647.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return int32_t(v);
}

// A mask of 4 becomes 0x00040000 in the cell, and the low half stays as it is. The index is not
// checked here, so callers have to pass one inside the grid.
void StampCell(const NavGrid& g, int32_t index, uint32_t mask, bool set) {
  const uint32_t at = g.cells + 4 * uint32_t(index);
  const uint32_t bits = (mask & 0xFFFF) << 16;
  memory::Store32(at, set ? (memory::Load32(at) | bits) : (memory::Load32(at) & ~bits));
}

uint32_t Slot(X86Context& c, uint32_t o, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(o, slot), o);
}
constexpr uint32_t kSlotBlockerMask = 19;

// Laid directly over guest memory, so it has to stay two packed 32-bit floats.
struct V2 {
  float x, y;
};

}  // namespace

void WorldIndexInsert(X86Context& c, uint32_t object) {
  kNavStampObject(c, object, 1);
  c.ecx = object;
}
GUEST_ROUTINE(0x637E3, WorldIndexInsert, Cdecl);

void WorldIndexRemove(X86Context& c, uint32_t object) {
  kNavStampObject(c, object, 0);
  c.ecx = object;
}
GUEST_ROUTINE(0x637F1, WorldIndexRemove, Cdecl);

void NavStampObject(X86Context& c, uint32_t object, uint8_t set) {
  guest::StackFrame frame(c);
  if (memory::Ref<GameObject>(object).stateMaskLow & kMaskRectangle) {
    const uint32_t centre = frame.Alloc(8), rect = frame.Alloc(sizeof(math::OrientedRect));
    memory::StoreF32(centre, memory::LoadF32(Slot(c, object, kSlotPosition)));
    memory::StoreF32(centre + 4, memory::LoadF32(Slot(c, object, kSlotPosition) + 4));
    const uint32_t heading = Slot(c, object, kSlotHeading) & 0xFFFF;
    const float radius =
        float(guest::CallAt<Thiscall, double(uint32_t)>(c, VirtualSlot(object, kSlotRadius), object));
    kOrientedRectConstruct(c, rect, centre, radius, object + offsetof(GameObject, rectHalfSize), heading);
    kNavStampRect(c, rect, Slot(c, object, kSlotBlockerMask), set);
    return;
  }
  const uint32_t mask = Slot(c, object, kSlotBlockerMask);
  const float radius = float(guest::CallAt<Thiscall, double(uint32_t)>(c, VirtualSlot(object, kSlotRadius), object));
  kNavStampFootprint(c, Slot(c, object, kSlotPosition), radius, mask, set);
}
GUEST_ROUTINE(0x63745, NavStampObject, Cdecl);

// Marks the centre cell and cells along the four edges; the interior is not filled. Since the
// centre is stamped apart from the edges, a rectangle of no size still marks one cell.
void NavStampRect(X86Context& c, uint32_t rect, uint32_t mask, uint8_t set) {
  const NavGrid* g = Grid();
  if (g == nullptr) return;
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(8), cells = frame.Alloc(8), vec = frame.Alloc(8);
  const math::OrientedRect r = memory::Ref<math::OrientedRect>(rect);
  auto stamp = [&](V2 p) {
    memory::Ref<V2>(point) = p;
    StampCell(*g, kNavPointToCell(c, point, cells, cells + 4), mask, set != 0);
  };
  auto length = [&](V2 v) {
    memory::Ref<V2>(vec) = v;
    return kVec2fLength(c, vec);
  };
  stamp({r.x, r.y});
  const V2 a = {r.e0 * r.axis0x, r.e0 * r.axis0y}, b = {r.e1 * r.axis1x, r.e1 * r.axis1y};
  // The corners go round in order, so neighbours in the array share an edge. Half sizes 2 and 1 on
  // upright axes about the origin give (-2, 1), (2, 1), (2, -1), (-2, -1).
  V2 k[4] = {{r.x - a.x + b.x, r.y - a.y + b.y},
             {r.x + a.x + b.x, r.y + a.y + b.y},
             {r.x + a.x - b.x, r.y + a.y - b.y},
             {r.x - a.x - b.x, r.y - a.y - b.y}};
  const float s = kNavOutlineStep();
  // Gives a vector of length s pointing along the edge. It divides by the length, so callers first
  // make sure that this is above zero.
  auto unitTimesS = [&](V2 from, V2 to) {
    const V2 d = {to.x - from.x, to.y - from.y};
    const double l = length(d);
    return V2{float(fpu::Round(c, fpu::Round(c, d.x / l) * s)), float(fpu::Round(c, fpu::Round(c, d.y / l) * s))};
  };
  // For a mask of exactly 4, a side length of 72 or more is drawn in by one step at both ends:
  // with a step of 8, 100 becomes 84. Both lengths are measured before any corner moves.
  if ((mask & 0xFFFF) == 4) {
    const int64_t l1 = TruncInt64(length({k[1].x - k[0].x, k[1].y - k[0].y}));
    const int64_t l2 = TruncInt64(length({k[2].x - k[1].x, k[2].y - k[1].y}));
    if (l1 >= 72) {
      const V2 u = unitTimesS(k[0], k[1]);
      for (int i : {0, 3}) k[i] = {k[i].x + u.x, k[i].y + u.y};
      for (int i : {1, 2}) k[i] = {k[i].x - u.x, k[i].y - u.y};
    }
    if (l2 >= 72) {
      const V2 v = unitTimesS(k[1], k[2]);
      for (int i : {0, 1}) k[i] = {k[i].x + v.x, k[i].y + v.y};
      for (int i : {2, 3}) k[i] = {k[i].x - v.x, k[i].y - v.y};
    }
  }
  // An edge of length 20 with a step of 8 is stamped at 0, 8 and 16; its end is left to the next
  // edge, which starts there. Edges of zero length are skipped before the division.
  for (int e = 0; e < 4; ++e) {
    const V2 from = k[e], to = k[(e + 1) % 4];
    const double l = length({to.x - from.x, to.y - from.y});
    if (!(l > 0)) continue;
    const V2 d = unitTimesS(from, to);
    V2 p = from;
    for (double t = 0; l > t; t = fpu::Round(c, t + s)) {
      stamp(p);
      p = {p.x + d.x, p.y + d.y};
    }
  }
}
GUEST_ROUTINE(0x62893, NavStampRect, Cdecl);

void NavStampFootprint(X86Context& c, uint32_t position, float radius, uint32_t mask, uint8_t set) {
  const NavGrid* g = Grid();
  if (g == nullptr) return;
  guest::StackFrame frame(c);
  const uint32_t cells = frame.Alloc(8), point = frame.Alloc(8);
  const int32_t anchor = kNavFootprintCell(c, position, radius, cells, cells + 4);
  StampCell(*g, anchor, mask, set != 0);
  const int32_t column = int32_t(memory::Load32(cells)), row = int32_t(memory::Load32(cells + 4));
  if (!(mask & 0x10)) {
    // At n = 0 the gap is 0 and the square is the anchor cell again; at n = 3 the gap is 1 and x
    // would have to run from column + 1 up to column - 2.
    const int32_t n = TruncToward(fpu::Round(c, fpu::Round(c, double(radius) * double(math::kTwo())) * double(kNavRadiusCells())));
    const int32_t gap = (n - 1) / 2;
    // The square runs upward from column + g to column + g - n: empty for n > 0.
    for (int64_t x = int64_t(column) + gap; x <= int64_t(column) + gap - n; ++x)
      for (int64_t y = int64_t(row) + gap; y <= int64_t(row) + gap - n; ++y)
        if (x >= 0 && x < g->width && y >= 0 && y < g->height) StampCell(*g, int32_t(y * g->width + x), mask, set != 0);
    return;
  }
  // With bit 0x10 set, the neighbours are tested one by one, by distance in x and y. Offsets of 3
  // and 4 give a distance of 5, so a reach of exactly 5 does not stamp the cell.
  const double reach = fpu::Round(c, double(radius) + double(kOverlapMargin()));
  const math::Vec3f at = memory::Ref<math::Vec3f>(position);
  for (int dir = 0; dir < 8; ++dir) {
    const int32_t x = column + kNavStepColumn[dir], y = row + kNavStepRow[dir];
    if (x < 0 || x >= g->width || y < 0 || y >= g->height) continue;
    kNavCoordsToPoint(c, point, x, y);
    const double dx = fpu::Round(c, double(memory::LoadF32(point)) - at.x);
    const double dy = fpu::Round(c, double(memory::LoadF32(point + 4)) - at.y);
    const double d = std::sqrt(fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy)));
    if (reach > d) StampCell(*g, y * g->width + x, mask, set != 0);
  }
}
GUEST_ROUTINE(0x62D3C, NavStampFootprint, Cdecl);

// Index 23 in a grid 10 wide is column 3, row 2; the origin is added in cells, before scaling.
// Without a grid x and y are left unwritten and 0 is returned.
int32_t NavCellToPointInt(int32_t index, uint32_t x, uint32_t y) {
  const NavGrid* g = Grid();
  if (g == nullptr) return 0;
  const int32_t column = index % g->width, row = index / g->width;
  memory::Store32(x, uint32_t((column + g->originColumn) * kNavCellSize));
  memory::Store32(y, uint32_t((row + g->originRow) * kNavCellSize));
  return int32_t(memory::Load32(y));
}
GUEST_ROUTINE(0x61F16, NavCellToPointInt, Cdecl);

uint32_t NavCellToPoint(uint32_t result, int32_t index) {
  const NavGrid* g = Grid();
  if (g == nullptr) return result;
  const int32_t column = index % g->width, row = index / g->width;
  memory::StoreF32(result, float((column + g->originColumn) * kNavCellSize));
  memory::StoreF32(result + 4, float((row + g->originRow) * kNavCellSize));
  return result;
}
GUEST_ROUTINE(0x61F51, NavCellToPoint, Cdecl);

uint32_t NavCoordsToPoint(uint32_t result, int32_t column, int32_t row) {
  const NavGrid* g = Grid();
  if (g == nullptr) return result;
  memory::StoreF32(result, float((column + g->originColumn) * kNavCellSize));
  memory::StoreF32(result + 4, float((row + g->originRow) * kNavCellSize));
  return result;
}
GUEST_ROUTINE(0x61F9F, NavCoordsToPoint, Cdecl);

// Adding the half picks the nearest cell point, the reverse of NavCoordsToPoint: a scaled
// coordinate of 7.6 with origin 5 gives 2.6 + 0.5 = 3.1, cell 3.
int32_t NavPointToCell(X86Context& c, uint32_t point, uint32_t column, uint32_t row) {
  const NavGrid* g = Grid();
  if (g == nullptr) return 0;
  const double k = kNavInverseCellSize(), half = math::kHalf();
  const int32_t x = TruncToward(fpu::Round(c, fpu::Round(c, fpu::Round(c, memory::LoadF32(point) * k) - g->originColumn) + half));
  const int32_t y = TruncToward(fpu::Round(c, fpu::Round(c, fpu::Round(c, memory::LoadF32(point + 4) * k) - g->originRow) + half));
  memory::Store32(column, uint32_t(x));
  memory::Store32(row, uint32_t(y));
  // Unsigned arithmetic lets the product wrap without undefined behaviour. The combined index
  // alone is clamped; column and row are stored as computed and may lie outside the grid.
  const int64_t index = int64_t(int32_t(uint32_t(y) * uint32_t(g->width) + uint32_t(x)));
  const int64_t count = int64_t(g->width) * g->height;
  if (index < 0) return 0;
  if (index >= count) return int32_t(count - 1);
  return int32_t(index);
}
GUEST_ROUTINE(0x61FE4, NavPointToCell, Cdecl);

int32_t NavPositionToCell(X86Context& c, uint32_t position, uint32_t column, uint32_t row) {
  guest::StackFrame frame(c);
  const uint32_t copy = frame.Alloc(8);
  memory::MoveInGuest(copy, position, 8);
  return kNavPointToCell(c, copy, column, row);
}
GUEST_ROUTINE(0x6206A, NavPositionToCell, Cdecl);

int32_t NavFootprintCell(X86Context& c, uint32_t position, float radius, uint32_t column, uint32_t row) {
  const double r2 = fpu::Round(c, double(radius) * double(math::kTwo()));
  const int32_t n = TruncToward(fpu::Round(c, r2 * double(kNavRadiusCells())));
  // An odd n moves the point before the lookup, an even one does not: 1 - 3 = -2 is even, 1 - 2 =
  // -1 is odd. The 64-bit subtraction cannot overflow at INT32_MIN.
  const double shift = ((1 - int64_t(n)) % 2 == 0) ? fpu::Round(c, double(math::kHalf()) * kNavHalfCellShift()) : 0.0;
  guest::StackFrame frame(c);
  const uint32_t moved = frame.Alloc(12);
  const math::Vec3f at = memory::Ref<math::Vec3f>(position);
  memory::Ref<math::Vec3f>(moved) = {float(fpu::Round(c, at.x + shift)), float(fpu::Round(c, at.y + shift)), at.z};
  return kNavPositionToCell(c, moved, column, row);
}
GUEST_ROUTINE(0x62099, NavFootprintCell, Cdecl);

// The order of the tests matters. A missing grid or bad index is blocked even for `except`; a zero
// low byte blocks unless option 0x400 is on; a nonzero top byte blocks whatever `ignore` says.
// Past these, 0x00040001 is free with ignore 4 and blocked with ignore 0.
bool NavIsCellBlocked(int32_t index, uint32_t ignore, int32_t except) {
  const NavGrid* g = Grid();
  if (g == nullptr || index < 0 || int64_t(index) >= int64_t(g->width) * g->height) return true;
  const uint32_t cell = memory::Load32(g->cells + 4 * uint32_t(index));
  if (!(NavOptions & 0x400) && (cell & 0xFF) == 0 && index != except) return true;
  if (cell > 0x00FFFFFF) return index != except;
  if (index == except) return false;
  return ((cell >> 16) & ~ignore) != 0;
}
GUEST_ROUTINE(0x62127, NavIsCellBlocked, Cdecl);

bool NavIsPositionBlocked(X86Context& c, uint32_t position, uint32_t ignore, int32_t except) {
  guest::StackFrame frame(c);
  const uint32_t cells = frame.Alloc(8);
  // The conversion clamps its index, so a position past the grid's end tests the last cell.
  // Without a grid it yields cell 0, which the test then reports as blocked.
  return kNavIsCellBlocked(c, kNavPositionToCell(c, position, cells, cells + 4), ignore, except);
}
GUEST_ROUTINE(0x6216F, NavIsPositionBlocked, Cdecl);

}  // namespace core
