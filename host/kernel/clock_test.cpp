/*
 * Checks the clock's pure conversions against fixed values and its running counters against the
 * host's steady clock. Calendar and time-out cases are exact, except for the one absolute time-out
 * that has to read the system time. The counter case sleeps and then compares, so its bounds allow
 * for scheduling delays.
 */
#include "host/kernel/clock.h"

#include <thread>

#include <gtest/gtest.h>

namespace kernel {
namespace {

using namespace std::chrono_literals;

TEST(Clock, CalendarOfKnownFileTimes) {
  struct Case {
    uint64_t time;
    // Initialisers follow the field order of CalendarTime, where the day of the week comes before
    // the day: {1970, 1, 4, 1, ...} is January, Thursday (4), the 1st.
    CalendarTime expected;
  } cases[] = {
      {0, {1601, 1, 1, 1, 0, 0, 0, 0}},                       // a Monday
      {116444736000000000ull, {1970, 1, 4, 1, 0, 0, 0, 0}},   // a Thursday
      {125911584000000000ull, {2000, 1, 6, 1, 0, 0, 0, 0}},   // a Saturday
      {125962993234567890ull, {2000, 2, 2, 29, 12, 2, 3, 456}},  // leap day, a Tuesday
      {132223104000000000ull, {2020, 1, 3, 1, 0, 0, 0, 0}},   // a Wednesday
  };
  for (const Case& k : cases) {
    auto t = CalendarFromSystemTime(k.time);
    ASSERT_TRUE(t) << k.time;
    EXPECT_EQ(t->year, k.expected.year) << k.time;
    EXPECT_EQ(t->month, k.expected.month) << k.time;
    EXPECT_EQ(t->dayOfWeek, k.expected.dayOfWeek) << k.time;
    EXPECT_EQ(t->day, k.expected.day) << k.time;
    EXPECT_EQ(t->hour, k.expected.hour) << k.time;
    EXPECT_EQ(t->minute, k.expected.minute) << k.time;
    EXPECT_EQ(t->second, k.expected.second) << k.time;
    EXPECT_EQ(t->milliseconds, k.expected.milliseconds) << k.time;
  }
  EXPECT_FALSE(CalendarFromSystemTime(0x8000000000000000ull));
}

TEST(Clock, TimeoutsInTheKernelsForms) {
  EXPECT_FALSE(TimeoutFromInterval(std::nullopt));
  EXPECT_EQ(TimeoutFromInterval(0), 0ms);
  EXPECT_EQ(TimeoutFromInterval(-10000), 1ms);
  EXPECT_EQ(TimeoutFromInterval(-10001), 2ms);  // never shorter than asked
  EXPECT_EQ(TimeoutFromInterval(-1), 1ms);
  EXPECT_EQ(TimeoutFromInterval(1), 0ms);  // an absolute time long past
  // The conversion reads the system time again, so the result is 500 ms less whatever passed
  // between the two readings; the lower bound leaves 10 ms for that.
  auto ahead = TimeoutFromInterval(int64_t(SystemTime()) + 5000000);  // half a second ahead
  ASSERT_TRUE(ahead);
  EXPECT_GE(*ahead, 490ms);
  EXPECT_LE(*ahead, 501ms);
  EXPECT_FALSE(TimeoutFromMilliseconds(0xFFFFFFFF));
  EXPECT_EQ(TimeoutFromMilliseconds(250), 250ms);
}

TEST(Clock, CounterRunsAtTheConsolesRate) {
  EXPECT_EQ(kPerformanceFrequency, 733333333u);
  auto start = std::chrono::steady_clock::now();
  uint64_t c0 = PerformanceCounter();
  uint32_t t0 = TickCount();
  std::this_thread::sleep_for(100ms);
  uint64_t c1 = PerformanceCounter();
  uint32_t t1 = TickCount();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double rate = double(c1 - c0) / seconds;
  EXPECT_NEAR(rate, 733333333.0, 733333333.0 * 0.05);
  // Both readings are rounded down to whole milliseconds, so a sleep of at least 100 ms still
  // moves the count by 100 or more.
  EXPECT_GE(t1 - t0, 100u);
  EXPECT_LE(t1 - t0, uint32_t(seconds * 1000) + 2);
}

}  // namespace
}  // namespace kernel
