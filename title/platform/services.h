#pragma once
// The platform services: the display description, the device words, the frame clock and the
// millisecond clock, sound and video kit start-up, the title heap's block, shared pack items,
// the date stamp and the display-dependent scale factors.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/platform/entries.h"

namespace platform {

uint32_t GetDisplayInfo();
int32_t GetDisplayWidth();
int32_t GetDisplayHeight();
uint32_t GetRenderDevice();
uint32_t GetBackBufferSurface();
float GetProgressiveScale();
float GetPixelScale(X86Context& c);
float GetScaledScreenHeight(X86Context& c);
void RenderDeviceInfo(X86Context& c);
uint32_t PlatformNotify(X86Context& c, uint32_t code);
uint32_t GetElapsedTime(X86Context& c);
float GetTimeSeconds(X86Context& c);
uint32_t GetPackedTimestamp(X86Context& c);
void CreateSoundDevice(X86Context& c);

}  // namespace platform
