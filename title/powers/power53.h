#pragma once
// Power 53 of hero 4: a seven-hit combo. One animation with limb trails; at up to seven
// markers a sweep in front of the hero damages what it finds.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power53Instance {
  PowerInstance base;  // +0
  int32_t updates;     // +48
  int32_t frames;      // +52, -1 when the animation was not found
  int32_t hits;        // +56, also the index of the next marker time
  float times[7];      // +60
  uint32_t marker;     // +88
  uint32_t animation;  // +92

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void Hit(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power53Instance) == 96 && offsetof(Power53Instance, times) == 60 &&
              offsetof(Power53Instance, marker) == 88 && offsetof(Power53Instance, animation) == 92);

struct Power53 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower53Vtable = 0x1C00A0;
inline constexpr uint32_t kPower53InstanceVtable = 0x1C00EC;

inline constexpr uint32_t kPower53ConstructAt = 0xB9E42;
inline constexpr uint32_t kPower53CreateInstanceAt = 0xBA294;
inline constexpr uint32_t kPower53InstanceConstructAt = 0xB9E87;
inline constexpr uint32_t kPower53InstanceUpdateAt = 0xBA2DF;
inline constexpr uint32_t kPower53InstanceHitAt = 0xBA066;
inline constexpr uint32_t kPower53InstanceDestructAt = 0xBA043;
inline constexpr uint32_t kPower53InstanceDeletingDestructorAt = 0xBA2C3;

}  // namespace powers
