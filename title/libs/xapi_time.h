#pragma once
// The system library's clocks: the performance counter (733,333,333 ticks per second of
// host time, as the console's time-stamp counter), the millisecond tick count and the UTC
// system time with its calendar form.

#include <cstdint>

namespace xapi {

// Each writes a 64-bit value and answers nonzero.
uint32_t QueryPerformanceCounter(uint32_t valueOut);
uint32_t QueryPerformanceFrequency(uint32_t valueOut);
uint32_t GetTickCount();
// Fills a 16-byte calendar record: year, month, day of week, day, hour, minute, second,
// milliseconds, 16 bits each.
void GetSystemTime(uint32_t systemTimeOut);
// Converts a 64-bit file time (100 ns since 1601) into the calendar record; 0 for a time
// with the top bit set.
uint32_t FileTimeToSystemTime(uint32_t fileTime, uint32_t systemTimeOut);

}  // namespace xapi
