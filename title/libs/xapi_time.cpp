/*
 * Answers the title's time queries from the host kernel's clock. Each routine either returns its
 * value or stores it at the guest address it is given, and each is bound to its guest entry with
 * the callee popping the arguments. Both calendar routines turn a 64-bit system time into an
 * optional calendar and share one store helper.
 */
#include "title/libs/xapi_time.h"
#include "title/libs/entries.h"

#include "host/kernel/clock.h"
#include "host/runtime/memory.h"
#include "title/libs/xapi_errors.h"

namespace xapi {
namespace {

struct SystemTimeRecord {
  uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
// The record is written over guest memory as a whole, so eight 16-bit fields must fill exactly 16
// bytes with no padding.
static_assert(sizeof(SystemTimeRecord) == 16);

void StoreCalendar(uint32_t out, const kernel::CalendarTime& t) {
  memory::Ref<SystemTimeRecord>(out) = {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second,
                                        t.milliseconds};
}

}  // namespace

uint32_t QueryPerformanceCounter(uint32_t valueOut) {
  memory::Store64(valueOut, kernel::PerformanceCounter());
  return 1;
}
GUEST_OVERRIDE(libs::kQueryPerformanceCounterAt, QueryPerformanceCounter, guest::Stdcall);

uint32_t QueryPerformanceFrequency(uint32_t valueOut) {
  memory::Store64(valueOut, kernel::kPerformanceFrequency);
  return 1;
}
GUEST_OVERRIDE(libs::kQueryPerformanceFrequencyAt, QueryPerformanceFrequency, guest::Stdcall);

uint32_t GetTickCount() { return kernel::TickCount(); }
GUEST_OVERRIDE(libs::kGetTickCountAt, GetTickCount, guest::Stdcall);

void GetSystemTime(uint32_t systemTimeOut) {
  // Dereferenced unchecked: this relies on the clock's own time always being one that converts.
  StoreCalendar(systemTimeOut, *kernel::CalendarFromSystemTime(kernel::SystemTime()));
}
GUEST_OVERRIDE(libs::kGetSystemTimeAt, GetSystemTime, guest::Stdcall);

uint32_t FileTimeToSystemTime(uint32_t fileTime, uint32_t systemTimeOut) {
  auto calendar = kernel::CalendarFromSystemTime(memory::Load64(fileTime));
  // On failure the caller's record is left untouched and the reason goes to the last error.
  if (!calendar) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  StoreCalendar(systemTimeOut, *calendar);
  return 1;
}
GUEST_OVERRIDE(libs::kFileTimeToSystemTimeAt, FileTimeToSystemTime, guest::Stdcall);

}  // namespace xapi
