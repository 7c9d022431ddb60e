#pragma once
// Bytes of the scene drawing that the frame presentation and the menu scene step: the frame
// delay the presentation advances, the presentation byte the scene drawing reads while the
// menu scene is open, and the scene-drawing flag its closing sets; and the count value that a
// script sums over objects of a counted class.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace scene {

GUEST_UNLOCATED_GLOBAL(uint8_t, FrameDelayByte, 17, 0xF8000, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, ScenePresentationByte, 17, 0xF8001, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, SceneDrawingFlag, 17, 0xF8002, 0);
inline constexpr uint8_t kMenuScenePresentation = 100;
inline constexpr uint8_t kFrameDelayLast = 10;
// The property that gives a counted object its count, standing in for the image's key.
GUEST_STAND_IN_TEXT(kObjectCountKey, 17, 0xF8010, "count");

void AdvanceFrameDelay();
void OpenSceneDrawing();
void CloseSceneDrawing(X86Context& c);
int32_t ObjectCountValue(X86Context& c, uint32_t object);

}  // namespace scene
