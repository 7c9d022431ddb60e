#pragma once
// The reach marker shared by heroes 5, 7 and 8 (powers 29, 30 and 31): while held, a spinning
// marker moves out ahead of the hero; on release (or past the maximum reach) the hero gets a
// lasting component built from the reach.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power29Instance {
  PowerInstance base;    // +0
  float reach;           // +48
  uint8_t fired;         // +52
  uint8_t pad53[3];
  int32_t countdown;     // +56, updates
  uint32_t modelSecond;  // +60
  uint32_t model;        // +64

  static uint32_t Construct(X86Context& c, uint32_t self, int32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t x, uint32_t y, uint32_t z, uint32_t facing);
  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power29Instance) == 68 && offsetof(Power29Instance, reach) == 48 &&
              offsetof(Power29Instance, fired) == 52 && offsetof(Power29Instance, countdown) == 56 &&
              offsetof(Power29Instance, model) == 64);

// The descriptor class of the reach marker.
struct Power29 {
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t id, int32_t heroIndex);
  static uint8_t CanActivate(X86Context& c, uint32_t self, uint32_t hero, int32_t level);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 int32_t heading);
};

inline constexpr uint32_t kPower29Vtable = 0x1BEFF8;
inline constexpr uint32_t kPower29InstanceVtable = 0x1BEFDC;
inline constexpr uint32_t kPower29ComponentType = 0x1E3AE8;

inline constexpr uint32_t kPower29ConstructAt = 0xACF19;
inline constexpr uint32_t kPower29CanActivateAt = 0xACF96;
inline constexpr uint32_t kPower29CreateInstanceAt = 0xACF67;
inline constexpr uint32_t kPower29InstanceConstructAt = 0xACE3A;
inline constexpr uint32_t kPower29InstanceDeletingDestructorAt = 0xACFCD;
inline constexpr uint32_t kPower29InstanceUpdateAt = 0xAD1E1;
inline constexpr uint32_t kPower29InstanceDrawAt = 0xACFEF;
inline constexpr uint32_t kPower29InstanceDrawSecondAt = 0xAD186;
// The hero-power base's component of this power: (hero, level, stats, reach).
inline constexpr uint32_t kAttachPower29ComponentAt = 0x9B4BD;

}  // namespace powers
