#pragma once
// The node trail: every drawn frame a ribbon behind two model nodes of the owner (along a
// weapon or a limb) gets the two nodes' world points as its next pair; while the owner hangs
// on a parent the pair is taken in the parent's attachment frame, its first point stretched
// away from the second.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"

namespace components {

struct NodeTrailComponent {
  RegisteredObject base;
  int32_t firstNode;   // +0x0C
  int32_t secondNode;  // +0x10
  uint32_t other14;
  uint32_t other18;
  uint32_t trail;      // +0x1C handle of the trail the constructor made
  float width;         // +0x20

  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(NodeTrailComponent) == 36 && offsetof(NodeTrailComponent, trail) == 0x1C &&
              offsetof(NodeTrailComponent, width) == 0x20);

inline constexpr uint32_t kNodeTrailComponentVtable = 0x1B5E34;

}  // namespace components
