#pragma once
// The summoning shared by heroes 5, 7 and 8 (powers 36, 37 and 38): after a wind-up animation
// an object of a named type is created ahead of the hero and remembered in one global handle.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/powers/power_base.h"

namespace powers {

// The running power has no field of its own; the base word +36 holds the tick of the summoning.
struct Power36Instance {
  static uint32_t Construct(X86Context& c, uint32_t self, int32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t x, uint32_t y, uint32_t z, uint32_t facing);
};

// The descriptor class of the summoning.
struct Power36 {
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t id, int32_t heroIndex);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 int32_t heading);
  static uint8_t SummonExists(X86Context& c, uint32_t self, uint32_t a, uint32_t b);
};

inline constexpr uint32_t kPower36Vtable = 0x1BECA0;
inline constexpr uint32_t kPower36InstanceVtable = 0x1BEC84;
// The handle of the object the last use summoned.
GUEST_DATA(kPower36Summon, 0x44D288, 4);

inline constexpr uint32_t kPower36ConstructAt = 0xAA30C;
inline constexpr uint32_t kPower36CreateInstanceAt = 0xAA39C;
inline constexpr uint32_t kPower36SummonExistsAt = 0xAA358;
inline constexpr uint32_t kPower36InstanceConstructAt = 0xAA28D;
inline constexpr uint32_t kPower36InstanceDeletingDestructorAt = 0xAA3CB;
inline constexpr uint32_t kPower36InstanceUpdateAt = 0xAA3ED;
// The hero-power base's stat component: (object, level, stats).
inline constexpr uint32_t kAttachPowerStatComponentAt = 0x9A7EF;

}  // namespace powers
