#pragma once
// The render device and the frame: device creation with the display-mode choice, the frame
// begin with its timing and slow-frame count, and the present with the 2D replay and gamma.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace platform {

// Consecutive frames whose time reached the slow-frame threshold.
GUEST_GLOBAL(int32_t, SlowFrameCount, 0x4670B8);

void CreateRenderDevice(X86Context& c);
void BeginScene(X86Context& c, uint32_t colour);
void PresentFrame(X86Context& c, uint32_t unused);
uint32_t IsCatchUpFrame();

}  // namespace platform
