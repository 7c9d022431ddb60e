#include "host/gpu/pacing.h"

#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace gpu {

double SteadySeconds() {
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

namespace {

#ifdef _WIN32
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif
// A high-resolution waitable timer of this thread (Windows 10 1803 and later), or null where
// the system has none: the plain sleep then, at the timer resolution the shell raised to 1 ms.
HANDLE ThreadTimer() {
  struct Timer {
    HANDLE handle = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    ~Timer() {
      if (handle) CloseHandle(handle);
    }
  };
  thread_local Timer timer;
  return timer.handle;
}
#endif

void SystemSleep(double seconds) {
#ifdef _WIN32
  if (HANDLE timer = ThreadTimer()) {
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(seconds * 1e7);  // relative, in 100 ns steps
    if (due.QuadPart < 0 && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
      WaitForSingleObject(timer, INFINITE);
      return;
    }
  }
#endif
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

void PreciseSleepWith(double seconds, const std::function<double()>& clock, const std::function<void(double)>& sleep,
                      const std::function<void()>& spin) {
  if (seconds <= 0) return;
  const double end = clock() + seconds;
  // A system sleep wakes late by up to a few hundred microseconds on a busy machine: sleep
  // again while more than that margin is left, and spin only the rest.
  for (double left = seconds; left > kSpinMargin; left = end - clock()) sleep(left - kSpinMargin);
  while (clock() < end) spin();
}

void PreciseSleep(double seconds) {
  PreciseSleepWith(seconds, SteadySeconds, SystemSleep, [] { std::this_thread::yield(); });
}

FramePacer::FramePacer() : FramePacer(SteadySeconds, PreciseSleep) {}
FramePacer::FramePacer(Clock clock, Sleep sleep) : clock_(std::move(clock)), sleep_(std::move(sleep)) {}

void FramePacer::Pace(int fpsCap) {
  double now = clock_();
  if (fpsCap <= 0 || last_ < 0) {
    last_ = now;
    return;
  }
  const double interval = 1.0 / fpsCap;
  double due = last_ + interval;
  if (now < due) {
    sleep_(due - now);
    last_ = due;
  } else if (now - due > interval) {
    last_ = now;  // more than a frame late: do not try to catch up
  } else {
    last_ = due;
  }
}

}  // namespace gpu
