/*
 * Gives playback time in milliseconds from the performance counter, corrected by the tick count
 * when the two drift apart. The first call sets the base and returns 0, or falls back to ticks.
 */
#include "title/video/playback_clock.h"

#include "title/libs/entries.h"

namespace video {
namespace {

using guest::Stdcall;

// A step this large or larger would take the clock back.
constexpr uint32_t kClockBackwards = 0xC0000001;

uint64_t Counter(X86Context& c) {
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(8);
  xapi::kQueryPerformanceCounter(c, out);
  return memory::Load64(out);
}

}  // namespace

uint32_t PlaybackClock(X86Context& c) {
  if (ClockFirstCall != 0) {
    ClockFirstCall = 0;
    guest::StackFrame frame(c);
    const uint32_t out = frame.Alloc(8);
    if (xapi::kQueryPerformanceFrequency(c, out) != 0) {
      ClockFrequency = memory::Load64(out);
      ClockCounterStart = Counter(c);
      ClockLastValue = 0;
      ClockLastTick = xapi::kGetTickCount(c);
      return 0;
    }
    // A zero frequency sends later calls straight to the tick count.
    ClockFrequency = 0;
    return xapi::kGetTickCount(c);
  }
  const uint64_t frequency = ClockFrequency;
  if (frequency == 0) return xapi::kGetTickCount(c);
  const uint64_t counter = Counter(c);
  const uint32_t tick = xapi::kGetTickCount(c);
  uint32_t t = ClockCorrection + uint32_t((counter - ClockCounterStart) * 1000 / frequency);
  uint32_t step = t - ClockLastValue;
  // If ticks advanced 500 and counter time 100, the mismatch is 400; beyond the limit it joins the
  // correction and the step becomes 500.
  int32_t mismatch = int32_t((tick - ClockLastTick) - step);
  if (mismatch > kClockMostMismatch || mismatch < -kClockMostMismatch) {
    ClockCorrection = ClockCorrection + uint32_t(mismatch);
    t += uint32_t(mismatch);
    step = t - ClockLastValue;
  }
  // A step of -5 wraps to 0xFFFFFFFB, so the last value is repeated.
  if (step >= kClockBackwards) return ClockLastValue;
  ClockLastTick = tick;
  ClockLastValue = t;
  return t;
}

}  // namespace video
