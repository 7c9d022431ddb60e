// Kernel exports over the clocks.
#include "host/kernel/clock.h"
#include "host/runtime/bind.h"

namespace kernel {
namespace {

// Guest clock queries forward straight to the host-side clock: counter and frequency return as
// 64-bit values, while the system time is stored at a guest address.
uint64_t KeQueryPerformanceCounter() { return PerformanceCounter(); }
KERNEL_EXPORT(126, KeQueryPerformanceCounter, guest::Stdcall);

uint64_t KeQueryPerformanceFrequency() { return kPerformanceFrequency; }
KERNEL_EXPORT(127, KeQueryPerformanceFrequency, guest::Stdcall);

void KeQuerySystemTime(uint32_t timeOut) { memory::Store64(timeOut, SystemTime()); }
KERNEL_EXPORT(128, KeQuerySystemTime, guest::Stdcall);

}  // namespace
}  // namespace kernel
