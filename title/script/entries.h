#pragma once
// Routines and data of the script, text and string subsystem that no known image address
// locates: routines at unlocated title entries, data in the runtime's unlocated block.

#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"

namespace script {

// Screen scaling.
inline constexpr uint32_t kSetScreenScaleModeAt = dispatch::TitleEntry(12, 0x600);
inline constexpr uint32_t kScreenWidthScaledAt = dispatch::TitleEntry(12, 0x601);

GUEST_UNLOCATED_GLOBAL(uint8_t, ScreenScaleMode, 12, 0x60000, 0);
// Unit scales of the two modes: the front end lays its screens out in 640 x 480 units, and
// in 1280 x 720 units once it switches to the second mode.
GUEST_UNLOCATED_VALUE(float, kUnitScaleX0, 12, 0x68000, 1.0f / 640.0f);
GUEST_UNLOCATED_VALUE(float, kUnitScaleX1, 12, 0x68004, 1.0f / 1280.0f);
GUEST_UNLOCATED_VALUE(float, kUnitScaleY0, 12, 0x68008, 1.0f / 480.0f);
GUEST_UNLOCATED_VALUE(float, kUnitScaleY1, 12, 0x6800C, 1.0f / 720.0f);
GUEST_UNLOCATED_VALUE(float, kScreenRoundingOffset, 12, 0x68010, 0.5f);
GUEST_UNLOCATED_VALUE(float, kScreenRoundingSign, 12, 0x68014, 0.0f);

}  // namespace script
