// Guest memory for sound objects and sample data.
//
// Until the kernel's pool and contiguous allocators are in place, a small first-fit
// allocator over the same regions stands in for them.
#include <map>
#include <mutex>

#include "host/audio/voice.h"

namespace dsound {
namespace {

class RangeAllocator {
 public:
  RangeAllocator(uint32_t begin, uint32_t end) { free_[begin] = end - begin; }
  uint32_t Allocate(uint32_t size, uint32_t alignment) {
    std::lock_guard lock(mutex_);
    size = (size + 15) & ~15u;
    if (size == 0) size = 16;
    for (auto it = free_.begin(); it != free_.end(); ++it) {
      uint32_t at = (it->first + alignment - 1) & ~(alignment - 1);
      uint64_t end = uint64_t(it->first) + it->second;
      if (uint64_t(at) + size > end) continue;
      uint32_t begin = it->first;
      free_.erase(it);
      if (at > begin) free_[begin] = at - begin;
      if (uint64_t(at) + size < end) free_[at + size] = uint32_t(end - (uint64_t(at) + size));
      used_[at] = size;
      memory::Commit(at, size);
      memory::FillGuest(at, 0, size);
      return at;
    }
    return 0;
  }
  void Free(uint32_t address) {
    std::lock_guard lock(mutex_);
    auto it = used_.find(address);
    if (it == used_.end()) return;
    free_[address] = it->second;
    used_.erase(it);
  }

 private:
  std::mutex mutex_;
  std::map<uint32_t, uint32_t> free_, used_;
};

RangeAllocator& Pool() {
  static RangeAllocator* pool = new RangeAllocator(0xB0000000, 0xC0000000);
  return *pool;
}
RangeAllocator& Contiguous() {
  static RangeAllocator* contiguous = new RangeAllocator(0x80010000, 0x84000000);
  return *contiguous;
}

}  // namespace

uint32_t AllocateObject(uint32_t size) { return Pool().Allocate(size, 16); }
void FreeObject(uint32_t address) { Pool().Free(address); }
uint32_t AllocateSampleData(uint32_t size) { return Contiguous().Allocate(size, 4); }
void FreeSampleData(uint32_t address) { Contiguous().Free(address); }

}  // namespace dsound
