#pragma once
// FadingWorldObject: a world object that only flagged hits can destroy and whose colours fade
// by two steps on every draw; it is lit by the floor cell that the light ray through it meets.

#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

inline constexpr uint32_t kFadingWorldObjectVtable = 0x1C6574;
inline constexpr uint32_t kFadingWorldObjectSize = 248;

struct FadingWorldObject {
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // FadingWorldObject::FadingWorldObject
  static void ReceiveDamage(X86Context& c, uint32_t self, uint32_t record);
  static void Draw(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};

}  // namespace world
