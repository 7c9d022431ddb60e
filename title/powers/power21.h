#pragma once
// The timed boost shared by heroes 5, 7 and 8 (powers 21, 22 and 23): an animation with a
// marker at half its length, at which the hero gets a timed component and a sound.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/powers/power_base.h"

namespace powers {

struct Power21Instance {
  PowerInstance base;  // +0
  uint32_t animation;  // +48
  uint32_t marker;     // +52, 0 once fired

  static uint32_t Construct(X86Context& c, uint32_t self, int32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t x, uint32_t y, uint32_t z, uint32_t facing);
};
static_assert(sizeof(Power21Instance) == 56 && offsetof(Power21Instance, animation) == 48 &&
              offsetof(Power21Instance, marker) == 52);

// The descriptor class of the timed boost.
struct Power21 {
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t id, int32_t heroIndex);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 int32_t heading);
};

inline constexpr uint32_t kPower21Vtable = 0x1BED34;
inline constexpr uint32_t kPower21InstanceVtable = 0x1BED70;

inline constexpr uint32_t kPower21ConstructAt = 0xAA684;
inline constexpr uint32_t kPower21CreateInstanceAt = 0xAA85A;
inline constexpr uint32_t kPower21InstanceConstructAt = 0xAA6D1;
inline constexpr uint32_t kPower21InstanceDeletingDestructorAt = 0xAA889;
inline constexpr uint32_t kPower21InstanceUpdateAt = 0xAA772;
// The hero-power base's refreshable hero component: (hero, a, b, seconds).
inline constexpr uint32_t kAttachOrRefreshHeroComponentAt = 0x9A6AA;

}  // namespace powers
