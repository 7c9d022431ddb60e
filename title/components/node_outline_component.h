#pragma once
// The node outline: every update a cloud of particles around the owner and particle lines
// along its skeleton (eight node pairs and twelve node triples of its model), so that the
// outline follows the animated body; every drawn frame one glow sprite at the owner.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"

namespace components {

struct NodeOutlineComponent {
  RegisteredObject base;
  uint32_t ownerObject;     // +0x0C the owner itself, which both methods use
  int32_t triples[12][3];   // +0x10 node numbers a, b, c
  int32_t pairs[8][2];      // +0xA0 node numbers a, b

  static void Draw(X86Context& c, uint32_t self);
  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(NodeOutlineComponent) == 224 && offsetof(NodeOutlineComponent, triples) == 0x10 &&
              offsetof(NodeOutlineComponent, pairs) == 0xA0);

inline constexpr uint32_t kNodeOutlineComponentVtable = 0x1B6174;
inline constexpr uint32_t kNodeOutlineCloudTemplate = 0x2AEB70;
inline constexpr uint32_t kNodeOutlineLineTemplate = 0x2AEB18;
// Where the owner keeps the pose its model's section points are placed with.
inline constexpr uint32_t kNodeOutlineOwnerPose = 0x11C;

}  // namespace components
