// GridNodeObject: construction with its grid record, and teardown.

#include "title/world/grid_node_object.h"

#include "title/world/level_hazard_calls.h"
#include "title/world/world_calls.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kGridNodeKeyA = 0x1B7AC4, kGridNodeKeyB = 0x1B7ABC, kGridNodeKeyC = 0x1B7AB4,
                   kGridNodeRadiusKey = 0x1B3D88;

constexpr guest::Entry<0x5588D, Cdecl, uint32_t(uint32_t size)> kGridNodeAllocWithTagA;
constexpr guest::Entry<0x1C964, Thiscall,
                       uint32_t(uint32_t self, float x, float y, float z, float radius, float value, int16_t a,
                                int16_t b, int16_t cc, uint32_t unused, uint8_t kind)>
    kGridNodeSet;
constexpr guest::Entry<0x50E21, Thiscall, uint32_t(uint32_t node)> kGridNodeUnlink;

}  // namespace

uint32_t GridNodeObject::Construct(X86Context& c, uint32_t self, float x, float y, float z, uint32_t properties) {
  kWorldGameObjectConstruct(c, self, kGridNodeObjectName, x, y, z, 0);
  memory::Store32(self, kGridNodeObjectVtable);
  const int32_t a = kWorldFindPropertyIntIn(c, properties, kGridNodeKeyA, 0);
  const int32_t b = kWorldFindPropertyIntIn(c, properties, kGridNodeKeyB, 0);
  const int32_t cc = kWorldFindPropertyIntIn(c, properties, kGridNodeKeyC, 0);
  const float radius = float(kLevelFindPropertyFloatIn(c, properties, kGridNodeRadiusKey, 0));
  const uint32_t node = kGridNodeAllocWithTagA(c, kGridNodeRecordSize);
  GridNodeObject& o = memory::Ref<GridNodeObject>(self);
  o.node = node != 0 ? kGridNodeSet(c, node, x, y, z, radius, 0.0f, int16_t(a), int16_t(b), int16_t(cc), 0x7F, 0) : 0;
  const uint64_t mask = kWorldGetStateMask(c, self);
  kWorldSetStateMask(c, self, uint32_t(mask) | 0x200, uint32_t(mask >> 32));
  return self;
}
GUEST_ROUTINE(0xFE198, GridNodeObject::Construct, Thiscall);

void GridNodeObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kGridNodeObjectVtable);
  if (const uint32_t node = memory::Ref<GridNodeObject>(self).node) {
    kGridNodeUnlink(c, node);
    kWorldMemFreeUncounted(c, node);
  }
  kWorldGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0x102E72, GridNodeObject::Destroy, Thiscall);

}  // namespace world
