#pragma once
// OwnedMotionObject: the base of objects an owner releases into the world that move on
// their own (two hero-power classes derive from it): a handle to the owner and a motion
// member. Derived classes store their own table after this constructor and put their fields
// from +120 on.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace world {

inline constexpr uint32_t kOwnedMotionObjectVtable = 0x1C4CBC;

struct OwnedMotionObject {
  core::GameObject base;  // +0
  uint32_t owner;         // +88  ObjectHandle
  uint8_t motion[24];     // +92  MemberB
  uint32_t unused116;     // +116

  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z,
                            uint32_t owner);  // OwnedMotionObject::OwnedMotionObject
};
static_assert(sizeof(OwnedMotionObject) == 120 && offsetof(OwnedMotionObject, motion) == 92);

}  // namespace world
