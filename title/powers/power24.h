#pragma once
// Power 24 of hero 1: sprites gather at the hero's hand until a marker of the animation, where
// the hero picks a target and launches an effect object of kind 43 at it, or along its facing.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power24Instance {
  PowerInstance base;   // +0; +36 the end time
  uint32_t animation;   // +48
  uint32_t marker;      // +52, the launch marker; 0 once handled
  uint8_t launched;     // +56
  uint8_t pad57[3];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
};
static_assert(sizeof(Power24Instance) == 60 && offsetof(Power24Instance, marker) == 52 &&
              offsetof(Power24Instance, launched) == 56);

struct Power24 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower24Vtable = 0x1BFFA4;
inline constexpr uint32_t kPower24InstanceVtable = 0x1C0004;

inline constexpr uint32_t kPower24ConstructAt = 0xB97DC;
inline constexpr uint32_t kPower24CreateInstanceAt = 0xB9901;
inline constexpr uint32_t kPower24InstanceConstructAt = 0xB981C;
inline constexpr uint32_t kPower24InstanceDeletingDestructorAt = 0xB9930;
inline constexpr uint32_t kPower24InstanceUpdateAt = 0xB9952;

}  // namespace powers
