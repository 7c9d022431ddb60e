/*
 * Serves the title's memory status, contiguous allocation and section calls by passing them to the
 * host's allocators and section loader. The file keeps no state of its own: the status is worked
 * out from the allocator's counts at each call. The allocation and section calls answer 0 on
 * failure, with the calling thread's last error set.
 */
#include "title/libs/xapi_memory.h"
#include "title/libs/entries.h"

#include <algorithm>

#include "host/kernel/allocators.h"
#include "host/kernel/sections.h"
#include "host/runtime/memory.h"
#include "title/libs/xapi_errors.h"

namespace xapi {
namespace {

constexpr size_t kSectionNameLimit = 256;

struct MemoryStatus {
  uint32_t length, load, totalPhysical, availablePhysical, totalPageFile, availablePageFile,
      totalVirtual, availableVirtual;
};
static_assert(sizeof(MemoryStatus) == 32);

}  // namespace

void GlobalMemoryStatus(uint32_t statusOut) {
  memory::AllocatorUse use = memory::CurrentAllocatorUse();
  // The cap keeps the subtractions below from wrapping when the host has handed out more than 64
  // MiB.
  uint64_t used = std::min<uint64_t>(use.poolBytes + use.contiguousBytes, kTotalPhysicalMemory);
  MemoryStatus status{};
  status.length = sizeof(MemoryStatus);
  // A percentage: 16 MiB used gives 25, with 48 MiB available. The product needs 64 bits, as 64
  // MiB times 100 exceeds 32.
  status.load = uint32_t(used * 100 / kTotalPhysicalMemory);
  status.totalPhysical = kTotalPhysicalMemory;
  status.availablePhysical = uint32_t(kTotalPhysicalMemory - used);
  status.totalVirtual = kTotalVirtualMemory;
  status.availableVirtual = uint32_t(kTotalVirtualMemory - used);
  memory::Ref<MemoryStatus>(statusOut) = status;
}
GUEST_OVERRIDE(libs::kGlobalMemoryStatusAt, GlobalMemoryStatus, guest::Stdcall);

uint32_t AllocatePhysicalMemory(uint32_t size, uint32_t highestAddress, uint32_t alignment,
                                uint32_t protection) {
  uint32_t address = memory::AllocateContiguous(size, 0, highestAddress, alignment);
  if (!address) SetLastError(kErrorNotEnoughMemory);
  return address;
}
GUEST_OVERRIDE(libs::kAllocatePhysicalMemoryAt, AllocatePhysicalMemory, guest::Stdcall);

uint32_t LoadSection(uint32_t name) {
  uint32_t address = kernel::LoadSection(memory::ReadGuestCString(name, kSectionNameLimit));
  if (!address) SetLastError(kErrorFileNotFound);
  return address;
}
GUEST_OVERRIDE(libs::kLoadSectionAt, LoadSection, guest::Stdcall);

uint32_t FreeSection(uint32_t name) {
  if (kernel::FreeSection(memory::ReadGuestCString(name, kSectionNameLimit))) return 1;
  SetLastError(kErrorFileNotFound);
  return 0;
}
GUEST_OVERRIDE(libs::kFreeSectionAt, FreeSection, guest::Stdcall);

}  // namespace xapi
