#pragma once
// The level's named paths: point lists that objects follow and that the camera and movement
// code test positions against. Each path entity of a level makes one from its property lines;
// after loading, paths of one name whose ends meet are joined. Every path is registered in one
// table and addressed by its index there.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"

namespace session {

struct PathPoint {
  math::Vec3f position;
  math::Vec3f direction;  // to the next point; unit length except at the end of an open path
  math::Vec3f side;       // unit direction x up
  math::Vec3f averaged;   // mitre of this side and the previous one
  float segment;          // length to the next point
  float along;            // distance from point 0
  float bend;             // 1 - max(0, previous side . side)
  int32_t index;
};
static_assert(sizeof(PathPoint) == 64 && offsetof(PathPoint, segment) == 0x30 && offsetof(PathPoint, index) == 0x3C);

struct Path {
  uint32_t name;    // text; for a parsed path it points into its property line
  int32_t count;    // points
  int32_t closed;   // non-zero: the last point joins the first (-1 unless a line sets it)
  uint32_t flags;   // bit 0: the name is the special one
  float total;      // length
  uint32_t points;  // count x 64 bytes

  static uint32_t ConstructFromProperties(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d,
                                          uint32_t e, uint32_t properties);  // Path::Path(properties)
  static uint32_t ConstructJoined(X86Context& c, uint32_t self, uint32_t first, uint32_t second,
                                  int32_t closed);  // Path::Path(joined)
  static void Prepare(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(Path) == 24 && offsetof(Path, total) == 0x10 && offsetof(Path, points) == 0x14);

struct PathFollower {
  uint32_t position;  // +0x00 pointer to three floats
  uint8_t pad4[13];
  uint8_t placed;     // +0x11 set once the nearest point was found
  uint8_t pad12[2];
  uint32_t name;      // +0x14
  uint8_t pad18[4];
  int32_t path;       // +0x1C index in the table, -1 for none
  int32_t point;      // +0x20 -1 for none
  uint8_t pad24[20];

  static void Init(uint32_t self, uint32_t name, uint32_t position);
  static void FindNearestPoint(X86Context& c, uint32_t self);
};
static_assert(sizeof(PathFollower) == 56 && offsetof(PathFollower, placed) == 0x11 &&
              offsetof(PathFollower, path) == 0x1C && offsetof(PathFollower, point) == 0x20);

inline constexpr int32_t kPathCapacity = 300;
GUEST_DATA(kPathTable, 0x2C3E78, 4 * kPathCapacity);
GUEST_GLOBAL(int32_t, PathCount, 0x2C4328);

uint32_t RegisterPath(X86Context& c, uint32_t path);
int32_t FindPathByName(uint32_t name);
uint32_t GetPath(int32_t index);
uint32_t PathPointAt(X86Context& c, int32_t path, int32_t n);
uint32_t CreatePath(X86Context& c, uint32_t a, uint32_t b, uint32_t d, uint32_t e, uint32_t properties);
void RemovePath(X86Context& c, uint32_t path);
void ClearPaths(X86Context& c);
void MergePaths(X86Context& c);
double NearestPathEdge(X86Context& c, uint32_t position, float radius, uint32_t out, uint32_t name);
double Vec2fNorm(X86Context& c, uint32_t self);  // Vec2f::Norm

}  // namespace session
