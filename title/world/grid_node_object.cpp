// GridNodeObject: construction with its grid record, and teardown.

#include "title/world/grid_node_object.h"

#include "title/world/level_hazard_calls.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/main/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kGridNodeKeyA = 0x1B7AC4, kGridNodeKeyB = 0x1B7ABC, kGridNodeKeyC = 0x1B7AB4,
                   kGridNodeRadiusKey = 0x1B3D88;

}  // namespace

uint32_t GridNodeObject::Construct(X86Context& c, uint32_t self, float x, float y, float z, uint32_t properties) {
  // The base receives 0 for its property list; the four lookups below read the list directly, each
  // with 0 as the default.
  core::kGameObjectConstruct(c, self, kGridNodeObjectName, x, y, z, 0);
  memory::Store32(self, kGridNodeObjectVtable);
  const int32_t a = core::kFindPropertyIntIn(c, properties, kGridNodeKeyA, 0);
  const int32_t b = core::kFindPropertyIntIn(c, properties, kGridNodeKeyB, 0);
  const int32_t cc = core::kFindPropertyIntIn(c, properties, kGridNodeKeyC, 0);
  const float radius = float(core::kFindPropertyFloatIn(c, properties, kGridNodeRadiusKey, 0));
  const uint32_t node = core::kAllocWithTagA(c, kGridNodeRecordSize);
  GridNodeObject& o = memory::Ref<GridNodeObject>(self);
  // A failed allocation leaves node at 0, which Destroy takes as nothing to release. The three
  // integers are narrowed to 16 bits, so 40000 arrives as 40000 - 65536 = -25536.
  o.node = node != 0 ? mainloop::kGridNodeSet(c, node, x, y, z, radius, 0.0f, int16_t(a), int16_t(b), int16_t(cc), 0x7F, 0) : 0;
  const uint64_t mask = core::kGetStateMask(c, self);
  // Adds 0x200 to the low half and hands the high half back unchanged.
  core::kSetStateMask(c, self, uint32_t(mask) | 0x200, uint32_t(mask >> 32));
  return self;
}
GUEST_ROUTINE(0xFE198, GridNodeObject::Construct, Thiscall);

// Puts this class's table back, releases the record if there is one, and runs the base destructor
// last, while the object's own memory stays with the caller.
void GridNodeObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kGridNodeObjectVtable);
  if (const uint32_t node = memory::Ref<GridNodeObject>(self).node) {
    // Unlinking must precede the free; otherwise the list would still lead to released memory.
    core::kListNodeUnlink(c, node);
    core::kMemFreeUncounted(c, node);
  }
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0x102E72, GridNodeObject::Destroy, Thiscall);

}  // namespace world
