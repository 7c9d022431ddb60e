// Get and set of object handles and the null-to-zero conversion.

#include "title/world/object_handles.h"

#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace world {

uint32_t ObjectHandleGet(uint32_t handle) {
  const uint32_t node = memory::Load32(handle);
  return node ? memory::Ref<core::LinkNode>(node).value : kNullGameObject;
}
GUEST_ROUTINE(0xCE880, ObjectHandleGet, guest::Cdecl);

void ObjectHandleSet(X86Context& c, uint32_t handle, uint32_t target) {
  const uint32_t node = memory::Load32(handle);
  // Returning here keeps the node in place; otherwise setting the same target would release the
  // pair and link a new one.
  if (node != 0 && memory::Ref<core::LinkNode>(node).value == target) return;
  // The old pair must go before a new one is linked, because the word heads a list of one node.
  // Storing 0 leaves the handle empty when no new pair follows.
  math::kReleaseLinks(c, handle);
  memory::Store32(handle, 0);
  if (target != 0 && target != kNullGameObject)
    core::kLinkPair(c, handle, target + offsetof(core::GameObject, referrers), target);
}
GUEST_ROUTINE(0xD0246, ObjectHandleSet, guest::Cdecl);

uint32_t NullToZero(uint32_t object) { return object == kNullGameObject ? 0 : object; }
GUEST_ROUTINE(0xCDBCA, NullToZero, guest::Cdecl);

}  // namespace world
