#pragma once
// Power 27 of hero 1: a held power with an activation animation, during which the hero fades
// in and glows, a looping sound, and energy costs from 60 updates after the activation.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power27Instance {
  PowerInstance base;   // +0; +36 the activation's end time
  int32_t loopSound;    // +48, -1 not started
  uint8_t savedByte;    // +52, hero byte +984 before the use
  uint8_t pad53[3];
  int32_t afterEnd;     // +56, updates after the activation's end

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void QueueOwnerGlow(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power27Instance) == 60 && offsetof(Power27Instance, savedByte) == 52 &&
              offsetof(Power27Instance, afterEnd) == 56);

struct Power27 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower27Vtable = 0x1BFEEC;
inline constexpr uint32_t kPower27InstanceVtable = 0x1BFF48;

inline constexpr uint32_t kPower27ConstructAt = 0xB9458;
inline constexpr uint32_t kPower27CreateInstanceAt = 0xB9678;
inline constexpr uint32_t kPower27InstanceConstructAt = 0xB949F;
inline constexpr uint32_t kPower27InstanceUpdateAt = 0xB96C3;
inline constexpr uint32_t kPower27QueueOwnerGlowAt = 0xB960E;
inline constexpr uint32_t kPower27InstanceDestructAt = 0xB95BC;
inline constexpr uint32_t kPower27InstanceDeletingDestructorAt = 0xB96A7;

}  // namespace powers
