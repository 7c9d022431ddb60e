#pragma once
// Script commands that create and update the script-driven HUD elements, show messages and
// fill the text parameters and captions that texts refer to.

#include <cstdint>

#include "host/runtime/globals.h"
#include "title/script/entries.h"

namespace script {

// The HUD list's pointer and the element fields the commands read.
GUEST_GLOBAL(uint32_t, HudListPointer, 0x2C4B78);
inline constexpr uint32_t kHudElementId = 0x530;
inline constexpr uint32_t kHudTimerRunning = 0x65D;
inline constexpr uint32_t kHudTypeNameSlot = 1;
inline constexpr uint32_t kHudSetTextSlot = 8;
// The kinds' type names, by which the counter and timer panels are found and the prompt kind
// is recognised.
inline constexpr uint32_t kHudCounterPanelName = 0x1B4764;
inline constexpr uint32_t kHudPromptKindName = 0x1B4770;
inline constexpr uint32_t kHudTimerPanelName = 0x1B477C;
inline constexpr uint32_t kHudPromptUnchanged = 630169;

// The two caption buffers (128 UTF-16 units each) and the power buttons' bindings.
inline constexpr uint32_t kCaptionUnits = 128;
GUEST_UNLOCATED_DATA(kCaptionBuffer1, 10, 0x88400, 2 * kCaptionUnits);
GUEST_UNLOCATED_DATA(kCaptionBuffer2, 10, 0x88500, 2 * kCaptionUnits);
// The pad buttons bound to the five power entries, two words a button (player 0, player 1).
GUEST_DATA(kPowerButtonBindings, 0x2C43D8, 5 * 2 * 4);
inline constexpr uint32_t kPowerButtonBindingStride = 8;

// Values and texts of the image; the values stand in for the image's data.
GUEST_STAND_IN_VALUE(float, kHudNewElementParam, 12, 0x88400, 1.0f);
GUEST_STAND_IN_VALUE(float, kHudHiddenParamDefault, 12, 0x88404, 2.0f);
GUEST_STAND_IN_TEXT(kCounterPanelDefaultKey, 12, 0x88410, "counter");
GUEST_STAND_IN_TEXT(kCounterPanelDefaultCaption, 12, 0x88420, "counter_panel");
GUEST_STAND_IN_TEXT(kTextParamNumberFormat, 12, 0x88440, "%d");

inline constexpr int32_t kMessageFrames = 180;
inline constexpr uint32_t kFormatBufferUnits = 512;
inline constexpr uint32_t kTextParamBufferBytes = 100;

}  // namespace script
