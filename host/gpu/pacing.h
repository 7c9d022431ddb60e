#pragma once
// Frame pacing: the present waits until the frame's slot of the frame cap has come, so the
// title, which has no wait of its own, runs at the cap. A frame that is late starts the
// schedule again from now instead of rushing the following frames.

#include <cstdint>
#include <functional>

namespace gpu {

class FramePacer {
 public:
  // Seconds on a steady clock, and a sleep of a number of seconds (tests pass fakes).
  using Clock = std::function<double()>;
  using Sleep = std::function<void(double)>;

  FramePacer();  // the steady clock and a precise sleep
  FramePacer(Clock clock, Sleep sleep);

  // Waits for the frame's slot at fpsCap frames a second; 0 means no limit. With vsync the
  // present itself waits for the display, so only caps below the display's rate need us;
  // we pace all the same, which keeps a 60 cap on faster displays.
  void Pace(int fpsCap);
  // The time the last paced frame was released.
  double last() const { return last_; }

 private:
  Clock clock_;
  Sleep sleep_;
  double last_ = -1;
};

// Sleeps the given seconds: system sleeps (on Windows a high-resolution waitable timer where
// the system has one) until kSpinMargin is left, then a spin of what remains.
void PreciseSleep(double seconds);
// The same on a clock, a system sleep and a step of the spin of the caller's choosing.
void PreciseSleepWith(double seconds, const std::function<double()>& clock, const std::function<void(double)>& sleep,
                      const std::function<void()>& spin);
// What is left to spin: the most a system sleep is expected to oversleep.
inline constexpr double kSpinMargin = 0.0004;
double SteadySeconds();

}  // namespace gpu
