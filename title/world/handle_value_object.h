#pragma once
// HandleValueObject, a 128-byte world object a hero-power component creates at its owner's
// position: a weak reference to a target, a value pair that starts at the creator's value, and
// its reach in the GameObject size word.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace world {

inline constexpr uint32_t kHandleValueObjectVtable = 0x1C77BC;
inline constexpr uint32_t kHandleValueObjectName = 0x1C786C;

struct HandleValueObject {
  core::GameObject base;  // +0   reach at +8
  uint32_t target;        // +88  ObjectHandle
  uint32_t unused92;      // +92
  uint8_t valuePair[32];  // +96  MemberG

  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z, float reach, float value,
                            uint32_t properties, uint32_t target);  // HandleValueObject::HandleValueObject
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(HandleValueObject) == 128 && offsetof(HandleValueObject, target) == 88 &&
              offsetof(HandleValueObject, valuePair) == 96);

}  // namespace world
