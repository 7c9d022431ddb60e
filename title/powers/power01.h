#pragma once
// The hand-launched shot shared by heroes 5, 7 and 8 (powers 1, 2 and 3): an animation with
// three markers; the power tracks a target until the launch, sprays a particle stream from the
// hand between the open and stream-end markers and launches an effect object at the launch.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power01Instance {
  PowerInstance base;      // +0
  uint8_t unused48[16];    // +48
  uint32_t tint;           // +64
  uint32_t target;         // +68, an ObjectHandle
  uint8_t unused72[8];     // +72
  uint32_t animation;      // +80
  uint32_t launchMarker;   // +84, 0 once fired
  uint32_t openMarker;     // +88
  uint32_t streamMarker;   // +92

  static uint32_t Construct(X86Context& c, uint32_t self, int32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t x, uint32_t y, uint32_t z, uint32_t heading);
};
static_assert(sizeof(Power01Instance) == 96 && offsetof(Power01Instance, tint) == 64 &&
              offsetof(Power01Instance, target) == 68 && offsetof(Power01Instance, animation) == 80 &&
              offsetof(Power01Instance, streamMarker) == 92);

// The descriptor class of the shot.
struct Power01 {
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t id, int32_t heroIndex);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 int32_t heading);
};

inline constexpr uint32_t kPower01Vtable = 0x1BEEF0;
inline constexpr uint32_t kPower01InstanceVtable = 0x1BEF58;

inline constexpr uint32_t kPower01ConstructAt = 0xAC699;
inline constexpr uint32_t kPower01CreateInstanceAt = 0xACDDC;
inline constexpr uint32_t kPower01InstanceConstructAt = 0xAC6C4;
inline constexpr uint32_t kPower01InstanceDestructAt = 0xAC821;
inline constexpr uint32_t kPower01InstanceDeletingDestructorAt = 0xACE1E;
inline constexpr uint32_t kPower01InstanceUpdateAt = 0xAC83C;

}  // namespace powers
