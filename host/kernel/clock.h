#pragma once
// The kernel's clocks, all from host time: the performance counter (the console's
// time-stamp counter rate), the millisecond tick count and the system time.

#include <chrono>
#include <cstdint>
#include <optional>

namespace kernel {

// Ticks per second of the console's time-stamp counter.
inline constexpr uint64_t kPerformanceFrequency = 733333333;

// Counter ticks since the program started.
uint64_t PerformanceCounter();
// Clock ticks (milliseconds) since the program started.
uint64_t ClockTicks();
// The same, as the kernel's 32-bit tick count; wraps at 2^32.
uint32_t TickCount();
// Coordinated universal time in 100-nanosecond units since 1 January 1601.
uint64_t SystemTime();

// The kernel clock: a host thread that ticks once a millisecond, as the console's clock
// interrupt does, and at each tick brings the clock-driven data exports up to date (the tick
// count, the interrupt time and the system time; data_exports.h). Each tick reads the host
// clocks afresh, so a late tick catches up rather than drifts. Starting it again while it
// runs changes nothing.
void StartClock();
bool ClockRunning();
// Ends the thread and waits for it (tests, before they reset guest memory).
void StopClockForTests();

// A time-out in the kernel's form: a 64-bit count of 100-nanosecond units, negative for an
// interval from now and positive for an absolute system time. Absent means no limit.
std::optional<std::chrono::milliseconds> TimeoutFromInterval(std::optional<int64_t> interval);
// A time-out in milliseconds as the system library takes it: 0xFFFFFFFF means no limit.
std::optional<std::chrono::milliseconds> TimeoutFromMilliseconds(uint32_t ms);

// A calendar date and time (UTC), as the system library's SYSTEMTIME record holds it.
struct CalendarTime {
  uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
// Converts 100-nanosecond units since 1601; empty for a value with the top bit set.
std::optional<CalendarTime> CalendarFromSystemTime(uint64_t time);

}  // namespace kernel
