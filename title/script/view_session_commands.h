#pragma once
// Script commands over the view, modal screens, packs, overlays, screen fades and the level
// and session state.

#include <cstdint>

#include "host/runtime/context.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/script/entries.h"

namespace script {

// Constants of the image; the values stand in for the image's data.
GUEST_STAND_IN_VALUE(float, kViewFocusScale, 12, 0x88100, 1.0f);
GUEST_STAND_IN_VALUE(int32_t, kViewFocusHeight, 12, 0x88104, 0);
// Found in the image: the word CmdViewFocusObject pushes as the focus call's first parameter.
GUEST_LOCATE(kViewFocusHeight, 0, guest::CallArgumentWord(0x113DE, 0x19A9B, 1, 2).Of(1).Within(-1.0e6, 1.0e6));
GUEST_STAND_IN_VALUE(float, kViewFocusDuration, 12, 0x88108, 1.0f);
// Found in the image: the word CmdViewFocusObject pushes as the focus call's second parameter.
GUEST_LOCATE(kViewFocusDuration, 0, guest::CallArgumentWord(0x113DE, 0x19A9B, 1, 3).Of(1).Within(-1.0e6, 1.0e6));
GUEST_STAND_IN_VALUE(float, kViewBehindHeroDistance, 12, 0x8810C, 100.0f);
GUEST_STAND_IN_TEXT(kConfirmLeaveKey, 12, 0x88110, "confirm_leave");
// What the fade command answers: the fade routine defines no result.
inline constexpr int32_t kAdjustScreenFadeResult = 0;
inline constexpr int16_t kConfirmWindowFrames = 600;
inline constexpr int32_t kConfirmMessageFrames = 180;

int32_t ConfirmLeaveWhilePaused(X86Context& c);

}  // namespace script
