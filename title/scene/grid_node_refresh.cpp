/*
 * Overwrites a grid node's data in guest memory and hands the node to the cell-grid insert, so the
 * new centre has to be stored before that call.
 */
#include "title/scene/grid_node_refresh.h"

#include "title/main/game_state.h"
#include "title/core/entries.h"

namespace scene {
namespace {

constexpr guest::ImageConstant<float, 0x1B3D70> kRefreshOne;

}  // namespace

// The ninth word is not read.
void GridNodeRefresh(X86Context& c, uint32_t node, float x, float y, float z, float radius, float value, int16_t a,
                     int16_t b, int16_t cc, uint32_t, uint8_t kind) {
  mainloop::GridNode& n = memory::Ref<mainloop::GridNode>(node);
  n.kind = kind;
  n.first[0] = a, n.first[1] = b, n.first[2] = cc;
  n.firstTail = 128;
  n.second[0] = a, n.second[1] = b, n.second[2] = cc;
  n.secondTail = 128;
  // Radius 2 gives 1 / 4 = 0.25 with the constant at 1; a radius of 0 is not rejected and stores
  // an infinity.
  const float inverse = kRefreshOne() / (radius * radius);
  n.radius = radius;
  n.inverseRadiusSquared = inverse;
  n.radiusAgain = radius;
  n.inverseRadiusSquaredAgain = inverse;
  n.value = value;
  n.x = x, n.y = y, n.z = z;
  core::kCellGridInsert(c, node);
}
GUEST_ROUTINE(0x75087, GridNodeRefresh, guest::Thiscall);

}  // namespace scene
