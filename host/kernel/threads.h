#pragma once
// Guest threads on host threads: one host thread each (64 MiB reserved host stack), with
// its own X86Context, a guest stack with a guard page below it, thread-local storage and
// guest thread blocks in guest memory.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "host/kernel/objects.h"
#include "host/runtime/context.h"

namespace kernel {

// Guest stacks and thread blocks come from this region.
inline constexpr uint32_t kThreadRegionBase = 0xD0000000;
inline constexpr uint32_t kThreadRegionEnd = 0xE0000000;
// The title asks for stacks as small as 8 KB; translated code's frames differ in size
// from the original's, so every guest stack gets at least this much.
inline constexpr uint32_t kMinimumGuestStack = 512 * 1024;
// The stack a thread gets when its creator leaves the size to us.
inline constexpr uint32_t kDefaultGuestStack = 0x20000;
// Thread blocks (processor-control and thread records) kept above each thread's TLS.
inline constexpr uint32_t kThreadBlocksSize = 0x1000;
inline constexpr uint32_t kHostStackReserve = 64 * 1024 * 1024;
// Exit code of a thread that stopped at a guest trap the process survived (tests only).
inline constexpr uint32_t kTrappedExitCode = 0xC0000005;

class Thread : public Object {
 public:
  Thread();
  ~Thread() override;

  uint32_t id() const { return id_; }
  X86Context& context() { return context_; }
  const std::string& name() const { return name_; }
  uint32_t stackBase() const { return stackBase_; }    // one past the highest stack address
  uint32_t stackLimit() const { return stackLimit_; }  // lowest usable stack address
  uint32_t tlsBase() const { return tlsBase_; }        // thread-local storage, zero-filled
  uint32_t tlsSize() const { return tlsSize_; }
  uint32_t blocksBase() const { return blocksBase_; }  // guest thread blocks, zero-filled
  int priority() const { return priority_.load(); }
  void SetPriority(int priority) { priority_.store(priority); }

  // Exit code, read once the thread has ended (signalled).
  uint32_t exitCode() const { return exitCode_.load(); }
  void SetExitCode(uint32_t code) { exitCode_.store(code); }
  bool ended() const { return ended_.load(); }

  // Suspend count; a thread created suspended starts at 1 and runs when it reaches 0. A
  // running thread that is suspended stops at its next wait or delay. Both return the
  // previous count; Resume leaves a count of 0 alone.
  uint32_t Resume();
  uint32_t Suspend();
  uint32_t suspendCount() const;

  // Queues a routine to run on this thread at its next alertable wait. Routines queued
  // after the thread has ended are dropped.
  void QueueApc(std::function<void()> routine);
  // Under the wait mutex.
  std::deque<std::function<void()>>& apcQueue() { return apcs_; }
  uint32_t suspendCountLocked() const { return suspendCount_; }
  std::vector<std::weak_ptr<Object>>& ownedMutants() { return ownedMutants_; }

  // The kernel thread of the calling host thread, or null.
  static Thread* Current();

 private:
  friend struct ThreadStarter;
  uint32_t id_ = 0;
  X86Context context_;
  std::string name_;
  uint32_t region_ = 0, regionSize_ = 0;
  uint32_t stackBase_ = 0, stackLimit_ = 0, tlsBase_ = 0, tlsSize_ = 0, blocksBase_ = 0;
  std::atomic<int> priority_{0};
  std::atomic<uint32_t> exitCode_{0};
  std::atomic<bool> ended_{false};
  uint32_t suspendCount_ = 0;                    // under the wait mutex
  std::deque<std::function<void()>> apcs_;       // under the wait mutex
  std::vector<std::weak_ptr<Object>> ownedMutants_;  // under the wait mutex
};

struct ThreadOptions {
  std::string name;
  uint32_t stackSize = kDefaultGuestStack;  // guest stack; raised to kMinimumGuestStack
  uint32_t tlsSize = 256;
  bool suspended = false;
  int priority = 0;
};

// Starts a named host thread that carries its own X86Context, a guest stack of 0x20000
// bytes (at least kMinimumGuestStack), 256 bytes of thread-local storage and guest
// thread blocks, runs body on it and returns at once. The thread is signalled when body
// returns; its exit code is what body set with SetExitCode (0 otherwise).
std::shared_ptr<Thread> StartHostThread(const std::string& name,
                                        std::function<void(X86Context&)> body);
// The same with every option; null when no guest stack or host thread can be had.
std::shared_ptr<Thread> StartThread(const ThreadOptions& options,
                                    std::function<void(X86Context&)> body);

// Ends the calling kernel thread at once with the exit code, unwinding its host frames
// (the guest code below never resumes).
[[noreturn]] void ExitCurrentThread(uint32_t exitCode);

// Runs the guest routine at `routine` as the rest of the calling thread's life, with the
// given stack words as its arguments (first argument lowest), and makes what it returns in
// eax the thread's exit code.
void RunStartRoutine(X86Context& c, uint32_t routine, std::initializer_list<uint32_t> args);

// Queues a call of the guest routine at `routine` with the given stack words (pushed
// last-first, so the first is the routine's first argument) to run on `thread` at its
// next alertable wait, on the thread's own context. The call keeps the thread's registers.
void QueueGuestApc(Thread& thread, uint32_t routine, std::initializer_list<uint32_t> args);

// Platform part: runs fn on a new host thread with a 64 MiB reserved stack and the given
// description; false when the host refuses.
bool SpawnHostThread(const std::string& description, std::function<void()> fn);

}  // namespace kernel
