#pragma once
// The words and records of the frame loop that the whole title reads: the table of frame
// callbacks, the step index, the frame counter and game tick, the open-frame flag and the
// small display words the frame loop sets (gamma ramp, fade, display latch). The routines
// over them are the main loop's (title/main/frame.h).

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace state {

// One registration: a routine called with no arguments, kept in ascending order of its key.
struct FrameCallback {
  uint32_t handler;
  int32_t order;
  uint32_t name;
  uint32_t mask;  // bit 0 set: once per drawn frame; clear: every update step
};
static_assert(sizeof(FrameCallback) == 16 && offsetof(FrameCallback, mask) == 12);

GUEST_DATA(kFrameCallbackTable, 0x2AFAD8, 32 * 16);
inline constexpr int32_t kFrameCallbackCapacity = 32;
GUEST_GLOBAL(int32_t, FrameCallbackCount, 0x2AFD44);
GUEST_GLOBAL(int32_t, FrameCallbackIndex, 0x2AFD48);

GUEST_GLOBAL(int32_t, FrameCounter, 0x1DE29C);
GUEST_GLOBAL(int32_t, GameTick, 0x2AFD58);
GUEST_GLOBAL(int32_t, StepIndex, 0x2AFD04);
GUEST_GLOBAL(int32_t, FrameOpen, 0x2AFD3C);
GUEST_GLOBAL(int32_t, GammaLevel, 0x1DE27C);
GUEST_GLOBAL(int32_t, FadeLevel, 0x1DE288);
GUEST_DATA(kFadeColourWords, 0x1DE28C, 12);  // red, green, blue

GUEST_GLOBAL(uint8_t, DisplayLatchInput, 0x2AFCFC);
GUEST_GLOBAL(uint8_t, DisplayLatchIsZero, 0x1DE278);
GUEST_GLOBAL(uint32_t, DisplayLatchWide, 0x2AFD40);
GUEST_GLOBAL(uint8_t, DisplayLatchLock, 0x2AFD2C);
GUEST_GLOBAL(uint8_t, DisplayLatchSource, 0x2AFD38);
// Set by the front end when the display is 1280 wide: its menus and the hero selection take
// their wide-screen layout.
GUEST_GLOBAL(uint8_t, FrontEndWideScreen, 0x46A3AF);

// The frame latch: the pair latched this frame and the pair of the frame before.
struct FrameLatch {
  uint8_t latched;       // 0x2AFA98: a pair has been latched
  uint8_t input;         // 0x2AFA99
  uint8_t pad0[2];
  uint32_t word;         // 0x2AFA9C
  uint8_t previousSet;   // 0x2AFAA0
  uint8_t previousInput; // 0x2AFAA1
  uint8_t pad1[2];
  uint32_t previousWord; // 0x2AFAA4
};
static_assert(sizeof(FrameLatch) == 16 && offsetof(FrameLatch, word) == 4 && offsetof(FrameLatch, previousWord) == 12);
GUEST_GLOBAL(FrameLatch, TheFrameLatch, 0x2AFA98);

}  // namespace state
