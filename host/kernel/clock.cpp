#include "host/kernel/clock.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/kernel/data_exports.h"
#include "host/shell/log.h"

namespace kernel {
namespace {

using Clock = std::chrono::steady_clock;

// Taken during static initialisation, so the counters start near zero with the program.
const Clock::time_point g_start = Clock::now();

// Seconds from 1601-01-01 to 1970-01-01.
constexpr uint64_t kEpochDifference = 11644473600ull;

}  // namespace

uint64_t PerformanceCounter() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - g_start).count();
  return uint64_t((unsigned __int128)uint64_t(ns) * kPerformanceFrequency / 1000000000u);
}

uint64_t ClockTicks() {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_start).count());
}

uint32_t TickCount() { return uint32_t(ClockTicks()); }

uint64_t SystemTime() {
  auto since1970 = std::chrono::system_clock::now().time_since_epoch();
  auto units = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(since1970);
  return uint64_t(units.count()) + kEpochDifference * 10000000ull;
}

namespace {

struct ClockThread {
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;
};
ClockThread& TheClock() {
  static ClockThread* clock = new ClockThread;  // never destroyed: the thread outlives exit
  return *clock;
}

void RunClock() {
  ClockThread& k = TheClock();
  std::unique_lock lock(k.mutex);
  auto next = Clock::now();
  while (!k.stop) {
    lock.unlock();
    UpdateClockExports();
    lock.lock();
    // The next millisecond boundary after now: a tick that came late is not repeated.
    next += std::chrono::milliseconds(1);
    auto now = Clock::now();
    if (next < now) next = now + std::chrono::milliseconds(1) - (now - g_start) % std::chrono::milliseconds(1);
    k.wake.wait_until(lock, next, [&] { return k.stop; });
  }
}

}  // namespace

void StartClock() {
  ClockThread& k = TheClock();
  std::lock_guard lock(k.mutex);
  if (k.thread.joinable()) return;
  k.stop = false;
  k.thread = std::thread(RunClock);
  log::Print(log::kDetail, "boot: kernel clock started");
}

bool ClockRunning() {
  ClockThread& k = TheClock();
  std::lock_guard lock(k.mutex);
  return k.thread.joinable();
}

void StopClockForTests() {
  ClockThread& k = TheClock();
  std::thread thread;
  {
    std::lock_guard lock(k.mutex);
    k.stop = true;
    thread = std::move(k.thread);
  }
  k.wake.notify_all();
  if (thread.joinable()) thread.join();
}

std::optional<std::chrono::milliseconds> TimeoutFromInterval(std::optional<int64_t> interval) {
  if (!interval) return std::nullopt;
  int64_t units = *interval;
  if (units > 0) {  // an absolute time: the distance from now
    int64_t now = int64_t(SystemTime());
    units = now - units;  // negative while the time lies ahead
  }
  if (units >= 0) return std::chrono::milliseconds(0);
  // Round up, so that a wait never ends before its time.
  uint64_t magnitude = uint64_t(-(units + 1)) + 1;
  return std::chrono::milliseconds((magnitude + 9999) / 10000);
}

std::optional<std::chrono::milliseconds> TimeoutFromMilliseconds(uint32_t ms) {
  if (ms == 0xFFFFFFFF) return std::nullopt;
  return std::chrono::milliseconds(ms);
}

std::optional<CalendarTime> CalendarFromSystemTime(uint64_t time) {
  if (time >> 63) return std::nullopt;
  uint64_t ms = time / 10000;
  uint64_t days = ms / 86400000;
  uint64_t inDay = ms % 86400000;
  // Days since 1601-01-01 (a Monday) to a civil date: shift to 0000-03-01 and count eras
  // of 400 years (the published days-to-civil algorithm).
  int64_t z = int64_t(days) + 584694;  // days from 0000-03-01
  int64_t era = z / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  CalendarTime t;
  t.year = uint16_t(y);
  t.month = uint16_t(m);
  t.day = uint16_t(d);
  t.dayOfWeek = uint16_t((days + 1) % 7);  // 1601-01-01 was a Monday (1)
  t.hour = uint16_t(inDay / 3600000);
  t.minute = uint16_t(inDay / 60000 % 60);
  t.second = uint16_t(inDay / 1000 % 60);
  t.milliseconds = uint16_t(inDay % 1000);
  return t;
}

}  // namespace kernel
