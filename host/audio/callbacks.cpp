// Delivery of the title's stream callbacks: by the title's own DoWork, or by the "dsound"
// thread once the title has not called it for a quarter of a second (while it loads, or
// before its first call). Records leave the pending queue under the sound mutex and run
// after it is released, so no record runs twice and a callback may call sound methods.
#include <chrono>

#include "host/audio/dsound.h"
#include "host/runtime/bind.h"

namespace dsound {
namespace {

constexpr auto kWaitSlice = std::chrono::milliseconds(50);
constexpr int64_t kLateMilliseconds = 250;

std::vector<PendingCallback> TakePending() {
  auto& pending = PendingCallbacks();
  std::vector<PendingCallback> taken(pending.begin(), pending.end());
  pending.clear();
  return taken;
}

}  // namespace

uint32_t DoWork(X86Context& c) {
  LastWorkTime().store(SteadyMilliseconds());
  std::vector<PendingCallback> taken;
  {
    std::lock_guard lock(SoundMutex());
    taken = TakePending();
  }
  DeliverCallbacks(c, taken);
  return kOk;
}
GUEST_OVERRIDE(0x191A67, DoWork, guest::Stdcall);

void RunCallbackThread(X86Context& c, const std::atomic<bool>* stop) {
  while (!stop || !stop->load()) {
    std::unique_lock lock(SoundMutex());
    WakeCondition().wait_for(lock, kWaitSlice);
    if (SteadyMilliseconds() - LastWorkTime().load() < kLateMilliseconds) continue;
    std::vector<PendingCallback> taken = TakePending();
    lock.unlock();
    DeliverCallbacks(c, taken);
  }
}

void CallbackThread(X86Context& c) { RunCallbackThread(c, nullptr); }

}  // namespace dsound
