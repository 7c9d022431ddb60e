#pragma once
// The level's beam device: the registered instance, its target filter and the switching of
// the three slot objects of the level that its shot and NpcType11's death turn off.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "title/characters/npc_type11.h"

namespace characters {

uint32_t GetBeamDevice();
uint8_t BeamDeviceIsBeamTarget(X86Context& c, uint32_t self, uint32_t object);
void SwitchNamedSlotObjects(X86Context& c, uint8_t on);

inline constexpr uint32_t kGetBeamDeviceAt = kNpc11GetBeamDeviceAt;
inline constexpr uint32_t kBeamDeviceIsBeamTargetAt = dispatch::TitleEntry(24, 0x303);
inline constexpr uint32_t kSwitchNamedSlotObjectsAt = dispatch::TitleEntry(24, 0x304);

// The device and the rig the level registered last.
GUEST_UNLOCATED_GLOBAL(uint32_t, RegisteredBeamDevice, 24, 0x48100, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, RegisteredBeamDeviceRig, 24, 0x48104, 0);

}  // namespace characters
