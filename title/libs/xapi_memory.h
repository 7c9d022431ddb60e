#pragma once
// The system library's memory calls: the memory status, contiguous physical memory and the
// loading and freeing of the image's sections.

#include <cstdint>

namespace xapi {

// The console's memory, as the status reports it.
inline constexpr uint32_t kTotalPhysicalMemory = 64 * 1024 * 1024;
inline constexpr uint32_t kTotalVirtualMemory = 0x7FFE0000;

// Fills the 32-byte status record (length, load, physical total and available, page file
// total and available, virtual total and available). Available physical memory is what the
// title's kernel and library allocations have left of the console's 64 MiB.
void GlobalMemoryStatus(uint32_t statusOut);
// (size, highest physical address or 0xFFFFFFFF for any, alignment or 0 for a page,
// protection) -> address of contiguous memory, or 0.
uint32_t AllocatePhysicalMemory(uint32_t size, uint32_t highestAddress, uint32_t alignment,
                                uint32_t protection);
// (section name) -> the section's address, or 0 with the last error set.
uint32_t LoadSection(uint32_t name);
// (section name) -> nonzero; the section's memory keeps its contents.
uint32_t FreeSection(uint32_t name);

}  // namespace xapi
