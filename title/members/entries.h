#pragma once
// Guest entries of routines that the member classes call and that no description places:
// each stands at an unlocated entry of its owner's subsystem (from 0xF00 of its block, the
// routines only service lists describe), where its owner binds it and the members call it.

#include <cstdint>

#include "host/runtime/dispatch.h"
#include "title/world/pool_entries.h"

namespace members {

// Animation players, waypoint pools and target rules of the member classes.
// Waypoint pools (subsystem 16), declared with the world objects that call them too.
using world::kFindPoolByNameAt;
using world::kInitPoolDescriptorAt;
using world::kNamedPoolScanAt;
using world::kPoolDescriptorAtAt;
using world::kPoolSlotAddressAt;
// Target rules of the world objects (subsystem 18).
inline constexpr uint32_t kVec3fEqualsAt = dispatch::TitleEntry(18, 0xF00);         // this; other -> byte
inline constexpr uint32_t kGetTargetFilterMasksAt = dispatch::TitleEntry(18, 0xF01);
inline constexpr uint32_t kIsTargetAllowedAt = dispatch::TitleEntry(18, 0xF02);     // (target, owner) -> byte
inline constexpr uint32_t kFindTargetObjectAt = dispatch::TitleEntry(18, 0xF03);
inline constexpr uint32_t kCanReachTargetAt = dispatch::TitleEntry(18, 0xF04);      // (object, MemberF) -> byte

// Characters (subsystem 22): runs the named script for a character, (character, name) -> byte.
inline constexpr uint32_t kCharacterCallNamedScriptAt = dispatch::TitleEntry(22, 0xF00);

}  // namespace members
