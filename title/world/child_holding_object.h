#pragma once
// ChildHoldingObject, a world object that builds a second world object (its child) just above
// itself and keeps a handle to it. While the child exists it marks the heroes that come near;
// when the holder is taken by someone or destroyed, the child is killed.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/world/world_object.h"

namespace world {

inline constexpr uint32_t kChildHoldingObjectVtable = 0x1C70FC;
inline constexpr uint32_t kChildHoldingChildName = 0x1C70E8;

struct ChildHoldingObject {
  WorldObject base;       // +0
  uint32_t child;         // +248 ObjectHandle
  uint8_t replaced;       // +252 the child was replaced by debris
  uint8_t marksAllowed;   // +253
  uint8_t pad254[2];

  // The fifth word goes to the world-object base unchanged.
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t word5);  // ChildHoldingObject::ChildHoldingObject
  static void Destroy(X86Context& c, uint32_t self);  // ChildHoldingObject::~ChildHoldingObject
  static void KillChild(X86Context& c, uint32_t self, uint32_t kill);
  static void Update(X86Context& c, uint32_t self);
  static void ReceiveDamage(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(ChildHoldingObject) == 256 && offsetof(ChildHoldingObject, child) == 248 &&
              offsetof(ChildHoldingObject, marksAllowed) == 253);

}  // namespace world
