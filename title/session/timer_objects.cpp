// The named timer, the stopwatch and the rumble ramp. Every time is the platform clock in
// seconds.

#include "title/session/timer_objects.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/libs/entries.h"
#include "title/math/constants.h"
#include "title/session/session_state.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B47A0> kClockWrap;      // the clock's span in seconds
constexpr guest::ImageConstant<float, 0x1B4948> kTicksPerSecond;
constexpr guest::ImageConstant<float, 0x1B83D0> kRiseShare;      // of the total ticks
constexpr guest::ImageConstant<float, 0x1B5918> kFallShare;
// Scales the peak before it is divided by the ticks of the rise. At 1.5 and a three-tick rise, the
// two steps taken before the third tick already add up to the peak.
constexpr guest::ImageConstant<float, 0x1B4A38> kStepFactor;
constexpr guest::ImageConstant<float, 0x1B4FE8> kShakeCap;
constexpr guest::ImageConstant<float, 0x1BA71C> kShakeAtCap;
constexpr guest::ImageConstant<float, 0x1B4A0C> kShakeFactor;
constexpr guest::ImageConstant<float, 0x1B4A20> kRumbleFactor;

// These give references straight into guest memory, so an assignment through them changes the
// object itself.
NamedTimer& Named(uint32_t self) { return memory::Ref<NamedTimer>(self); }
Stopwatch& Watch(uint32_t self) { return memory::Ref<Stopwatch>(self); }
RumbleRamp& Ramp(uint32_t self) { return memory::Ref<RumbleRamp>(self); }

double Now(X86Context& c) { return core::kGetTimeSeconds(c); }

// The fraction of a tick is dropped: at 10 ticks a second, 0.99 seconds give 9. Init and Update
// both count through here, so the ramp's end agrees with its split.
int32_t TotalTicks(X86Context& c, float duration) {
  return fpu::Truncate(fpu::Round(c, double(duration) * kTicksPerSecond()));
}

}  // namespace

// The name is cut to its 127 characters and always ends there, also when the formatter
// stopped without ending it.
void NamedTimer::Construct(X86Context& c) {
  // The arguments are read off the guest stack, above the return address at esp: object, format,
  // then the variable arguments, whose address esp + 12 is handed on as the argument list.
  const uint32_t self = memory::Load32(c.esp + 4), format = memory::Load32(c.esp + 8);
  Named(self).vtable = kNamedTimerVtable;
  const uint32_t name = self + offsetof(NamedTimer, name);
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(c, libs::kVsnprintfAt, name,
                                                                        kNamedTimerNameLimit, format, c.esp + 12);
  memory::Store8(name + kNamedTimerNameLimit, 0);
  // The clock is read after the formatting, so that work is not part of the measured time.
  Named(self).start = float(Now(c));
  c.eax = self;
  // Only the return address is popped; the caller removes the arguments.
  c.esp += 4;
}
GUEST_ROUTINE(0x64598, NamedTimer::Construct, guest::Raw);

// A start later than the present means that the clock wrapped. With a span of 1000, a start at 990
// and a reading of 5, the result is 10 + 5 = 15. Equal times count as no wrap and give 0.
double NamedTimer::Elapsed(X86Context& c, uint32_t self) {
  const double now = Now(c);
  const double start = Named(self).start;
  if (start > now) return fpu::Round(c, fpu::Round(c, kClockWrap() - start) + now);
  return fpu::Round(c, now - start);
}
GUEST_ROUTINE(0x645C9, NamedTimer::Elapsed, Thiscall);

// The clock is read once and the value dropped; the object's start stays as it was.
void NamedTimer::Destroy(X86Context& c, uint32_t self) {
  Named(self).vtable = kNamedTimerVtable;
  Now(c);
}
GUEST_ROUTINE(0x64679, NamedTimer::Destroy, Thiscall);

// Bit 0 of the flags decides whether the block is freed. The address is returned in either case.
uint32_t NamedTimer::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x646A4, NamedTimer::DeletingDestructor, Thiscall);

uint32_t Stopwatch::Construct(uint32_t self) {
  Watch(self) = {kStopwatchVtable, 0.0f, 0.0f, 0, {}};
  return self;
}
GUEST_ROUTINE(0x6460C, Stopwatch::Construct, Thiscall);

void Stopwatch::Destroy(uint32_t self) { Watch(self).vtable = kStopwatchVtable; }
GUEST_ROUTINE(0x64626, Stopwatch::Destroy, Thiscall);

// Restarting a running watch moves its start and drops the time since the last one; only Stop adds
// an interval to the sum.
void Stopwatch::Start(X86Context& c, uint32_t self) {
  Watch(self).start = float(Now(c));
  Watch(self).running = 1;
}
GUEST_ROUTINE(0x6462D, Stopwatch::Start, Thiscall);

// The running flag guards the sum, so a second Stop adds nothing and returns the same total.
double Stopwatch::Stop(X86Context& c, uint32_t self) {
  Stopwatch& w = Watch(self);
  if (w.running) {
    const double run = fpu::Round(c, Now(c) - w.start);
    w.accumulated = float(fpu::Round(c, w.accumulated + run));
  }
  w.running = 0;
  return w.accumulated;
}
GUEST_ROUTINE(0x6463E, Stopwatch::Stop, Thiscall);

// Includes the interval under way but stores nothing, so reading does not disturb a later Stop.
double Stopwatch::Read(X86Context& c, uint32_t self) {
  const Stopwatch& w = Watch(self);
  if (!w.running) return w.accumulated;
  return fpu::Round(c, w.accumulated + fpu::Round(c, Now(c) - w.start));
}
GUEST_ROUTINE(0x6465E, Stopwatch::Read, Thiscall);

uint32_t Stopwatch::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x64687, Stopwatch::DeletingDestructor, Thiscall);

// A rise shorter than one tick would divide the step by zero: it lasts one tick.
uint32_t RumbleRamp::Init(X86Context& c, uint32_t self, float duration, float peak, uint32_t shake) {
  RumbleRamp& r = Ramp(self);
  r.duration = duration;
  r.peak = peak;
  r.shake = shake;
  r.current = 0.0f;
  r.counter = 0;
  // One second at 10 ticks a second with shares 0.3 and 0.75 puts the rise end at 3 and the fall
  // start at 7. A peak of 0.75 and a step factor of 1.5 then make the step 1.125 / 3 = 0.375.
  const int32_t total = TotalTicks(c, duration);
  r.riseEnd = fpu::Truncate(fpu::Round(c, double(total) * kRiseShare()));
  r.fallStart = fpu::Truncate(fpu::Round(c, double(total) * kFallShare()));
  if (r.riseEnd == 0) r.riseEnd = 1;
  r.step = float(fpu::Round(c, fpu::Round(c, double(peak) * kStepFactor()) / r.riseEnd));
  return self;
}
GUEST_ROUTINE(0x646C0, RumbleRamp::Init, Thiscall);

uint32_t RumbleRamp::Update(X86Context& c, uint32_t self) {
  // An overlay freezes the ramp: this leaves before the counter moves, so no tick is used up.
  if (OverlayWord != 0) return 0;
  RumbleRamp& r = Ramp(self);
  r.counter += 1;
  // Setting the peak on each tick of the hold discards the step added at the end of the tick
  // before. The sign turns on the last of these ticks, which the counter meets once, so later
  // additions lower the value.
  if (r.riseEnd <= r.counter && r.counter <= r.fallStart) {
    r.current = r.peak;
    if (r.counter == r.fallStart) r.step = -r.step;
  }
  if (r.shake != 0 && r.current > ShakeLevel) {
    ShakeLevel = r.current > kShakeCap() ? kShakeAtCap() : float(fpu::Round(c, double(r.current) * kShakeFactor()));
  }
  for (int32_t k = 0; k < PadPlayerCount; ++k) {
    const int32_t h = int32_t(memory::Load32(kPadPlayerList + 4 * uint32_t(k)));
    const PlayerSlot& slot = SlotOf(h);
    if (slot.hero != 0 && slot.health > math::kSmallThreshold() && slot.sessionObject == 0) {
      // The value goes out before this tick's step is added, so the first request has strength 0.
      const float strength = float(fpu::Round(c, double(r.current) * kRumbleFactor()));
      platform::kRequestRumbleTimed(c, camera::kGetPlayerPort(c, h), math::kOne(), strength);
    }
  }
  // The last tick takes no step and only reports the end; freeing the block is left to the caller.
  if (r.counter < TotalTicks(c, r.duration)) {
    r.current = float(fpu::Round(c, double(r.current) + r.step));
    return 0;
  }
  return kRumbleRampFinished;
}
GUEST_ROUTINE(0x64733, RumbleRamp::Update, Thiscall);

uint8_t StartRumbleRamp(X86Context& c, float duration, float peak, uint32_t shake) {
  // The old ramp goes and the global is cleared before the new block is requested, so a failed
  // allocation leaves no ramp running.
  if (CurrentRumbleRamp != 0) {
    core::kMemFreeUncounted(c, CurrentRumbleRamp);
    CurrentRumbleRamp = 0;
  }
  const uint32_t ramp = core::kAllocWithTagA(c, sizeof(RumbleRamp));
  if (ramp == 0) return 0;
  RumbleRamp::Init(c, ramp, duration, peak, shake);
  CurrentRumbleRamp = ramp;
  return 1;
}
GUEST_ROUTINE(0x64844, StartRumbleRamp, Cdecl);

void UpdateRumbleRamp(X86Context& c) {
  const uint32_t ramp = CurrentRumbleRamp;
  if (ramp == 0) return;
  if (RumbleRamp::Update(c, ramp) == kRumbleRampFinished) {
    core::kMemFreeUncounted(c, ramp);
    CurrentRumbleRamp = 0;
  }
}
GUEST_ROUTINE(0x64896, UpdateRumbleRamp, Cdecl);

// The running ramp goes when a level is torn down; with none this does nothing.
void ReleaseRumbleRamp(X86Context& c) {
  if (CurrentRumbleRamp == 0) return;
  core::kMemFreeUncounted(c, CurrentRumbleRamp);
  CurrentRumbleRamp = 0;
}
GUEST_ROUTINE(0x648BE, ReleaseRumbleRamp, Cdecl);

}  // namespace session
