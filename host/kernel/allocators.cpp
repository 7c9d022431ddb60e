/*
 * Hands out address ranges from two guest regions, each tracked by its own RangeMap in host
 * memory, so no headers lie in guest memory. An allocation rounds its size and alignment, finds a
 * range under the shared mutex, then commits and zeroes it after the lock is released. Freeing
 * looks the start address up in the same map. Address 0 lies in neither region and so can mean
 * failure.
 */
#include "host/kernel/allocators.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "host/runtime/memory.h"
#include "host/shell/log.h"

namespace memory {
namespace {

// Works for any nonzero step: 40 to 16 gives 55 / 16 * 16 = 48. In 64 bits, 0xFFFFFFFF rounds to
// 0x100000000 instead of wrapping to 0.
uint64_t RoundUp(uint64_t v, uint64_t to) { return (v + to - 1) / to * to; }

// Doubles from the minimum, itself a power of two: 48 goes 16, 32, 64. Above 0x80000000 the next
// power needs 33 bits, and the answer is 0.
uint32_t PowerOfTwoAtLeast(uint32_t v, uint32_t minimum) {
  uint64_t p = minimum;
  while (p < v) p <<= 1;
  return p > 0x80000000u ? 0 : uint32_t(p);
}

// First-fit ranges over one region: a free map and an allocation map, both keyed by start.
class RangeMap {
 public:
  RangeMap(uint32_t base, uint64_t size) : base_(base), size_(size) { Reset(); }

  void Reset() {
    free_.clear();
    used_.clear();
    free_[base_] = size_;
    usedBytes_ = 0;
  }

  // The lowest aligned range of size bytes inside [lowest, highest] (inclusive); 0 when none.
  uint32_t Allocate(uint64_t size, uint64_t alignment, uint64_t lowest, uint64_t highest) {
    // The map is ordered by address, so the first range that fits is also the lowest.
    for (auto it = free_.begin(); it != free_.end(); ++it) {
      uint64_t blockStart = it->first, blockEnd = it->first + it->second;
      uint64_t start = RoundUp(std::max(blockStart, lowest), alignment);
      uint64_t end = start + size;
      // highest is inclusive, so the last byte, end - 1, is compared. A start pushed past the
      // block by alignment fails the first test as well.
      if (end > blockEnd || end - 1 > highest) continue;
      // Erased before the remainders go in, because the leading one reuses the key blockStart.
      // Space skipped for alignment stays free this way.
      free_.erase(it);
      if (start > blockStart) free_[uint32_t(blockStart)] = start - blockStart;
      if (blockEnd > end) free_[uint32_t(end)] = blockEnd - end;
      used_[uint32_t(start)] = size;
      usedBytes_ += size;
      return uint32_t(start);
    }
    return 0;
  }

  // Returns the freed size, 0 when address starts no allocation.
  uint64_t Free(uint32_t address) {
    auto it = used_.find(address);
    if (it == used_.end()) return 0;
    const uint64_t freed = it->second;
    uint64_t start = address, size = freed;
    used_.erase(it);
    usedBytes_ -= freed;
    // The address is in use and so is no key of free_; this finds the first free range above it.
    auto next = free_.lower_bound(address);
    if (next != free_.end() && start + size == next->first) {
      size += next->second;
      // erase returns the range after the merged one, so std::prev below still finds the neighbour
      // before the freed range.
      next = free_.erase(next);
    }
    if (next != free_.begin()) {
      auto prev = std::prev(next);
      if (prev->first + prev->second == start) {
        // The lower neighbour keeps its key and only grows, so no new entry is needed.
        prev->second += size;
        return freed;
      }
    }
    free_[uint32_t(start)] = size;
    return freed;
  }

  uint64_t SizeOf(uint32_t address) const {
    auto it = used_.find(address);
    return it == used_.end() ? 0 : it->second;
  }
  uint64_t usedBytes() const { return usedBytes_; }

 private:
  uint32_t base_;
  uint64_t size_;
  // Together the two maps cover the region without overlap, and no two free ranges touch, since
  // Free merges neighbours at once.
  std::map<uint32_t, uint64_t> free_, used_;
  uint64_t usedBytes_ = 0;
};

struct Allocators {
  // RangeMap does no locking itself; its callers hold this.
  std::mutex mutex;  // the memory mutex
  RangeMap pool{kPoolBase, uint64_t(kPoolEnd) - kPoolBase};
  RangeMap contiguous{kContiguousBase, kContiguousSize};
};
Allocators& allocators() {
  static Allocators* a = new Allocators;  // never destroyed: threads may allocate during exit
  return *a;
}

// Hands out memory as the callers expect it: committed and zero.
void Prepare(uint32_t address, uint64_t size) {
  // The pages must be committed before the fill can write to them.
  Commit(address, size);
  FillGuest(address, 0, size);
}

}  // namespace

uint32_t AllocatePool(uint32_t size, uint32_t alignment) {
  uint64_t rounded = RoundUp(std::max<uint32_t>(size, kPoolGranule), kPoolGranule);
  uint32_t align = PowerOfTwoAtLeast(alignment, kPoolGranule);
  if (!align) return 0;
  Allocators& a = allocators();
  uint32_t address;
  {
    std::lock_guard lock(a.mutex);
    address = a.pool.Allocate(rounded, align, kPoolBase, uint64_t(kPoolEnd) - 1);
  }
  // Done outside the lock: the range is already marked used, so no other thread can be given it.
  if (address) Prepare(address, rounded);
  return address;
}

bool FreePool(uint32_t address) {
  Allocators& a = allocators();
  std::lock_guard lock(a.mutex);
  // Allocations are at least 16 bytes, so 0 only means that none starts here. The contents stay as
  // they are until the range is handed out again.
  return a.pool.Free(address) != 0;
}

uint32_t PoolAllocationSize(uint32_t address) {
  Allocators& a = allocators();
  std::lock_guard lock(a.mutex);
  return uint32_t(a.pool.SizeOf(address));
}

uint32_t AllocateContiguous(uint32_t size, uint32_t lowest, uint32_t highest, uint32_t alignment) {
  // Turns a window address into an offset. The default highest, 0xFFFFFFFF, becomes 0x7FFFFFFF and
  // is then cut to the window's last byte.
  auto physical = [](uint32_t v) -> uint64_t { return v >= kContiguousBase ? v - kContiguousBase : v; };
  uint64_t rounded = RoundUp(std::max<uint32_t>(size, 1), kPageSize);
  uint32_t align = PowerOfTwoAtLeast(alignment, kPageSize);
  uint64_t low = physical(lowest);
  uint64_t high = std::min<uint64_t>(physical(highest), kContiguousSize - 1);
  uint32_t address = 0;
  // An alignment that has no 32-bit power of two skips the search and ends in the same error line
  // as a full window.
  if (align) {
    Allocators& a = allocators();
    std::lock_guard lock(a.mutex);
    address = a.contiguous.Allocate(rounded, align, kContiguousBase + low, kContiguousBase + high);
  }
  if (!address) {
    log::Print(log::kError,
               "memory: no contiguous range of %u bytes (alignment %u, %08X..%08X) is free", size,
               alignment, lowest, highest);
    return 0;
  }
  Prepare(address, rounded);
  return address;
}

bool FreeContiguous(uint32_t address) {
  uint64_t size;
  {
    Allocators& a = allocators();
    std::lock_guard lock(a.mutex);
    size = a.contiguous.SizeOf(address);
    if (size) a.contiguous.Free(address);
  }
  // Whole pages: give them back to the host; they read as zero when handed out again.
  if (size) Reset(address, size);
  return size != 0;
}

uint32_t ContiguousAllocationSize(uint32_t address) {
  Allocators& a = allocators();
  std::lock_guard lock(a.mutex);
  return uint32_t(a.contiguous.SizeOf(address));
}

AllocatorUse CurrentAllocatorUse() {
  Allocators& a = allocators();
  std::lock_guard lock(a.mutex);
  // Both totals are read under one lock, so they belong to the same moment. They count rounded
  // sizes.
  return {a.pool.usedBytes(), a.contiguous.usedBytes()};
}

void ResetAllocatorsForTests() {
  Allocators& a = allocators();
  std::lock_guard lock(a.mutex);
  a.pool.Reset();
  a.contiguous.Reset();
}

}  // namespace memory
