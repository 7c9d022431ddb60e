#pragma once
// Guest threads on host threads: one host thread each, with its own X86Context, guest
// stack, thread-local storage and guest thread blocks.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "host/kernel/objects.h"
#include "host/runtime/context.h"

namespace kernel {

class Thread : public Object {
 public:
  Thread();
  ~Thread() override;

  uint32_t id() const { return id_; }
  X86Context& context() { return context_; }
  uint32_t stackBase() const { return stackBase_; }    // highest address + 1
  uint32_t stackLimit() const { return stackLimit_; }  // lowest usable address
  uint32_t tlsBase() const { return tlsBase_; }
  uint32_t exitCode() const { return exitCode_; }
  const std::string& name() const { return name_; }

  // Queues a routine to run on this thread at its next alertable wait.
  void QueueApc(std::function<void()> routine);

  // The kernel thread of the calling host thread, or null.
  static Thread* Current();

 private:
  friend struct ThreadAccess;
  uint32_t id_ = 0;
  X86Context context_;
  uint32_t stackBase_ = 0, stackLimit_ = 0, tlsBase_ = 0;
  uint32_t exitCode_ = 0;
  std::string name_;
  std::deque<std::function<void()>> apcs_;  // under the wait mutex
};

struct ThreadOptions {
  std::string name;
  uint32_t stackSize = 0x20000;  // guest stack; raised to a safe minimum
  uint32_t tlsSize = 256;
  bool suspended = false;
  int priority = 0;
};

// Starts a named host thread that carries its own X86Context, a guest stack, thread-local
// storage and guest thread blocks, runs body on it and returns at once.
std::shared_ptr<Thread> StartHostThread(const std::string& name,
                                        std::function<void(X86Context&)> body);
std::shared_ptr<Thread> StartThread(const ThreadOptions& options,
                                    std::function<void(X86Context&)> body);

}  // namespace kernel
