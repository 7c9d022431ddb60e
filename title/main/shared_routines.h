#pragma once
// Small routines of the main loop's code area that much of the title calls: planar
// distances, the side vector of a direction, the scaling of a packed colour, and the
// setters of the hero-swap player byte.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace mainloop {

GUEST_GLOBAL(int8_t, SwapPlayer, 0x2AFE09);

double Distance2D(uint32_t a, uint32_t b);
double Distance2DSquared(X86Context& c, uint32_t a, uint32_t b);
uint32_t SideVector(X86Context& c, uint32_t result, uint32_t v);
uint32_t ScaleColourRGB(uint32_t colour, float f);
void SetSwapPlayer(int8_t player);
void NoteSwapPlayer(X86Context& c);

}  // namespace mainloop
