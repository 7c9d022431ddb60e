#pragma once
// Guest memory allocators of the kernel: the pool region (small kernel and library records,
// the C runtime's heap) and the contiguous window (memory the console's graphics and sound
// hardware would read, handed out in whole pages).
//
// Both keep their maps under one memory mutex, hand out zero-filled committed memory and
// never touch memory they did not hand out.

#include <cstdint>

#include "host/runtime/memory.h"

namespace memory {

inline constexpr uint32_t kPoolBase = 0xB0000000;
inline constexpr uint32_t kPoolEnd = 0xC0000000;  // one past the last pool byte
inline constexpr uint32_t kPoolGranule = 16;

// The console's 64 MiB of physical memory: the shared block, handed out through its view at
// 0x80000000 (the same bytes read through the mirror view too).
inline constexpr uint32_t kContiguousBase = kSharedBase;
inline constexpr uint32_t kContiguousSize = kSharedSize;

// Zero-filled, committed memory in the pool region. Size and alignment are raised to at
// least 16 (the size to a multiple of 16, the alignment to a power of two). 0 when no free
// range fits.
uint32_t AllocatePool(uint32_t size, uint32_t alignment = kPoolGranule);
// Gives a pool allocation back; an address that is not the start of one changes nothing
// (false).
bool FreePool(uint32_t address);
// The size of the pool allocation that starts at address (as rounded), 0 when none does.
uint32_t PoolAllocationSize(uint32_t address);

// Zero-filled, committed memory in the contiguous window. The size is rounded up to whole
// pages (0 counts as one page) and the alignment up to a power of two of at least a page;
// lowest and highest are physical addresses (offsets into the window; an address given at
// or above the window's base is taken relative to it) that bound the whole range, highest
// inclusive. 0 after an error line when no range fits.
uint32_t AllocateContiguous(uint32_t size, uint32_t lowest = 0, uint32_t highest = 0xFFFFFFFF,
                            uint32_t alignment = 4096);
// Frees the contiguous allocation that starts at address (false when none does).
bool FreeContiguous(uint32_t address);
uint32_t ContiguousAllocationSize(uint32_t address);

struct AllocatorUse {
  uint64_t poolBytes = 0;        // allocated in the pool region
  uint64_t contiguousBytes = 0;  // allocated in the contiguous window
};
AllocatorUse CurrentAllocatorUse();

// Forgets every allocation (tests, between cases; guest memory itself is reset by the test).
void ResetAllocatorsForTests();

}  // namespace memory
