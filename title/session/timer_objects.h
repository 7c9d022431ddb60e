#pragma once
// Two small timers the text code measures its work with, and the timed rumble a script starts:
// it raises every pad player's rumble to a peak, holds it and lets it fall again, optionally
// feeding the view's shake level.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace session {

struct NamedTimer {
  uint32_t vtable;
  char name[132];  // formatted at construction, at most 127 characters
  float start;     // seconds

  static void Construct(X86Context& c);  // NamedTimer::NamedTimer (object, format, arguments...)
  static double Elapsed(X86Context& c, uint32_t self);
  static void Destroy(X86Context& c, uint32_t self);  // NamedTimer::~NamedTimer
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(NamedTimer) == 140 && offsetof(NamedTimer, start) == 0x88);

struct Stopwatch {
  uint32_t vtable;
  float start;        // time of the last start
  float accumulated;  // seconds
  uint8_t running;
  uint8_t pad[3];

  static uint32_t Construct(uint32_t self);  // Stopwatch::Stopwatch
  static void Destroy(uint32_t self);        // Stopwatch::~Stopwatch
  static void Start(X86Context& c, uint32_t self);
  static double Stop(X86Context& c, uint32_t self);
  static double Read(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(Stopwatch) == 16 && offsetof(Stopwatch, running) == 12);

struct RumbleRamp {
  uint32_t shake;     // non-zero: the ramp also feeds the shake level
  float duration;     // seconds
  float peak;
  float step;         // per tick, negated when the fall begins
  float current;
  int32_t counter;    // ticks
  int32_t riseEnd;    // tick at which the rise ends
  int32_t fallStart;  // tick at which the fall begins

  static uint32_t Init(X86Context& c, uint32_t self, float duration, float peak, uint32_t shake);
  static uint32_t Update(X86Context& c, uint32_t self);
};
static_assert(sizeof(RumbleRamp) == 32 && offsetof(RumbleRamp, fallStart) == 0x1C);

inline constexpr uint32_t kNamedTimerVtable = 0x1BA710;
inline constexpr uint32_t kStopwatchVtable = 0x1BA718;
inline constexpr uint32_t kNamedTimerNameLimit = 127;
// The one ramp that runs, 0 when none.
GUEST_GLOBAL(uint32_t, CurrentRumbleRamp, 0x3F9120);
inline constexpr uint32_t kRumbleRampFinished = 0xFFFFFFFFu;

uint8_t StartRumbleRamp(X86Context& c, float duration, float peak, uint32_t shake);
void UpdateRumbleRamp(X86Context& c);
void ReleaseRumbleRamp(X86Context& c);

}  // namespace session
