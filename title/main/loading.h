#pragma once
// The loading display: while a level loads on the main thread, a drawing thread of its own
// keeps the screen alive (a tip, a caption with running dots, a turning background, a logo and
// a flag the right stick blows), under the drawing mutex. The thread is stopped through a state
// byte: 0 running, 1 stop requested, 2 ended. Also the read-failure screen of the pack readers.

#include <atomic>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace mainloop {

GUEST_GLOBAL(uint8_t, LoadingActive, 0x2AE108);
GUEST_GLOBAL(uint8_t, LoadingThreadState, 0x2AE109);
GUEST_GLOBAL(uint8_t, LoadingPlainScreen, 0x2AE0DC);
inline constexpr guest::Global<uint32_t, 0x2AE0BC> LoadingDrawMutex;  // declared with the automap, which shares it
GUEST_GLOBAL(uint32_t, LoadingThreadHandle, 0x2AE2C4);
GUEST_GLOBAL(uint32_t, LoadingScratchBuffer, 0x2AE2B8);
GUEST_GLOBAL(int32_t, LoadingFramesDrawn, 0x2AE100);
GUEST_GLOBAL(float, LoadingTipFade, 0x2AE0F4);
GUEST_GLOBAL(float, LoadingLogoFade, 0x2AE0FC);
GUEST_DATA(kLoadingTipText, 0x2AE110, 256);  // 128 UTF-16 units
GUEST_DATA(kLoadingCaptionText, 0x2AE210, 128);
GUEST_GLOBAL(int32_t, LoadingTipTop, 0x2AE098);
GUEST_GLOBAL(int32_t, LoadingLastTip, 0x2AE2BC);
GUEST_GLOBAL(int32_t, LoadingStartCount, 0x2AE2C8);
GUEST_GLOBAL(int32_t, LoadingLastBackground, 0x1DD4E0);
GUEST_GLOBAL(uint32_t, LoadingVertexBuffer, 0x2AE298);
GUEST_GLOBAL(uint32_t, LoadingIndexBuffer, 0x2AE29C);
GUEST_GLOBAL(uint32_t, LoadingBackgroundTexture, 0x2AE2A0);
GUEST_GLOBAL(uint32_t, LoadingBackgroundPalette, 0x2AE2A4);
GUEST_GLOBAL(uint32_t, LoadingLogoTexture, 0x2AE2A8);
GUEST_GLOBAL(uint32_t, LoadingLogoPalette, 0x2AE2AC);
GUEST_GLOBAL(int32_t, LoadingLogoWidth, 0x2AE2B0);
GUEST_GLOBAL(int32_t, LoadingLogoHeight, 0x2AE2B4);
GUEST_GLOBAL(uint32_t, LoadingModel, 0x2AE294);
GUEST_DATA(kLoadingModelDescription, 0x2ADFA8, 88);
GUEST_GLOBAL(uint8_t, LoadingOverlayByte, 0x2C4B4F);
GUEST_GLOBAL(int8_t, ReadFailureCount, 0x2AE2C1);

inline constexpr guest::EntryAddress<0x20071, guest::Stdcall, uint32_t(uint32_t parameter)> kLoadingThreadLoopAt;
inline constexpr uint32_t kLoadingScreenModelVtable = 0x1B4E68;

// The state byte is written by one thread and polled by the other.
inline uint8_t LoadLoadingState() {
  return std::atomic_ref<uint8_t>(*LoadingThreadState).load(std::memory_order_acquire);
}
inline void StoreLoadingState(uint8_t v) {
  std::atomic_ref<uint8_t>(*LoadingThreadState).store(v, std::memory_order_release);
}

void LoadingThreadStart(X86Context& c);
uint32_t LoadingThreadLoop(X86Context& c, uint32_t parameter);
void StopLoadingThread(X86Context& c);
void DrawLoadingFrames(X86Context& c, uint8_t frameOpen, uint32_t overlayArg);
void ReportReadFailure(X86Context& c, uint8_t force, uint32_t name);
void DrawLoadingOverlay(X86Context& c, uint8_t show);
void DrawLoadingTip(X86Context& c, uint32_t tip);
void DrawLoadingImage(X86Context& c, int32_t x, int32_t y, uint32_t colour);
void SetupLoadingView(X86Context& c, uint32_t out, uint32_t position, uint32_t direction, float scale);
void LoadingModelHook(uint32_t self);

// The wind target for the right stick at (x, y), 0..255 each: the blend of the preset's two
// points, the preset chosen by x.
struct LoadingStickTarget {
  bool presetB;
  double t;
};
LoadingStickTarget LoadingStick(const X86Context& c, uint8_t x, uint8_t y);

}  // namespace mainloop
