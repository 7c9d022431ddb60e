/*
 * Finds ripple surfaces by descending the level tree with an explicit node stack instead of
 * recursion. The walk drops subtrees whose interval misses the box, tests the records in the
 * leaves it reaches, and writes their mesh addresses as a zero-terminated list. The sphere query
 * builds a box around a point and runs the same walk with room for a single result, so it reports
 * the first surface met, not the nearest.
 */
#include "title/scene/level_tree.h"

#include <array>

#include "host/shell/log.h"
#include "title/scene/level_geometry.h"

namespace scene {
namespace {

constexpr guest::ImageConstant<float, 0x1B4948> kTreeSphereReach;  // reach above the point
constexpr guest::ImageConstant<float, 0x1B3D70> kTreeOne;

}  // namespace

float TreeSplitValue(uint32_t at) {
  const int32_t low = memory::Load<int16_t>(at);
  const uint32_t high = memory::Load16(at + 2);
  // Values come in steps of 4. For -200 the low word is -50, and its sign extension agrees with
  // the high word's 0x3FFF.
  return float(int32_t((high << 18) | (uint32_t(low) << 2)));
}

uint32_t TreeSecondChild(uint32_t node) {
  // The distance is signed and counts from the link field itself: a stored 4 leads to node + 26.
  return node + kTreeSecondChildLink + 2u * uint32_t(int32_t(memory::Load<int16_t>(node + kTreeSecondChildLink)));
}

// The node stack has room for 16 entries and a split node's axis is 0, 1 or 2; a tree that
// asks for more (deeper, or another axis) loses those subtrees rather than running the walk
// off its stack or its box.
void WalkLevelTree(X86Context&, uint32_t level, float minX, float minY, float minZ, float maxX, float maxY, float maxZ,
                   uint32_t out, int32_t capacity) {
  // Shared by both refusals and kept across calls, so one message at most is logged per run.
  static bool reported = false;
  auto refuse = [](const char* what) {
    if (!reported) log::Print(log::kError, "game: level tree %s; that part of the tree is left out", what);
    reported = true;
  };
  const float boxMin[3] = {minX, minY, minZ}, boxMax[3] = {maxX, maxY, maxZ};
  uint32_t cursor = out;
  // Terminating first gives an empty list even when capacity leaves no room for a record.
  memory::Store32(cursor, 0);
  if (capacity < 2) return;
  std::array<uint32_t, kTreeStackDepth> stack;
  int32_t depth = 0;
  auto push = [&](uint32_t node) {
    if (depth == kTreeStackDepth)
      refuse("deeper than the walk's stack");
    else
      stack[size_t(depth++)] = node;
  };
  push(Level(level).treeRoot);
  while (depth > 0) {
    const uint32_t node = stack[size_t(--depth)];
    const int16_t first = memory::Load<int16_t>(node);
    if (first >= 0) {
      for (int32_t i = 0; i < first; ++i) {
        const uint32_t mesh = MeshAt(level, memory::Load16(node + 2 + 2u * uint32_t(i)));
        const MeshRecord& r = Mesh(mesh);
        if (!(r.flags & kMeshRipple)) continue;
        // Strict comparisons let touching boxes count as overlapping, and a NaN bound rejects
        // nothing.
        if (r.minX > maxX || r.minY > maxY || r.minZ > maxZ || r.maxX < minX || r.maxY < minY || r.maxZ < minZ) continue;
        memory::Store32(cursor, mesh);
        cursor += 4;
        // One entry is kept back for the terminator: capacity 3 yields at most two records.
        if (--capacity <= 1) {
          memory::Store32(cursor, 0);
          return;
        }
      }
    } else if (uint16_t(first) & kTreeSplitBit) {
      // A negative node without the split bit, such as 0x8000, never gets here and ends its
      // branch.
      const uint32_t axis = uint16_t(first) & kTreeAxisBits;
      if (axis > 2) {
        refuse("splits an axis other than x, y or z");
        continue;
      }
      // The word pair at +2 is the first child's upper bound, the one at +6 the second's lower
      // bound. With 100 and 200, a box from 120 to 180 enters neither. The negated tests send NaN
      // into both.
      if (!(boxMin[axis] > TreeSplitValue(node + 2))) push(node + kTreeFirstChild);
      // Pushed last, the second child is popped first, so its surfaces lead the list.
      if (!(TreeSplitValue(node + 6) > boxMax[axis])) push(TreeSecondChild(node));
    }
  }
  memory::Store32(cursor, 0);
}
GUEST_ROUTINE(0x77A86, WalkLevelTree, guest::Cdecl);

uint32_t QueryLevelTreeSphere(X86Context& c, uint32_t level, float x, float y, float z, float radius, uint32_t height) {
  const float one = kTreeOne();
  guest::StackFrame frame(c);
  // Two entries: one mesh address and the terminator, matching the capacity of 2 passed below.
  const uint32_t found = frame.Alloc(8);
  // The radius widens only x and y: x 45 with radius 4 spans 40 to 50. Vertically the box runs
  // from 1 below to the fixed reach above.
  WalkLevelTree(c, level, x - radius - one, y - radius - one, z - one, x + radius + one, y + radius + one,
                z + kTreeSphereReach(), found, 2);
  const uint32_t mesh = memory::Load32(found);
  if (mesh == 0) return 0;
  // The surface's lowest z is the height reported; on a miss the caller's value stays untouched.
  if (height != 0) memory::StoreF32(height, Mesh(mesh).minZ);
  return 1;
}
GUEST_ROUTINE(0x77BA4, QueryLevelTreeSphere, guest::Cdecl);

}  // namespace scene
