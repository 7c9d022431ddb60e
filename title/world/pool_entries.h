#pragma once
// Guest entries of the named waypoint pools (subsystem 16), which no description places: each
// stands at an unlocated entry of its owner's block, where its owner binds it; the world
// objects and the member classes call them there.

#include <cstdint>

#include "host/runtime/dispatch.h"

namespace world {

inline constexpr uint32_t kFindPoolByNameAt = dispatch::TitleEntry(16, 0xF00);      // (name) -> index or -1
inline constexpr uint32_t kPoolDescriptorAtAt = dispatch::TitleEntry(16, 0xF01);    // (index) -> descriptor or 0
inline constexpr uint32_t kInitPoolDescriptorAt = dispatch::TitleEntry(16, 0xF02);  // (descriptor, name, point)
inline constexpr uint32_t kNamedPoolScanAt = dispatch::TitleEntry(16, 0xF03);       // (pool, descriptor)
inline constexpr uint32_t kPoolSlotAddressAt = dispatch::TitleEntry(16, 0xF04);     // (pool, slot) -> slot or 0

}  // namespace world
