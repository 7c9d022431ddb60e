// Kernel exports over the guest memory allocators.
#include "host/kernel/allocators.h"
#include "host/runtime/bind.h"

namespace kernel {
namespace {

// Any address will do: the range is the whole 32-bit space, with page alignment.
uint32_t MmAllocateContiguousMemory(uint32_t size) {
  return memory::AllocateContiguous(size, 0, 0xFFFFFFFF, memory::kPageSize);
}
KERNEL_EXPORT(165, MmAllocateContiguousMemory, guest::Stdcall);

// The protection argument has no effect here. The alignment is a lower bound: a request for 100
// bytes aligned to 4 still comes back on a 4096-byte boundary in the export test.
uint32_t MmAllocateContiguousMemoryEx(uint32_t size, uint32_t lowest, uint32_t highest,
                                      uint32_t alignment, uint32_t protection) {
  return memory::AllocateContiguous(size, lowest, highest, alignment);
}
KERNEL_EXPORT(166, MmAllocateContiguousMemoryEx, guest::Stdcall);

void MmFreeContiguousMemory(uint32_t address) { memory::FreeContiguous(address); }
KERNEL_EXPORT(171, MmFreeContiguousMemory, guest::Stdcall);

// Every contiguous allocation already survives as long as the process does.
void MmPersistContiguousMemory(uint32_t address, uint32_t size, uint32_t persist) {}
KERNEL_EXPORT(178, MmPersistContiguousMemory, guest::Stdcall);

uint32_t ExAllocatePool(uint32_t size) { return memory::AllocatePool(size); }
KERNEL_EXPORT(14, ExAllocatePool, guest::Stdcall);

// The tag is dropped, so tagged and untagged blocks come from the same pool and ExFreePool takes
// either.
uint32_t ExAllocatePoolWithTag(uint32_t size, uint32_t tag) { return memory::AllocatePool(size); }
KERNEL_EXPORT(15, ExAllocatePoolWithTag, guest::Stdcall);

void ExFreePool(uint32_t address) { memory::FreePool(address); }
KERNEL_EXPORT(17, ExFreePool, guest::Stdcall);

// Reports the block's size, not the size asked for: a 20-byte request reads back as 32.
uint32_t ExQueryPoolBlockSize(uint32_t address) { return memory::PoolAllocationSize(address); }
KERNEL_EXPORT(23, ExQueryPoolBlockSize, guest::Stdcall);

}  // namespace
}  // namespace kernel
