#pragma once
// Messages the HUD shows for other parts of the title: the save device's failure messages and
// a script's message at an object. Both go out as the HUD's timed text.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace hud {

inline constexpr int32_t kHudMessageFrames = 180;
// Keys of the two save messages: 1 after a failed save, 3 after one that lacked space. They
// stand in for the image's keys.
GUEST_STAND_IN_TEXT(kSaveFailedKey, 16, 0xF8100, "save_failed");
GUEST_STAND_IN_TEXT(kSaveNoSpaceKey, 16, 0xF8110, "save_no_space");

void ShowSaveMessage(X86Context& c, int32_t number);
void ShowWorldMessage(X86Context& c, float x, float y, float z, uint32_t text);

}  // namespace hud
