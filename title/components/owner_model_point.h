#pragma once
// The point of one node of an owner's model as the owner stands and is posed now: the owner's
// scale, heading and position, the pose from its model node object's skeleton (slot 35, its
// slot 7, that one's slot 10), handed with the model record to the model's point routine.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/core/entries.h"

namespace components {

inline constexpr uint32_t kOwnerModelSkeletonSlot = 7;  // of the model node object
inline constexpr uint32_t kOwnerModelPoseSlot = 10;     // of the skeleton

// `outSize` receives the node's size float when not 0.
inline math::Vec3f OwnerModelPoint(X86Context& c, uint32_t owner, uint32_t model, int32_t node, uint32_t outSize) {
  guest::StackFrame frame(c);
  auto out = frame.New<math::Vec3f>();
  const float scale = float(CallObjectSlot<double(uint32_t)>(c, owner, core::kSlotScale));
  const int32_t heading = int16_t(CallObjectSlot<uint16_t(uint32_t)>(c, owner, core::kSlotHeading));
  const math::Vec3f p = memory::Ref<math::Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotPosition));
  const uint32_t nodes = CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotAnimation);
  const uint32_t skeleton = CallObjectSlot<uint32_t(uint32_t)>(c, nodes, kOwnerModelSkeletonSlot);
  const uint32_t pose = CallObjectSlot<uint32_t(uint32_t)>(c, skeleton, kOwnerModelPoseSlot);
  core::kModelSectionPointPlaced(c, model, pose, p.x, p.y, p.z, heading, node, out.address, outSize, 0, scale);
  return *out;
}

}  // namespace components
