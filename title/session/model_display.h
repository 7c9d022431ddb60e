#pragma once
// The display models of a level: every model pair of the display pack that the level load
// found, drawn once a frame at the view position, turning with the game clock when the level's
// world settings ask for it. And the two small draw-state routines around such drawing.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace session {

// The display pack (0: nothing to draw), found by name during the level load.
GUEST_GLOBAL(uint32_t, DisplayPack, 0x2C2EF8);
// Whether the display turns with the clock (set by the world settings, cleared at teardown).
inline constexpr uint32_t kDisplayTurnsByte = 0x2C2F65;
// The four draw colour offsets the display is drawn with.
inline constexpr uint32_t kDisplayColourOffsets = 0x1DE5B8;

void ModelDisplayDraw(X86Context& c);
void RaiseDrawNesting();
void ResetDrawNesting();

}  // namespace session
