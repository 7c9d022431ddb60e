/*
 * Runs each guest thread on its own host thread and manages the guest memory behind it. Start
 * carves one region into guard page, stack, thread-local storage and blocks, fills in the context,
 * then hands Run to a new host thread. Run waits until the suspend count is 0, calls the body, and
 * stores any exit or trap code before it signals the thread object. The region returns to the
 * allocator when the last reference to the Thread drops.
 */
#include "host/kernel/threads.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"

namespace kernel {
namespace {

thread_local Thread* t_current = nullptr;
std::atomic<uint32_t> g_nextThreadId{1};

// Unwinds a thread that ends itself.
struct ThreadExit {
  uint32_t code;
};

// First-fit allocator over the thread region; each allocation is page-aligned. The guard
// page of a freed region stays guarded until the region is handed out again: a thread may
// end while the process is exiting, and the guard map must not be touched then.
class RegionAllocator {
 public:
  uint32_t Allocate(uint32_t size, std::vector<uint32_t>& staleGuards) {
    std::lock_guard lock(mutex_);
    // started_ tells the first call from a region that is fully handed out. Testing the map alone
    // would seed it again and give away memory that live threads use.
    if (free_.empty() && !started_) {
      free_[kThreadRegionBase] = kThreadRegionEnd - kThreadRegionBase;
      started_ = true;
    }
    for (auto it = free_.begin(); it != free_.end(); ++it) {
      if (it->second < size) continue;
      uint32_t at = it->first, left = it->second - size;
      free_.erase(it);
      if (left) free_[at + size] = left;
      // Merging can bury an old guard page in the middle of a block, so the whole range is
      // searched.
      for (auto g = staleGuards_.lower_bound(at); g != staleGuards_.end() && *g < at + size;)
        staleGuards.push_back(*g), g = staleGuards_.erase(g);
      return at;
    }
    return 0;
  }
  // Merges with the free neighbour above, then the one below, so no two free blocks touch. With
  // 0x3000 bytes free at 0xD0000000 and 0x1000 at 0xD0005000, freeing 0x2000 at 0xD0003000 leaves
  // one block of 0x6000 at 0xD0000000.
  void Free(uint32_t at, uint32_t size, uint32_t guard) {
    std::lock_guard lock(mutex_);
    staleGuards_.insert(guard);
    auto next = free_.lower_bound(at);
    if (next != free_.end() && at + size == next->first) {
      size += next->second;
      next = free_.erase(next);
    }
    if (next != free_.begin()) {
      auto prev = std::prev(next);
      if (prev->first + prev->second == at) {
        prev->second += size;
        return;
      }
    }
    free_[at] = size;
  }

 private:
  std::mutex mutex_;
  bool started_ = false;
  std::map<uint32_t, uint32_t> free_;
  std::set<uint32_t> staleGuards_;
};

RegionAllocator& regions() {
  static RegionAllocator* r = new RegionAllocator;  // never destroyed: threads end during exit
  return *r;
}

uint32_t RoundUp(uint32_t v, uint32_t to) { return (v + to - 1) & ~(to - 1); }

// Under the wait mutex: what an ending thread leaves behind.
void EndLocked(Thread& t) {
  for (auto& weak : t.ownedMutants())
    if (auto object = weak.lock())
      if (auto* mutant = static_cast<Mutant*>(object.get()); mutant->owner() == &t) mutant->Abandon();
  t.ownedMutants().clear();
  t.apcQueue().clear();
  t.SetSignalState(1);
  objects::NotifyAll();
}

}  // namespace

struct ThreadStarter {
  static std::shared_ptr<Thread> Start(const ThreadOptions& options,
                                       std::function<void(X86Context&)> body);
  // With 0x1000-byte pages, default options take 0x83000 bytes: guard 0x1000, stack 0x80000, and
  // 0x1100 of TLS and blocks rounded up to 0x2000. At 0xD0000000 that puts stackLimit_ at
  // 0xD0001000, stackBase_ and tlsBase_ at 0xD0081000 and blocksBase_ at 0xD0081100.
  static bool Layout(Thread& t, const ThreadOptions& o) {
    const uint32_t page = memory::kPageSize;
    uint32_t stack = RoundUp(std::max(o.stackSize, kMinimumGuestStack), page);
    uint32_t tls = RoundUp(std::max<uint32_t>(o.tlsSize, 16), 16);
    if (stack > 0x08000000 || tls > 0x01000000) return false;
    uint32_t total = page + stack + RoundUp(tls + kThreadBlocksSize, page);
    std::vector<uint32_t> staleGuards;
    uint32_t at = regions().Allocate(total, staleGuards);
    if (!at) return false;
    // Must come before the new guard is set: a stale guard may sit at the same address, and
    // clearing it later would remove the new one.
    for (uint32_t guard : staleGuards) memory::SetGuard(guard, page, false);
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
  static void Run(const std::shared_ptr<Thread>& thread, const std::function<void(X86Context&)>& body);
};

Thread::Thread() : Object(Type::Thread), id_(g_nextThreadId.fetch_add(1)) {}

Thread::~Thread() {
  if (region_) regions().Free(region_, regionSize_, region_);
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

uint32_t Thread::suspendCount() const {
  std::lock_guard lock(objects::WaitMutex());
  return suspendCount_;
}

void Thread::QueueApc(std::function<void()> routine) {
  std::lock_guard lock(objects::WaitMutex());
  // Run sets ended_ and empties the queue under this same mutex, so a routine is either cleared
  // there or refused here.
  if (ended_.load()) return;
  apcs_.push_back(std::move(routine));
  objects::NotifyAll();
}

std::shared_ptr<Thread> StartThread(const ThreadOptions& options,
                                    std::function<void(X86Context&)> body) {
  return ThreadStarter::Start(options, std::move(body));
}

void ThreadStarter::Run(const std::shared_ptr<Thread>& thread,
                        const std::function<void(X86Context&)>& body) {
  t_current = thread.get();
  runtime::SetCurrentContext(&thread->context_);
  {
    std::unique_lock lock(objects::WaitMutex());
    // The count is tested before sleeping, so a Resume that came before this host thread got here
    // is not missed.
    objects::WaitCondition().wait(lock, [&] { return thread->suspendCount_ == 0; });
  }
  try {
    body(thread->context_);
  } catch (const ThreadExit& exit) {
    thread->SetExitCode(exit.code);
  } catch (const runtime::GuestTrapped& trapped) {
    // Only a test's trap handler returns here; the process goes on without this thread.
    log::Print(log::kError, "objects: thread \"%s\" stopped: %s", thread->name_.c_str(),
               trapped.info.message.c_str());
    thread->SetExitCode(kTrappedExitCode);
  }
  {
    // The exit code is already stored, so whoever sees the thread signalled reads the final value.
    std::lock_guard lock(objects::WaitMutex());
    thread->ended_.store(true);
    EndLocked(*thread);
  }
  runtime::SetCurrentContext(nullptr);
  t_current = nullptr;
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

  // The closure holds a reference, so the Thread lives through Run even if the caller drops the
  // result. Everything Run reads must be set before this call.
  bool spawned = SpawnHostThread(options.name, [thread, body = std::move(body)] { Run(thread, body); });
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

// Run catches this, so destructors on the way execute and the usual ending follows. A catch-all in
// between would have to rethrow it.
void ExitCurrentThread(uint32_t exitCode) { throw ThreadExit{exitCode}; }

// With arguments 1 and 2 and esp at 0xD0081000, 2 goes to 0xD0080FFC, 1 to 0xD0080FF8 and the
// return address to 0xD0080FF4.
void RunStartRoutine(X86Context& c, uint32_t routine, std::initializer_list<uint32_t> args) {
  for (auto it = std::rbegin(args); it != std::rend(args); ++it) {
    c.esp -= 4;
    memory::Store32(c.esp, *it);
  }
  c.esp -= 4;
  memory::Store32(c.esp, dispatch::kReturnAddress);
  dispatch::RunGuest(c, routine);
  if (Thread* self = Thread::Current()) self->SetExitCode(c.eax);
}

void QueueGuestApc(Thread& thread, uint32_t routine, std::initializer_list<uint32_t> args) {
  // Copied because the list's storage ends with the caller's expression, while the routine runs
  // later.
  std::vector<uint32_t> words(args);
  Thread* target = &thread;  // the routine runs on this thread, which outlives its queue
  thread.QueueApc([target, routine, words = std::move(words)] {
    dispatch::CallGuest(target->context(), routine, words.data(), words.size());
  });
}

}  // namespace kernel
