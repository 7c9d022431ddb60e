#pragma once
// The kit's one time base: milliseconds since its first reading, taken from the
// performance counter, held to the tick count and never stepping back.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace video {

GUEST_GLOBAL(uint32_t, ClockFirstCall, 0x4ACFB0);
GUEST_GLOBAL(uint32_t, ClockCorrection, 0x4ACFB4);
GUEST_UNLOCATED_GLOBAL(uint32_t, ClockLastValue, 31, 0x1C000, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, ClockLastTick, 31, 0x1C004, 0);
GUEST_UNLOCATED_GLOBAL(uint64_t, ClockCounterStart, 31, 0x1C008, 0);
GUEST_UNLOCATED_GLOBAL(uint64_t, ClockFrequency, 31, 0x1C010, 0);

// A mismatch against the tick count up to this is left alone.
inline constexpr int32_t kClockMostMismatch = 200;

uint32_t PlaybackClock(X86Context& c);

}  // namespace video
