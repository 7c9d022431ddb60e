#pragma once
// Power 39 of hero 1: a use hands the hero a timed power component (or lengthens the one it
// carries) and the running power itself only waits out a few ticks.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power39Instance {
  PowerInstance base;  // +0
  uint8_t levelIndex;  // +48, the level less one
  uint8_t pad49[3];
  int32_t word52;      // +52, cleared

  static uint32_t Construct(X86Context& c, uint32_t self, int32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t x, uint32_t y, uint32_t z, uint32_t facing);
};
static_assert(sizeof(Power39Instance) == 56 && offsetof(Power39Instance, levelIndex) == 48 &&
              offsetof(Power39Instance, word52) == 52);

// The descriptor class of power 39.
struct Power39 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 int32_t heading);
};

inline constexpr uint32_t kPower39Vtable = 0x1C0024;
inline constexpr uint32_t kPower39InstanceVtable = 0x1C0060;
inline constexpr uint32_t kPower39Descriptor = PowerDescriptorAddress(39);

inline constexpr uint32_t kPower39ConstructAt = 0xB9CF3;
inline constexpr uint32_t kPower39CreateInstanceAt = 0xB9DF1;
inline constexpr uint32_t kPower39InstanceConstructAt = 0xB9D40;
inline constexpr uint32_t kPower39InstanceUpdateAt = 0xB9DDB;
inline constexpr uint32_t kPower39InstanceDeletingDestructorAt = 0xB9E20;
// The hero-power base's timed power component: adds the duration to the hero's present one,
// else attaches a new one.
inline constexpr uint32_t kAttachTimedPowerComponentAt = 0x98728;

}  // namespace powers
