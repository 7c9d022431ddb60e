#include "host/gpu/pacing.h"

#include <chrono>
#include <thread>

namespace gpu {

double SteadySeconds() {
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

void PreciseSleep(double seconds) {
  if (seconds <= 0) return;
  const double end = SteadySeconds() + seconds;
  // The system sleep is only good to about a millisecond (the shell raises the timer
  // resolution to 1 ms); spin the rest.
  if (seconds > 0.002)
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds - 0.0015));
  while (SteadySeconds() < end) std::this_thread::yield();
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
