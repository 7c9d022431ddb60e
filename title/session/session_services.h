#pragma once
// Small services of the game session that the platform layer, the scripts and the menu scene
// call: the gamma factor of the frame presentation, the screen effect a script starts, and the
// presentation's enter and leave steps around the menu scene.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace session {

// The current screen effect: the three values it was started with, and whether one runs.
struct ScreenEffect {
  float a, b, c;
  uint32_t active;
};
static_assert(sizeof(ScreenEffect) == 16);
GUEST_UNLOCATED_DATA(kCurrentScreenEffect, 16, 0xF8000, sizeof(ScreenEffect));

float GammaFactor();
void StartScreenEffect(float a, float b, float c);
void PresentationEnter(uint32_t sessionWord);
void PresentationLeave(uint32_t sessionWord);

}  // namespace session
