// Named paths: parsing, preparation, the path table, the merge of paths whose ends meet, and
// the distance from a point to the nearest path edge.

#include "title/session/named_paths.h"

#include <cmath>
#include <cstdlib>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"
#include "title/core/guest_text.h"
#include "title/libs/entries.h"
#include "title/math/constants.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// Keywords, formats and the tag of the property lines (texts of the image).
constexpr uint32_t kPathNameKeyword = 0x1B8E80;
constexpr uint32_t kPathSpecialName = 0x1B8E78;
constexpr uint32_t kPathClosedKeyword = 0x1B8E6C;
constexpr uint32_t kPathClosedFormat = 0x1B8E5C;
constexpr uint32_t kPathIgnoredKeyword = 0x1B8E50;
constexpr uint32_t kPathIgnoredFormat = 0x1B8E44;
constexpr uint32_t kPathCountFormat = 0x1B8E38;
constexpr uint32_t kPathPointFormat = 0x1B8E20;
constexpr uint32_t kPathPointTag = 0x1B8E2C;

// Ends closer than this count as meeting, both when MergePaths picks a partner and when it tests
// whether the joined path closes into a ring.
constexpr guest::ImageConstant<float, 0x1B4B3C> kPathsMeetDistance;
constexpr guest::ImageConstant<float, 0x1B7B58> kPathsFarthest;
constexpr guest::ImageConstant<float, 0x1B821C> kPathsInsideShare;
constexpr guest::ImageConstant<float, 0x1B7B3C> kPathsShortest;

Path& PathRef(uint32_t p) { return memory::Ref<Path>(p); }
uint32_t TableSlot(int32_t i) { return kPathTable + 4 * uint32_t(i); }
uint32_t PathAt(int32_t i) { return memory::Load32(TableSlot(i)); }
// Point i lies 64 * i bytes into the array, so point 3 is at points + 192. The index is not
// checked here.
uint32_t PointAddress(uint32_t path, int32_t i) { return PathRef(path).points + sizeof(PathPoint) * uint32_t(i); }
PathPoint& PointOf(uint32_t path, int32_t i) { return memory::Ref<PathPoint>(PointAddress(path, i)); }

// Preparing reads a neighbour of the first and the last point: a path without points, or an
// open path of one point, would read outside its array. Such a path is neither prepared nor
// registered.
bool CanPrepare(uint32_t path) {
  const Path& p = PathRef(path);
  return p.count > 0 && !(p.closed == 0 && p.count == 1);
}

// Each product and sum is rounded on its own, so regrouping the terms could change the last bits
// of the result.
double Dot3(X86Context& c, const Vec3f& a, const Vec3f& b) {
  const double xy = fpu::Round(c, fpu::Round(c, double(a.x) * b.x) + fpu::Round(c, double(a.y) * b.y));
  return fpu::Round(c, xy + fpu::Round(c, double(a.z) * b.z));
}

// Gives b - a, the vector from a to b; note that the end comes first in the arguments.
Vec3f Difference(X86Context& c, const Vec3f& b, const Vec3f& a) {
  return {float(fpu::Round(c, double(b.x) - a.x)), float(fpu::Round(c, double(b.y) - a.y)),
          float(fpu::Round(c, double(b.z) - a.z))};
}

// The mitre of two sides: their sum, normalised.
void Mitre(X86Context& c, uint32_t out, const Vec3f& a, const Vec3f& b) {
  memory::Ref<Vec3f>(out) = {float(fpu::Round(c, double(a.x) + b.x)), float(fpu::Round(c, double(a.y) + b.y)),
                             float(fpu::Round(c, double(a.z) + b.z))};
  math::kVec3Normalize(c, out);
}

// Measures how sharply the path turns between two unit sides: 0 when it runs straight on, 1 at a
// right angle. Turns beyond a right angle have a negative dot product, which is clamped, so they
// also give 1.
double Bend(X86Context& c, const Vec3f& previous, const Vec3f& side) {
  double p = Dot3(c, previous, side);
  if (p < 0.0) p = 0.0;
  return fpu::Round(c, math::kOne() - p);
}

// Reads the point lines that follow the count line. A negative count asks for the points in
// reverse: with -3, point 0 comes from the third line and point 2 from the first, and the stored
// count becomes 3.
void ReadPoints(X86Context& c, uint32_t self, uint32_t properties, uint32_t& line) {
  Path& p = PathRef(self);
  int32_t count = p.count;
  const bool reversed = count < 0;
  if (reversed) count = -count;
  p.count = count;
  p.points = core::kAllocWithTag(c, uint32_t(count) * sizeof(PathPoint), kPathPointTag);
  for (int32_t j = 0; j < count; ++j) {
    const int32_t row = reversed ? count - 1 - j : j;
    const uint32_t text = memory::Load32(properties + 4 * (line + 1 + uint32_t(row)));
    const uint32_t point = PointAddress(self, j);
    core::ScanGuest(text, kPathPointFormat, {point, point + 4, point + 8});
    PointOf(self, j).index = j;
  }
  // Moves past the point lines, so that the caller's own increment lands on the line after the
  // last point.
  line += uint32_t(count);
}

}  // namespace

// The table has room for 300 paths: a further one is refused (0) and left to its maker.
uint32_t RegisterPath(X86Context& c, uint32_t path) {
  (void)c;
  if (PathCount >= kPathCapacity) {
    log::Print(log::kError, "game: the level has more than %d paths; a path is left out", kPathCapacity);
    return 0;
  }
  memory::Store32(TableSlot(PathCount), path);
  PathCount = PathCount + 1;
  return path;
}
GUEST_ROUTINE(0x49CD6, RegisterPath, Cdecl);

// Ignores case and returns the first match in table order, or -1 when no path has the name.
int32_t FindPathByName(uint32_t name) {
  for (int32_t i = 0; i < PathCount; ++i)
    if (core::GuestStricmp(PathRef(PathAt(i)).name, name) == 0) return i;
  return -1;
}
GUEST_ROUTINE(0x49CEE, FindPathByName, Cdecl);

uint32_t GetPath(int32_t index) {
  if (index < 0 || index >= PathCount) return 0;
  return PathAt(index);
}
GUEST_ROUTINE(0x49D68, GetPath, Cdecl);

// The point number wraps round the path: n = 7 on a path of five points gives point 2. The path
// index is used unchecked and must name a registered path.
uint32_t PathPointAt(X86Context& c, int32_t path, int32_t n) {
  const uint32_t p = PathAt(path);
  return PointAddress(p, int32_t(runtime::RemainderUnsigned(c, uint32_t(n), uint32_t(PathRef(p).count))));
}
GUEST_ROUTINE(0x49D4C, PathPointAt, Cdecl);

void PathFollower::Init(uint32_t self, uint32_t name, uint32_t position) {
  memory::FillGuest(self, 0, sizeof(PathFollower));
  PathFollower& f = memory::Ref<PathFollower>(self);
  // Name and position are kept as addresses, so FindNearestPoint measures from the coordinates
  // that are there when it is called.
  f.name = name;
  f.position = position;
  // The fill left 0 here, which is a valid index, so "none" has to be written as -1.
  f.path = -1;
  f.point = -1;
}
GUEST_ROUTINE(0x49D23, PathFollower::Init, Cdecl);

// Needs a valid table index in path beforehand, and a path with at least one point, because point
// 0 is measured before the loop. At equal distances the lower index is kept.
void PathFollower::FindNearestPoint(X86Context& c, uint32_t self) {
  PathFollower& f = memory::Ref<PathFollower>(self);
  const uint32_t path = PathAt(f.path);
  int32_t best = 0;
  double bestDistance = math::kVec3Distance(c, f.position, PointAddress(path, 0));
  for (int32_t i = 1; i < PathRef(path).count; ++i) {
    const double d = math::kVec3Distance(c, f.position, PointAddress(path, i));
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  f.point = best;
  f.placed = 1;
}
GUEST_ROUTINE(0x4A1E4, PathFollower::FindNearestPoint, Cdecl);

uint32_t Path::ConstructFromProperties(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e,
                                       uint32_t properties) {
  (void)a;
  (void)b;
  (void)d;
  (void)e;
  Path& p = PathRef(self);
  p.name = 0;
  p.count = 0;
  p.flags = 0;
  p.points = 0;
  p.closed = -1;
  for (uint32_t line = 0;; ++line) {
    const uint32_t text = memory::Load32(properties + 4 * line);
    if (text == 0) break;
    if (crt::kStrstr(c, text, kPathNameKeyword) != 0) {
      // The name is not copied: it points just past the '=' in the property line, so that text has
      // to outlive the path and any path joined from it.
      p.name = libs::kStrchr(c, text, '=') + 1;
      if (core::GuestStricmp(p.name, kPathSpecialName) == 0) p.flags |= 1;
    } else if (crt::kStrstr(c, text, kPathClosedKeyword) != 0) {
      core::ScanGuest(text, kPathClosedFormat, {self + uint32_t(offsetof(Path, closed))});
    } else if (crt::kStrstr(c, text, kPathIgnoredKeyword) != 0) {
      // The value is scanned into a scratch slot on the guest stack and dropped.
      guest::StackFrame frame(c);
      core::ScanGuest(text, kPathIgnoredFormat, {frame.Alloc(8)});
    } else if (core::ScanGuest(text, kPathCountFormat, {self + uint32_t(offsetof(Path, count))}) != 0) {
      ReadPoints(c, self, properties, line);
    }
  }
  // A path with too few points is left unprepared here. CreatePath makes the same test afterwards
  // and destroys it.
  if (CanPrepare(self)) Prepare(c, self);
  return self;
}
GUEST_ROUTINE(0x4A52B, Path::ConstructFromProperties, Thiscall);

// Builds a new path from the first path followed by the second, leaving both sources untouched.
// Only positions are copied; directions, lengths and bends are worked out again by Prepare,
// because they change at the seam.
uint32_t Path::ConstructJoined(X86Context& c, uint32_t self, uint32_t first, uint32_t second, int32_t closed) {
  const Path a = PathRef(first), b = PathRef(second);
  Path& p = PathRef(self);
  p.name = a.name;
  p.flags = a.flags;
  p.closed = closed != 0 ? 1 : a.closed;
  // The meeting point is kept once, and in a ring the second path's last point is dropped too,
  // since it meets the first path's start. Paths of 4 and 3 points give 6 points when open and 5
  // when closed.
  p.count = a.count + b.count - 1 - (closed != 0 ? 1 : 0);
  p.points = core::kAllocWithTag(c, uint32_t(p.count) * sizeof(PathPoint), kPathPointTag);
  int32_t n = 0;
  // Stops before the first path's last point, whose place the second path's first point takes.
  for (int32_t i = 0; i + 1 < a.count; ++i, ++n) {
    PointOf(self, n).position = PointOf(first, i).position;
    PointOf(self, n).index = n;
  }
  for (int32_t i = 0; i < b.count - (closed != 0 ? 1 : 0); ++i, ++n) {
    PointOf(self, n).position = PointOf(second, i).position;
    PointOf(self, n).index = n;
  }
  if (CanPrepare(self)) Prepare(c, self);
  return self;
}
GUEST_ROUTINE(0x4A6E7, Path::ConstructJoined, Thiscall);

// Derives everything but position and index from the positions, in one pass, so it must run again
// if a point moves. For a closed square with sides of 10, along is 0, 10, 20, 30 and total is 40.
// The same four points left open total 30. Needs a path that passes CanPrepare.
void Path::Prepare(X86Context& c, uint32_t self) {
  const int32_t n = PathRef(self).count;
  const int32_t closed = PathRef(self).closed;
  guest::StackFrame frame(c);
  const uint32_t up = frame.New<Vec3f>().address;
  memory::Ref<Vec3f>(up) = {0.0f, 0.0f, math::kOne()};
  double total = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    // The last point takes point 0 as its neighbour, on open paths as well.
    const int32_t next = i == n - 1 ? 0 : i + 1;
    PathPoint& point = PointOf(self, i);
    point.direction = Difference(c, PointOf(self, next).position, point.position);
    const uint32_t direction = PointAddress(self, i) + offsetof(PathPoint, direction);
    if (next != 0 || closed != 0) {
      const double length = math::kVec3Normalize(c, direction);
      point.segment = float(length);
      point.along = float(total);
      // Adds the stored float rather than the unrounded length, so total agrees with the segments
      // as they are kept.
      total = fpu::Round(c, total + point.segment);
    } else {
      // The end of an open path has no edge after it, so it adds nothing to the total and its
      // direction is not normalised.
      point.segment = 0.0f;
      point.along = float(total);
    }
    const uint32_t side = PointAddress(self, i) + offsetof(PathPoint, side);
    math::kVec3fCross(c, side, direction, up);
    math::kVec3Normalize(c, side);
    const uint32_t averaged = PointAddress(self, i) + offsetof(PathPoint, averaged);
    if (closed == 0 && i == 0) {
      point.averaged = point.side;
    } else if (closed == 0 && i == n - 1) {
      // The last point's own side comes from a direction back to point 0, which is no edge of an
      // open path, so the side of the edge before it is used.
      point.averaged = PointOf(self, i - 1).side;
    } else if (i > 0) {
      const Vec3f previous = PointOf(self, i - 1).side;
      point.bend = float(Bend(c, previous, point.side));
      Mitre(c, averaged, previous, point.side);
    }
  }
  // Point 0 of a closed path needs the side of the last point, which exists only once the loop has
  // finished.
  if (closed != 0) {
    const Vec3f last = PointOf(self, n - 1).side;
    PathPoint& first = PointOf(self, 0);
    first.bend = float(Bend(c, last, first.side));
    Mitre(c, PointAddress(self, 0) + offsetof(PathPoint, averaged), first.side, last);
  }
  PathRef(self).total = float(total);
}
GUEST_ROUTINE(0x4A25E, Path::Prepare, Thiscall);

// Frees the point array and, if bit 0 of flags is set, the path itself. The name is left alone
// because it belongs to the property text, which is why a joined path can go on using the name of
// a deleted one.
uint32_t Path::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  core::kMemFreeUncounted(c, PathRef(self).points);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x49DB8, Path::DeletingDestructor, Thiscall);

// The table takes over the new path on success. If memory runs out, the points are too few or the
// table is full, the result is 0 and nothing stays allocated.
uint32_t CreatePath(X86Context& c, uint32_t a, uint32_t b, uint32_t d, uint32_t e, uint32_t properties) {
  const uint32_t block = core::kOperatorNew(c, sizeof(Path));
  if (block == 0) return 0;
  const uint32_t path = Path::ConstructFromProperties(c, block, a, b, d, e, properties);
  if (!CanPrepare(path)) {
    log::Print(log::kError, "game: a path entity has too few points; it is left out");
    Path::DeletingDestructor(c, path, 1);
    return 0;
  }
  if (RegisterPath(c, path) == 0) {
    Path::DeletingDestructor(c, path, 1);
    return 0;
  }
  return path;
}
GUEST_ROUTINE(0x4A7CC, CreatePath, Cdecl);

void RemovePath(X86Context& c, uint32_t path) {
  const int32_t count = PathCount;
  int32_t i = 0;
  while (i < count && PathAt(i) != path) ++i;
  // A path that is not in the table is left alone and not freed.
  if (i == count) return;
  Path::DeletingDestructor(c, path, 1);
  // Closes the gap and keeps the order: removing index 1 of 4 moves 2 and 3 down to 1 and 2. An
  // index held for a later path therefore names a different one afterwards.
  for (int32_t j = i; j + 1 < count; ++j) memory::Store32(TableSlot(j), PathAt(j + 1));
  PathCount = count - 1;
}
GUEST_ROUTINE(0x49DD8, RemovePath, Cdecl);

void ClearPaths(X86Context& c) {
  for (int32_t i = 0; i < PathCount; ++i) Path::DeletingDestructor(c, PathAt(i), 1);
  PathCount = 0;
}
GUEST_ROUTINE(0x4A4FC, ClearPaths, Cdecl);

// Joins each path to the nearest path of the same name and closed value that starts where it ends,
// until no pair is left. Names are compared with case here, unlike in FindPathByName. Each join
// removes two paths and adds at most one, so the loop ends.
void MergePaths(X86Context& c) {
  int32_t i = 0;
  while (i < PathCount) {
    const uint32_t a = PathAt(i);
    uint32_t partner = 0;
    double best = kPathsFarthest();
    for (int32_t j = 0; j < PathCount; ++j) {
      const uint32_t b = PathAt(j);
      if (j == i || PathRef(b).closed != PathRef(a).closed) continue;
      if (core::GuestStrcmp(PathRef(a).name, PathRef(b).name) != 0) continue;
      const double d = math::kVec3Distance(c, PointAddress(a, PathRef(a).count - 1), PointAddress(b, 0));
      if (d < kPathsMeetDistance() && d < best) {
        best = d;
        partner = b;
      }
    }
    if (partner == 0) {
      ++i;
      continue;
    }
    // Measured, like the join below, before the two paths are removed, because removal frees their
    // points.
    const double back = math::kVec3Distance(c, PointAddress(a, 0), PointAddress(partner, PathRef(partner).count - 1));
    const int32_t closed = back < kPathsMeetDistance() ? 1 : 0;
    uint32_t joined = core::kOperatorNew(c, sizeof(Path));
    if (joined != 0) joined = Path::ConstructJoined(c, joined, a, partner, closed);
    RemovePath(c, a);
    RemovePath(c, partner);
    if (joined != 0) {
      if (!CanPrepare(joined)) {
        log::Print(log::kError, "game: two joined paths leave too few points; both are left out");
        Path::DeletingDestructor(c, joined, 1);
      } else {
        RegisterPath(c, joined);
      }
    }
    // The removals have shifted the table and the joined path may meet a further one, so the
    // search starts again from the first slot.
    i = 0;
  }
}
GUEST_ROUTINE(0x4A80F, MergePaths, Cdecl);

double Vec2fNorm(X86Context& c, uint32_t self) {
  const float x = memory::LoadF32(self), y = memory::LoadF32(self + 4);
  return std::sqrt(fpu::Round(c, fpu::Round(c, double(x) * x) + fpu::Round(c, double(y) * y)));
}
GUEST_ROUTINE(0x49D83, Vec2fNorm, Thiscall);

// Works in x and y only. Returns the distance to the nearest edge as a fraction of radius and
// writes a unit normal to out, or returns kSmallThreshold when the point is on an edge or nearest
// to one on its negative side. A name limits the search to paths of that name, ignoring case; 0
// searches them all.
double NearestPathEdge(X86Context& c, uint32_t position, float radius, uint32_t out, uint32_t name) {
  struct Flat {
    double x, y;
  };
  const Vec3f p = memory::Ref<Vec3f>(position);
  double dPlus = fpu::Round(c, double(radius) * math::kTwo());
  double dMinus = fpu::Round(c, dPlus * kPathsInsideShare());
  Flat nPlus{0, 0}, nMinus{0, 0};
  const auto write = [&](const Flat& n) {
    if (out != 0) memory::Ref<Vec3f>(out) = {float(n.x), float(n.y), 0.0f};
  };
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(8), u = frame.Alloc(8), offset = frame.Alloc(8);
  for (int32_t t = 0; t < PathCount; ++t) {
    const uint32_t path = PathAt(t);
    if (name != 0 && core::GuestStricmp(PathRef(path).name, name) != 0) continue;
    const int32_t count = PathRef(path).count;
    // Four points have four edges when closed and three when open; the remainder below leads the
    // last closed edge back to point 0.
    const int32_t segments = PathRef(path).closed != 0 ? count : count - 1;
    for (int32_t j = 0; j < segments; ++j) {
      const Vec3f a = PointOf(path, j).position, b = PointOf(path, (j + 1) % count).position;
      const float dx = float(fpu::Round(c, double(b.x) - a.x)), dy = float(fpu::Round(c, double(b.y) - a.y));
      // An edge this short in both axes gives no dependable direction. Height is not considered,
      // so a vertical edge is skipped as well.
      if (std::fabs(dx) < kPathsShortest() && std::fabs(dy) < kPathsShortest()) continue;
      memory::StoreF32(d, dx);
      memory::StoreF32(d + 4, dy);
      math::kVec2fNormalize(c, d, u);
      const double ux = memory::LoadF32(u), uy = memory::LoadF32(u + 4);
      // The edge's side normal, to the right of travel. For an edge from (0,0) to (10,0) it is
      // (0,-1), so the point (5,-2) gets s = 2 and (5,2) gets s = -2.
      const Flat m{uy, -ux};
      const double pax = fpu::Round(c, double(p.x) - a.x), pay = fpu::Round(c, double(p.y) - a.y);
      const double pbx = fpu::Round(c, double(p.x) - b.x), pby = fpu::Round(c, double(p.y) - b.y);
      const double ta = fpu::Round(c, fpu::Round(c, pax * ux) + fpu::Round(c, pay * uy));
      const double tb = fpu::Round(c, fpu::Round(c, pbx * ux) + fpu::Round(c, pby * uy));
      const double s = fpu::Round(c, fpu::Round(c, pax * m.x) + fpu::Round(c, pay * m.y));
      // ta and tb are the point's offsets along the edge from its two ends. Opposite signs mean it
      // lies beside the edge: at x = 5 on that edge they are 5 and -5. Equal signs mean it lies
      // beyond an end.
      if (fpu::Round(c, ta * tb) <= 0.0) {
        // On the edge itself nothing can be nearer, so the remaining edges are not examined.
        if (std::fabs(s) < math::kTinyThreshold()) {
          write(m);
          return math::kSmallThreshold();
        }
        if (s < 0.0 && s > dMinus) {
          dMinus = s;
          nMinus = m;
        } else if (s >= 0.0 && s < dPlus) {
          dPlus = s;
          nPlus = m;
        }
      } else if (s >= 0.0) {
        // Beyond an end, the nearer corner counts and the normal points from that corner to the
        // point. The division by r holds because a point exactly on a corner makes ta or tb zero
        // and takes the branch above.
        for (const Vec3f& e : {a, b}) {
          const float ex = float(fpu::Round(c, double(p.x) - e.x)), ey = float(fpu::Round(c, double(p.y) - e.y));
          memory::StoreF32(offset, ex);
          memory::StoreF32(offset + 4, ey);
          const double r = Vec2fNorm(c, offset);
          if (r < dPlus) {
            dPlus = r;
            const double k = fpu::Round(c, math::kOne() / r);
            nPlus = {fpu::Round(c, ex * k), fpu::Round(c, ey * k)};
          }
        }
      }
    }
  }
  // The negative side wins when its nearest edge is closer than the best distance on the positive
  // side.
  if (dMinus > -dPlus) {
    write(nMinus);
    return math::kSmallThreshold();
  }
  write(nPlus);
  // With radius 4, a point 3 away gives 0.75. If nothing lowered dPlus, the result is kTwo() and
  // the normal is zero.
  return fpu::Round(c, dPlus / radius);
}
GUEST_ROUTINE(0x49E29, NearestPathEdge, Cdecl);

}  // namespace session
