/*
 * Finds the floor at or around a point by turning the point into each nearby patch's own rotated
 * sample grid and reading the heights or flags there. The point query walks the list of the one
 * grid cell that holds the point. The radius queries first collect the patches touching a box into
 * a zero-ended list in guest memory, then scan a window of samples in each. They advance
 * FloorQueryStamp beforehand, and patches keep the stamp, so a patch lying in several cells is
 * listed once. Disabled patches are passed over on both paths.
 */
#include "title/scene/floor_patches.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/scene/level_geometry.h"

namespace scene {
namespace {

// A world coordinate's floor cell: the product is an x87 step; floor and the truncating
// conversion are the C runtime's.
int32_t FloorCellOf(X86Context& c, float v) {
  // Floor comes before the conversion so that values below zero go down a cell: -0.5 becomes -1,
  // not 0.
  return fpu::Truncate(std::floor(fpu::Round(c, double(v) * double(kFloorCellScale()))));
}

// The table is row by row, one 4-byte guest address per cell. Nothing is checked here, so callers
// must first bring the column and row inside the floor.
uint32_t CellList(uint32_t level, int32_t column, int32_t row) {
  const LevelGeometry& g = Level(level);
  return memory::Load32(g.cellTable + 4u * (uint32_t(row) * uint32_t(g.floorWidth) + uint32_t(column)));
}

int32_t ToSampleIndex(float v) { return fpu::Truncate(std::floor(double(v))); }

enum class SphereQuery { Reach, Simple, Flags };

// The three sphere queries share the collection and the window of samples around the point;
// they differ in what a sample must be to count and in what they return.
struct SphereScan {
  X86Context& c;
  uint32_t level;
  // top matters only to Reach and mask only to Flags; the other kinds pass 0 for them.
  float x, y, top, radius;
  uint32_t mask;
  SphereQuery kind;

  // The best height (Reach, Simple), or 1 when a flagged sample was met (Flags).
  int32_t Run() {
    // Must come before the collection, or patches stamped by the previous query would be skipped.
    FloorQueryStamp = FloorQueryStamp + 1;
    guest::StackFrame frame(c);
    const uint32_t list = frame.Alloc(4 * kFloorQueryListWords);
    CollectFloorPatches(c, level, x - radius, y - radius, x + radius, y + radius, list, kFloorQueryListWords);
    // The radius is put into sample units, so distances below compare in grid steps, squared to
    // avoid a root.
    const float rs = radius * kFloorSampleScale();
    const float rs2 = rs * rs;
    // Rounded up so that no sample in reach is missed. A scaled radius of 2.5 gives 3 and a window
    // from cu - 3 to cu + 4; the extra step is there because the point lies between cu and cu + 1.
    const int64_t n = fpu::Truncate(std::ceil(double(rs)));
    int32_t best = kNoFloor;
    for (uint32_t at = list;; at += 4) {
      const uint32_t patch = memory::Load32(at);
      if (patch == 0) break;
      const FloorPatch& p = Patch(patch);
      const HeightField& f = Field(p.field);
      // An upper bound for the whole patch, which lets it be skipped without reading a sample.
      const int32_t highest = WrapAdd(p.base, f.highest);
      if (kind == SphereQuery::Flags) {
        if (!(highest > kNoFloor)) continue;
      } else {
        // A patch that cannot beat the best height so far is skipped, and for Reach also one whose
        // lowest sample is already above top.
        if (!(best < highest)) continue;
        if (kind == SphereQuery::Reach && top < float(WrapAdd(p.base, f.lowest))) continue;
      }
      const PatchPoint local = PatchLocal(p, x, y);
      const float us = local.u * kFloorSampleScale(), vs = local.v * kFloorSampleScale();
      const int64_t cu = ToSampleIndex(us), cv = ToSampleIndex(vs);
      bool patchDone = false;
      for (int64_t row = cv - n; row <= cv + n + 1 && !patchDone; ++row) {
        // The window may hang over the field's edge; rows and columns outside it are passed over,
        // not clamped.
        if (row < f.firstRow || row > int64_t(f.firstRow) + f.rows - 1) continue;
        for (int64_t column = cu - n; column <= cu + n + 1; ++column) {
          if (column < f.firstColumn || column > int64_t(f.firstColumn) + f.columns - 1) continue;
          const int16_t word = Sample(p.field, int32_t(column - f.firstColumn), int32_t(row - f.firstRow));
          const float dv = float(row) - vs, du = float(column) - us;
          // Strictly inside: a sample exactly at the radius does not count, and a radius of 0
          // finds nothing.
          const bool inside = dv * dv + du * du < rs2;
          if (kind == SphereQuery::Flags) {
            // One matching sample settles a Flags query, so the remaining patches are not looked
            // at.
            if ((int32_t(word) & int32_t(mask)) != 0 && inside) return 1;
            continue;
          }
          const int32_t h = WrapAdd(p.base, SampleHeight(word));
          if (!(h > best) || !inside) continue;
          if (kind == SphereQuery::Reach && float(h) > top) continue;
          best = h;
          // No other sample of this patch can be higher, so both loops end and the next patch is
          // tried.
          if (best >= highest) {
            patchDone = true;
            break;
          }
        }
      }
    }
    return kind == SphereQuery::Flags ? 0 : best;
  }
};

}  // namespace

// Turns a world offset into patch axes with the stored integer cosine and sine, scaled to
// fractions. A mirrored patch has the sign of v reversed. The origin is not applied, so this suits
// directions; PatchLocal handles points.
PatchPoint PatchDirection(const FloorPatch& p, float dx, float dy) {
  const float c = float(p.cosine) * kFloorRotationScale(), s = float(p.sine) * kFloorRotationScale();
  const float u = c * dx + s * dy;
  const float v = (p.flags & kPatchMirrored) ? s * dx - c * dy : c * dy - s * dx;
  return {u, v};
}

PatchPoint PatchLocal(const FloorPatch& p, float x, float y) {
  return PatchDirection(p, x - float(p.originX), y - float(p.originY));
}

// Only the sample at the lower corner of the sample square holding the point counts; there is
// no interpolation.
double FloorHeightAtPoint(X86Context& c, uint32_t level, float x, float y) {
  const LevelGeometry& g = Level(level);
  const int32_t column = WrapSub(FloorCellOf(c, x), g.floorColumn), row = WrapSub(FloorCellOf(c, y), g.floorRow);
  // A point off the grid has no cell list to read, so it is answered before CellList is called.
  if (column < 0 || row < 0 || column >= g.floorWidth || row >= g.floorHeight) return kFloorNoHitValue();
  uint32_t entry = CellList(level, column, row);
  int32_t best = kNoFloor;
  if (memory::Load16(entry) == kEndOfCellList) return kFloorNoHitValue();
  for (;; entry += 2) {
    const uint16_t number = memory::Load16(entry);
    if (number == kEndOfCellList) break;
    const FloorPatch& p = Patch(PatchAt(level, number));
    if (p.flags & kPatchDisabled) continue;
    // Cheap box test before the rotation; a point on the edge still counts.
    if (x < float(p.minX) || y < float(p.minY) || x > float(p.maxX) || y > float(p.maxY)) continue;
    const PatchPoint local = PatchLocal(p, x, y);
    const HeightField& f = Field(p.field);
    const int64_t sampleColumn = int64_t(ToSampleIndex(local.u * kFloorSampleScale())) - f.firstColumn;
    const int64_t sampleRow = int64_t(ToSampleIndex(local.v * kFloorSampleScale())) - f.firstRow;
    if (sampleRow < 0 || sampleRow > int64_t(f.rows) - 1 || sampleColumn < 0 || sampleColumn > int64_t(f.columns) - 1)
      continue;
    const int32_t h = WrapAdd(p.base, SampleHeight(Sample(p.field, int32_t(sampleColumn), int32_t(sampleRow))));
    // Where patches overlap, the highest floor wins, whatever the order of the list.
    if (h > best) best = h;
  }
  // Anything below -100000 is reported as no hit.
  return best >= -100000 ? double(float(best)) : double(kFloorNoHitValue());
}
GUEST_ROUTINE(0x753A0, FloorHeightAtPoint, guest::Cdecl);

// The caller bumps FloorQueryStamp first; a patch already carrying the stamp is not listed
// again.
void CollectFloorPatches(X86Context& c, uint32_t level, float minX, float minY, float maxX, float maxY, uint32_t list,
                         int32_t capacity) {
  const LevelGeometry& g = Level(level);
  int64_t x0 = WrapSub(FloorCellOf(c, minX), g.floorColumn), y0 = WrapSub(FloorCellOf(c, minY), g.floorRow);
  int64_t x1 = WrapSub(FloorCellOf(c, maxX), g.floorColumn), y1 = WrapSub(FloorCellOf(c, maxY), g.floorRow);
  // The box is cut to the grid: columns -2 to 3 become 0 to 3. A box wholly outside leaves the end
  // before the start, so no cell is visited and the list is empty.
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > int64_t(g.floorWidth) - 1) x1 = int64_t(g.floorWidth) - 1;
  if (y1 > int64_t(g.floorHeight) - 1) y1 = int64_t(g.floorHeight) - 1;
  uint32_t out = list;
  int32_t count = 0;
  if (y1 >= y0) {
    for (int64_t row = y0; row <= y1; ++row) {
      for (int64_t column = x0; column <= x1; ++column) {
        for (uint32_t entry = CellList(level, int32_t(column), int32_t(row));; entry += 2) {
          const uint16_t number = memory::Load16(entry);
          if (number == kEndOfCellList) break;
          const uint32_t patch = PatchAt(level, number);
          FloorPatch& p = Patch(patch);
          if (p.stamp == FloorQueryStamp || (p.flags & kPatchDisabled)) continue;
          // Boxes that only touch count as overlapping.
          if (float(p.minX) > maxX || float(p.minY) > maxY || float(p.maxX) < minX || float(p.maxY) < minY) continue;
          p.stamp = FloorQueryStamp;
          memory::Store32(out, patch);
          out += 4;
          // The last word is kept for the closing zero, so a capacity of 4 holds 3 patches. Once
          // full, the search stops and further patches are left out.
          if (++count == capacity - 1) {
            memory::Store32(out, 0);
            return;
          }
        }
      }
    }
  }
  memory::Store32(out, 0);
}
GUEST_ROUTINE(0x75594, CollectFloorPatches, CollectConv);

double FloorHeightAt(X86Context& c, uint32_t level, float x, float y, float z, float radius) {
  // The minimum reach only raises the height limit; the samples are still searched within the
  // caller's own radius.
  const float reach = radius < kFloorMinReach() ? kFloorMinReach() : radius;
  SphereScan scan{c, level, x, y, z + reach, radius, 0, SphereQuery::Reach};
  // With no floor in reach this gives kNoFloor as a number, not the no-hit value that
  // FloorHeightAtPoint returns.
  return float(scan.Run());
}
GUEST_ROUTINE(0x7571A, FloorHeightAt, guest::Cdecl);

// z is not read: the highest floor within the radius at any height.
double FloorHeightAtSimple(X86Context& c, uint32_t level, float x, float y, float, float radius) {
  SphereScan scan{c, level, x, y, 0.0f, radius, 0, SphereQuery::Simple};
  return float(scan.Run());
}
GUEST_ROUTINE(0x759E4, FloorHeightAtSimple, guest::Cdecl);

// z is not read here either: a flagged sample counts at any height.
double QueryFloorPatches(X86Context& c, uint32_t level, float x, float y, float, float radius, uint32_t mask) {
  SphereScan scan{c, level, x, y, 0.0f, radius, mask, SphereQuery::Flags};
  return scan.Run() != 0 ? kFloorOne() : kFloorNoHitValue();
}
GUEST_ROUTINE(0x75C61, QueryFloorPatches, guest::Cdecl);

// A negative blocker index is ignored. The flag is tested while the cell lists are walked, so a
// change shows in the next query without rebuilding them.
void SetFloorPatchEnabled(uint32_t level, int32_t blocker, int32_t enabled) {
  if (blocker < 0) return;
  FloorPatch& p = Patch(PatchAt(level, Blocker(level, blocker).patch));
  if (enabled == 0)
    p.flags |= kPatchDisabled;
  else
    p.flags &= uint16_t(~kPatchDisabled);
}
GUEST_ROUTINE(0x75370, SetFloorPatchEnabled, guest::Cdecl);

}  // namespace scene
