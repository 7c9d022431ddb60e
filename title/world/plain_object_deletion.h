#pragma once
// The deleting destructor of the placed objects that keep nothing beyond the GameObject
// base: the base destructor, and the block freed when bit 0 of the flags is set.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"

namespace world {

// `vtable` 0 leaves the table word as it is; otherwise the class's table is stored first.
inline uint32_t DeletePlainObject(X86Context& c, uint32_t self, uint32_t flags, uint32_t vtable) {
  if (vtable != 0) memory::Store32(self, vtable);
  core::kGameObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

}  // namespace world
