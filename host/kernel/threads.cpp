#include "host/kernel/threads.h"

#include <map>
#include <mutex>

#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"

namespace kernel {
namespace {

thread_local Thread* t_current = nullptr;
std::atomic<uint32_t> g_nextThreadId{1};

// First-fit allocator over the thread region; each allocation is page-aligned.
class RegionAllocator {
 public:
  uint32_t Allocate(uint32_t size) {
    std::lock_guard lock(mutex_);
    if (free_.empty()) free_[kThreadRegionBase] = kThreadRegionEnd - kThreadRegionBase;
    for (auto it = free_.begin(); it != free_.end(); ++it) {
      if (it->second < size) continue;
      uint32_t at = it->first, left = it->second - size;
      free_.erase(it);
      if (left) free_[at + size] = left;
      return at;
    }
    return 0;
  }
  void Free(uint32_t at, uint32_t size) {
    std::lock_guard lock(mutex_);
    auto next = free_.lower_bound(at);
    if (next != free_.end() && at + size == next->first) {
      size += next->second;
      free_.erase(next);
    }
    auto prev = free_.lower_bound(at);
    if (prev != free_.begin()) {
      --prev;
      if (prev->first + prev->second == at) {
        prev->second += size;
        return;
      }
    }
    free_[at] = size;
  }

 private:
  std::mutex mutex_;
  std::map<uint32_t, uint32_t> free_;
};

RegionAllocator& regions() {
  static RegionAllocator* r = new RegionAllocator;
  return *r;
}

uint32_t RoundUp(uint32_t v, uint32_t to) { return (v + to - 1) & ~(to - 1); }

}  // namespace

struct ThreadStarter {
  static std::shared_ptr<Thread> Start(const ThreadOptions& options,
                                       std::function<void(X86Context&)> body);
  static bool Layout(Thread& t, const ThreadOptions& o) {
    const uint32_t page = memory::kPageSize;
    uint32_t stack = RoundUp(std::max(o.stackSize, kMinimumGuestStack), page);
    uint32_t tls = RoundUp(std::max<uint32_t>(o.tlsSize, 16), 16);
    uint32_t total = page + stack + RoundUp(tls + kThreadBlocksSize, page);
    uint32_t at = regions().Allocate(total);
    if (!at) return false;
    t.region_ = at;
    t.regionSize_ = total;
    memory::Reset(at, total);
    memory::Commit(at + page, total - page);
    memory::SetGuard(at, page, true);  // below the stack: an overflow faults
    t.stackLimit_ = at + page;
    t.stackBase_ = at + page + stack;
    t.tlsBase_ = t.stackBase_;
    t.tlsSize_ = tls;
    t.blocksBase_ = t.tlsBase_ + tls;
    return true;
  }
};

Thread::Thread() : Object(Type::Thread), id_(g_nextThreadId.fetch_add(1)) {}

Thread::~Thread() {
  if (region_) {
    memory::SetGuard(region_, memory::kPageSize, false);
    regions().Free(region_, regionSize_);
  }
}

Thread* Thread::Current() { return t_current; }

uint32_t Thread::Resume() {
  std::lock_guard lock(objects::WaitMutex());
  uint32_t previous = suspendCount_;
  if (suspendCount_) --suspendCount_;
  if (suspendCount_ == 0) objects::NotifyAll();
  return previous;
}

uint32_t Thread::Suspend() {
  std::lock_guard lock(objects::WaitMutex());
  return suspendCount_++;
}

void Thread::QueueApc(std::function<void()> routine) {
  std::lock_guard lock(objects::WaitMutex());
  apcs_.push_back(std::move(routine));
  objects::NotifyAll();
}

std::shared_ptr<Thread> StartThread(const ThreadOptions& options,
                                    std::function<void(X86Context&)> body) {
  return ThreadStarter::Start(options, std::move(body));
}

std::shared_ptr<Thread> ThreadStarter::Start(const ThreadOptions& options,
                                             std::function<void(X86Context&)> body) {
  auto thread = std::make_shared<Thread>();
  thread->name_ = options.name;
  thread->priority_ = options.priority;
  if (!Layout(*thread, options)) {
    log::Print(log::kError, "objects: no guest stack for thread \"%s\"", options.name.c_str());
    return nullptr;
  }
  X86Context& c = thread->context_;
  c = X86Context{};
  c.esp = thread->stackBase_;
  c.fpuControl = 0x27F;
  c.thread = thread.get();
  thread->suspendCount_ = options.suspended ? 1 : 0;

  bool spawned = SpawnHostThread(options.name, [thread, body = std::move(body)] {
    t_current = thread.get();
    runtime::SetCurrentContext(&thread->context_);
    {
      std::unique_lock lock(objects::WaitMutex());
      objects::WaitCondition().wait(lock, [&] { return thread->suspendCount_ == 0; });
    }
    body(thread->context_);
    {
      std::lock_guard lock(objects::WaitMutex());
      thread->SetSignalState(1);
      objects::NotifyAll();
    }
    runtime::SetCurrentContext(nullptr);
    t_current = nullptr;
  });
  if (!spawned) {
    log::Print(log::kError, "objects: the host refused a thread for \"%s\"", options.name.c_str());
    return nullptr;
  }
  return thread;
}

std::shared_ptr<Thread> StartHostThread(const std::string& name,
                                        std::function<void(X86Context&)> body) {
  ThreadOptions options;
  options.name = name;
  return StartThread(options, std::move(body));
}

}  // namespace kernel
