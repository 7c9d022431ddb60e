/*
 * Answers the title's questions about display, time, memory and sound, each routine bound to a
 * fixed guest address. They work through shared globals, so order matters: RenderDeviceInfo fills
 * the display record that the size and scale getters read, and CreateSoundDevice sets the counter
 * frequency and start tick behind the clock routines. PlatformNotify with code 5 stamps the moment
 * from which GetTimeSeconds counts. Intermediate results in the float routines pass through
 * fpu::Round, one operation at a time.
 */
#include "title/platform/services.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr Entry<0x192BB5, Stdcall, uint32_t(uint32_t device, uint32_t object, uint32_t outer)> kServicesDirectSoundCreate;
constexpr Entry<kSaveDeviceResetSlotsAt, Cdecl, uint32_t()> kServicesResetSlots;
constexpr Entry<kSaveDeviceRequestAt, Cdecl, uint32_t(int32_t code, uint32_t a, uint32_t b)> kServicesRequest;
constexpr Entry<kSetMovieVolumeAt, Cdecl, void(float level)> kServicesSetMovieVolume;

// 23 MiB, or 24117248 bytes. AllocTitleHeap and GetTitleHeapSize share it, so the size reported
// and the size allocated agree.
constexpr uint32_t kTitleHeapSize = 0x1700000;

// Copies the selected entry from a table of 20-byte records: index 2 starts 40 bytes in. A
// negative index falls back to entry 0.
DisplayModeRecord ChosenMode() {
  const int32_t index = DisplayModeIndex;
  return memory::Load<DisplayModeRecord>(kDisplayModes.kAddress + 20 * uint32_t(index < 0 ? 0 : index));
}

}  // namespace

uint32_t GetDisplayInfo() { return TheDisplayInfo.kAddress; }
GUEST_ROUTINE(0x140182, GetDisplayInfo, guest::Cdecl);

int32_t GetDisplayWidth() { return TheDisplayInfo->width; }
GUEST_ROUTINE(0x13FCF9, GetDisplayWidth, guest::Cdecl);

int32_t GetDisplayHeight() { return TheDisplayInfo->height; }
GUEST_ROUTINE(0x13FD02, GetDisplayHeight, guest::Cdecl);

uint32_t GetRenderDevice() { return RenderDeviceWord; }
GUEST_ROUTINE(0x14017C, GetRenderDevice, guest::Cdecl);

uint32_t GetBackBufferSurface() { return BackBufferSurfaceWord; }
GUEST_ROUTINE(kGetBackBufferSurfaceAt, GetBackBufferSurface, guest::Cdecl);

float GetProgressiveScale() {
  return TheDisplayInfo->progressive ? kProgressiveFieldScale() : kInterlacedFieldScale();
}
GUEST_ROUTINE(kGetProgressiveScaleAt, GetProgressiveScale, guest::Cdecl);

// Uses the larger of the two factors, so a display doubled in one direction only counts as
// doubled. The wide scale starts above 640; a width of exactly 640 still takes the normal one.
float GetPixelScale(X86Context& c) {
  const DisplayInfoRecord& d = *TheDisplayInfo;
  const int32_t factor = d.xFactor > d.yFactor ? d.xFactor : d.yFactor;
  return float(fpu::Round(c, double(factor) * (d.width > 640 ? kWidePixelScale() : kPixelScale())));
}
GUEST_ROUTINE(0x13FF58, GetPixelScale, guest::Cdecl);

float GetScaledScreenHeight(X86Context& c) {
  const DisplayInfoRecord& d = *TheDisplayInfo;
  const int32_t factor = d.xFactor > d.yFactor ? d.xFactor : d.yFactor;
  // The product is rounded before the constant is applied; multiplying all three at once could
  // give a different last bit.
  const double h = fpu::Round(c, double(factor) * double(d.height));
  return float(fpu::Round(c, h * kScreenHeightConstant()));
}
GUEST_ROUTINE(0x13FFA8, GetScaledScreenHeight, guest::Cdecl);

void SetSoundVolume(X86Context& c, float level) { kServicesSetMovieVolume(c, level); }
GUEST_ROUTINE(0x13FDB4, SetSoundVolume, guest::Cdecl);

// The title plays in English whatever the console is set to; the runtime picks the text
// language itself.
int32_t GetTitleLanguage(X86Context& c) {
  // The console's answer is read and dropped; the return value does not depend on it.
  xapi::kGetLanguage(c);
  return 9;
}
GUEST_ROUTINE(0x13FE74, GetTitleLanguage, guest::Cdecl);

// Writes the size through sizeWord before allocating, so the caller's word is set whatever the
// allocation returns.
uint32_t AllocTitleHeap(X86Context& c, uint32_t sizeWord) {
  memory::Store32(sizeWord, kTitleHeapSize);
  return crt::kMalloc(c, kTitleHeapSize);
}
GUEST_ROUTINE(0x13FE96, AllocTitleHeap, guest::Cdecl);

uint32_t GetHeapSetupValue() { return 16; }
GUEST_ROUTINE(0x13FCBD, GetHeapSetupValue, guest::Cdecl);

uint32_t GetTitleHeapSize() { return kTitleHeapSize; }
GUEST_ROUTINE(kGetTitleHeapSizeAt, GetTitleHeapSize, guest::Cdecl);

uint32_t ReturnsOne() { return 1; }
GUEST_ROUTINE(kReturnsOneAt, ReturnsOne, guest::Cdecl);

// Rebuilds the display record from the back buffer and the chosen mode, then loads the scaled size
// into vertex shader constant 0. Screen draw routines call it before a quad, so changes made to
// these fields elsewhere last only until the next such draw.
void RenderDeviceInfo(X86Context& c) {
  guest::StackFrame frame(c);
  const uint32_t desc = frame.Alloc(28);
  d3d8::kGetSurfaceDesc(c, BackBufferSurfaceWord, desc);
  DisplayInfoRecord& d = *TheDisplayInfo;
  d.backBufferWidth = int32_t(memory::Load32(desc + 20));
  d.backBufferHeight = int32_t(memory::Load32(desc + 24));
  const DisplayModeRecord mode = ChosenMode();
  d.widescreen = mode.widescreen != 0;
  d.progressive = mode.progressive != 0;
  d.width = int32_t(mode.width);
  d.height = int32_t(mode.height);
  // Both factors start again from 1, so a doubling from an earlier mode does not linger.
  d.xFactor = 1;
  d.yFactor = 1;
  const uint32_t type = ThePresentParameters->multiSampleType;
  // The two lower bits count only together with 0x2000: type 0x2022 gives factors 2 and 2, while
  // 0x0022 leaves both at 1.
  if (type & 0x2000) {
    if (type & 0x20) d.xFactor = 2;
    if (type & 0x02) d.yFactor = 2;
  }
  const uint32_t v = frame.Alloc(16);
  // Width times factor is rounded before it meets the constant. A 640-wide mode with factor 2
  // enters as 1280.
  memory::StoreF32(v + 0, float(fpu::Round(c, fpu::Round(c, double(d.width) * d.xFactor) * kDisplayConstant())));
  memory::StoreF32(v + 4, float(fpu::Round(c, fpu::Round(c, double(d.height) * d.yFactor) * kDisplayConstant())));
  memory::StoreF32(v + 8, 0.0f);
  memory::StoreF32(v + 12, 1.0f);
  d3d8::kSetVertexShaderConstant1(c, 0, v);
}
GUEST_ROUTINE(0x1408DF, RenderDeviceInfo, guest::Cdecl);

// Handles three codes and ignores the rest. The result is whatever the guest register eax holds:
// for code 5 what the counter call left there, for unknown codes the value it had on entry.
uint32_t PlatformNotify(X86Context& c, uint32_t code) {
  switch (code) {
    case 2:
      return kServicesResetSlots(c);
    case 5: {
      guest::StackFrame frame(c);
      const uint32_t now = frame.Alloc(8);
      xapi::kQueryPerformanceCounter(c, now);
      FrameStartStamp = memory::Load64(now);
      return c.eax;
    }
    case 6:
      return kServicesRequest(c, 24, 0, 0);
    default:
      return c.eax;
  }
}
GUEST_ROUTINE(0x13FCC7, PlatformNotify, guest::Cdecl);

// The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 it
// gives 512.
uint32_t GetElapsedTime(X86Context& c) { return xapi::kGetTickCount(c) - StartTick; }
GUEST_ROUTINE(0x13FDD2, GetElapsedTime, guest::Cdecl);

// The 32-bit difference wraps after about 5.86 s at the platform's counter rate.
float GetTimeSeconds(X86Context& c) {
  guest::StackFrame frame(c);
  const uint32_t now = frame.Alloc(8);
  xapi::kQueryPerformanceCounter(c, now);
  // Only the low halves of the two 64-bit counts are used, so a carry between them does no harm:
  // from 0xFFFFFFF0 to 0x10 is 32 counts.
  const uint32_t d = memory::Load32(now) - uint32_t(uint64_t(FrameStartStamp));
  const double t = fpu::Round(c, double(d) * kTimeConstant());
  // Divides by the low half of CounterFrequency, so CreateSoundDevice has to run before the first
  // call.
  return float(fpu::Round(c, t / double(uint32_t(uint64_t(CounterFrequency)))));
}
GUEST_ROUTINE(0x13FDDE, GetTimeSeconds, guest::Cdecl);

uint32_t GetPackedTimestamp(X86Context& c) {
  guest::StackFrame frame(c);
  const uint32_t t = frame.Alloc(16);
  xapi::kGetSystemTime(c, t);
  const uint32_t year = memory::Load16(t + 0), month = memory::Load16(t + 2), day = memory::Load16(t + 6);
  const uint32_t hour = memory::Load16(t + 8), minute = memory::Load16(t + 10);
  // Packs the minute into bits 0 to 5, the hour into 6 to 10, the day into 11 to 15, the month
  // into 16 to 19 and the year above. Hour 5, minute 6 contributes 326. With the larger units
  // higher up, a later time compares greater as an unsigned number; seconds are not kept, so two
  // times within a minute are equal.
  return minute + hour * 64 + (year * 512 + month * 32 + day) * 2048;
}
GUEST_ROUTINE(kGetPackedTimestampAt, GetPackedTimestamp, guest::Cdecl);

void CreateSoundDevice(X86Context& c) {
  guest::StackFrame frame(c);
  const uint32_t frequency = frame.Alloc(8);
  xapi::kQueryPerformanceFrequency(c, frequency);
  CounterFrequency = memory::Load64(frequency);
  // GetElapsedTime subtracts the old StartTick, so with that still at zero the raw tick count is
  // stored and later calls count from here.
  StartTick = GetElapsedTime(c);
  kVideoKitSetMemoryFunctions(c, kMovieMemoryAllocAt, kTitleFreeAt);
  kVideoKitLoadCodeSection(c, 0x160, 0);
  // A fraction for the rate: 30000 / 1001 is about 29.97 frames a second.
  kVideoKitSetFrameRate(c, 30000, 1001);
  // Has to come before the next call, which hands the device word written here to the video kit.
  kServicesDirectSoundCreate(c, 0, SoundDeviceWord.kAddress, 0);
  kVideoKitSetSoundSystem(c, kDirectSoundAttachAt, SoundDeviceWord);
  // A manual-reset event that starts unsignalled: once set, it stays set until it is reset
  // explicitly.
  MediaEventWord = xapi::kCreateEvent(c, 0, 1, 0, 0);
}
GUEST_ROUTINE(0x13FE7D, CreateSoundDevice, guest::Cdecl);

// On this system the launch is refused and the title carries on.
uint32_t LaunchSystemMemoryScreen(X86Context& c, uint32_t blocks) {
  guest::StackFrame frame(c);
  const uint32_t data = frame.Alloc(3072);
  memory::Store32(data + 0, 2);
  memory::Store32(data + 4, 0);
  memory::Store32(data + 8, 0x55);
  // Asks for two blocks more than the caller named: 10 becomes 12.
  memory::Store32(data + 12, blocks + 2);
  return xapi::kLaunchImage(c, 0, data);
}
GUEST_ROUTINE(kLaunchSystemMemoryScreenAt, LaunchSystemMemoryScreen, guest::Cdecl);

}  // namespace platform
