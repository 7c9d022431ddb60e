#include "host/kernel/objects.h"

#include <unordered_map>

#include "host/kernel/threads.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"

namespace kernel {

void Object::SetSignalState(int32_t state) {
  signalState_ = state;
  if (header_) memory::Store32(header_ + objects::kHeaderSignalOffset, uint32_t(state));
}

void Object::BindHeader(uint32_t header) {
  header_ = header;
  if (header_) memory::Store32(header_ + objects::kHeaderSignalOffset, uint32_t(signalState_));
}

Event::Event(bool manualReset, bool signaled) : Object(Type::Event), manualReset_(manualReset) {
  SetSignalState(signaled ? 1 : 0);
}

void Event::Consume(Thread*) {
  if (!manualReset_) SetSignalState(0);
}

Semaphore::Semaphore(int32_t count, int32_t limit) : Object(Type::Semaphore), limit_(limit) {
  SetSignalState(count);
}

void Semaphore::Consume(Thread*) { SetSignalState(signalState() - 1); }

Mutant::Mutant(Thread* initialOwner) : Object(Type::Mutant) {
  if (initialOwner) {
    owner_ = initialOwner;
    count_ = 1;
    SetSignalState(0);
  } else {
    SetSignalState(1);
  }
}

bool Mutant::SignaledFor(const Thread* waiter) const {
  return count_ == 0 || (waiter && owner_ == waiter);
}

void Mutant::Consume(Thread* waiter) {
  owner_ = waiter;
  ++count_;
  SetSignalState(0);
}

bool Mutant::Release(const Thread* by) {
  if (count_ == 0 || owner_ != by) return false;
  if (--count_ == 0) {
    owner_ = nullptr;
    SetSignalState(1);
  }
  return true;
}

}  // namespace kernel

namespace objects {
namespace {

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<uint32_t, std::shared_ptr<kernel::Object>> handles;
  uint32_t next = 0x1000;
};
HandleTable& handles() {
  static HandleTable* t = new HandleTable;  // never destroyed: threads may use it during exit
  return *t;
}

struct HeaderTable {
  std::mutex mutex;
  std::unordered_map<uint32_t, std::shared_ptr<kernel::Object>> bound;
};
HeaderTable& headers() {
  static HeaderTable* t = new HeaderTable;
  return *t;
}

// Runs the calling thread's queued APCs, outside the wait mutex.
void RunApcs(std::unique_lock<std::mutex>& lock, std::deque<std::function<void()>>& queue) {
  while (!queue.empty()) {
    auto routine = std::move(queue.front());
    queue.pop_front();
    lock.unlock();
    routine();
    lock.lock();
  }
}

}  // namespace

std::mutex& WaitMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

std::condition_variable& WaitCondition() {
  static std::condition_variable* c = new std::condition_variable;
  return *c;
}

void NotifyAll() { WaitCondition().notify_all(); }

uint32_t CreateHandle(std::shared_ptr<kernel::Object> object) {
  HandleTable& t = handles();
  std::lock_guard lock(t.mutex);
  while (t.handles.count(t.next) || t.next == 0 || t.next >= 0xFFFFFF00) {
    t.next = t.next >= 0xFFFFFF00 ? 0x1000 : t.next + 4;
  }
  uint32_t handle = t.next;
  t.next += 4;
  t.handles.emplace(handle, std::move(object));
  return handle;
}

std::shared_ptr<kernel::Object> LookupHandle(uint32_t handle) {
  if (handle == kCurrentThreadHandle) {
    kernel::Thread* self = kernel::Thread::Current();
    return self ? self->shared_from_this() : nullptr;
  }
  HandleTable& t = handles();
  std::lock_guard lock(t.mutex);
  auto it = t.handles.find(handle);
  return it == t.handles.end() ? nullptr : it->second;
}

bool CloseHandle(uint32_t handle) {
  std::shared_ptr<kernel::Object> released;  // destroyed outside the table's mutex
  HandleTable& t = handles();
  std::lock_guard lock(t.mutex);
  auto it = t.handles.find(handle);
  if (it == t.handles.end()) return false;
  released = std::move(it->second);
  t.handles.erase(it);
  return true;
}

uint32_t DuplicateHandle(uint32_t handle) {
  auto object = LookupHandle(handle);
  return object ? CreateHandle(std::move(object)) : 0;
}

int32_t SetEvent(kernel::Object& event) {
  std::lock_guard lock(WaitMutex());
  int32_t previous = event.signalState();
  event.SetSignalState(1);
  NotifyAll();
  return previous;
}

int32_t ResetEvent(kernel::Object& event) {
  std::lock_guard lock(WaitMutex());
  int32_t previous = event.signalState();
  event.SetSignalState(0);
  return previous;
}

int32_t PulseEvent(kernel::Object& event) {
  int32_t previous;
  {
    std::lock_guard lock(WaitMutex());
    previous = event.signalState();
    event.SetSignalState(1);
    NotifyAll();
  }
  // Give the woken waiters their turn before the signal goes again.
  std::this_thread::yield();
  std::lock_guard lock(WaitMutex());
  event.SetSignalState(0);
  return previous;
}

bool ReleaseSemaphore(kernel::Object& semaphore, int32_t count, int32_t* previous) {
  std::lock_guard lock(WaitMutex());
  auto* s = dynamic_cast<kernel::Semaphore*>(&semaphore);
  int32_t old = semaphore.signalState();
  if (previous) *previous = old;
  if (count <= 0 || (s && int64_t(old) + count > s->limit())) return false;
  semaphore.SetSignalState(old + count);
  NotifyAll();
  return true;
}

uint32_t Wait(std::span<const std::shared_ptr<kernel::Object>> objects, bool waitAll,
              kernel::Timeout timeout, bool alertable) {
  using Clock = std::chrono::steady_clock;
  kernel::Thread* self = kernel::Thread::Current();
  const auto deadline =
      timeout ? Clock::now() + *timeout : Clock::time_point::max();
  std::unique_lock lock(WaitMutex());
  for (;;) {
    if (alertable && self && !self->apcQueue().empty()) {
      RunApcs(lock, self->apcQueue());
      return kernel::kStatusUserApc;
    }
    if (waitAll) {
      bool all = !objects.empty();
      for (const auto& o : objects) all = all && o && o->SignaledFor(self);
      if (all) {
        for (const auto& o : objects) o->Consume(self);
        return kernel::kStatusSuccess;
      }
    } else {
      for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i] && objects[i]->SignaledFor(self)) {
          objects[i]->Consume(self);
          return kernel::kStatusSuccess + uint32_t(i);
        }
      }
    }
    if (timeout && Clock::now() >= deadline) return kernel::kStatusTimeout;
    if (timeout)
      WaitCondition().wait_until(lock, deadline);
    else
      WaitCondition().wait(lock);
  }
}

uint32_t Wait(const std::shared_ptr<kernel::Object>& object, kernel::Timeout timeout, bool alertable) {
  return Wait(std::span<const std::shared_ptr<kernel::Object>>(&object, 1), false, timeout, alertable);
}

std::shared_ptr<kernel::Object> ObjectForHeader(uint32_t header) {
  if (header == 0) return nullptr;
  HeaderTable& t = headers();
  std::lock_guard lock(t.mutex);
  if (auto it = t.bound.find(header); it != t.bound.end()) return it->second;
  uint8_t type = memory::Load8(header + kHeaderTypeOffset);
  int32_t signal = int32_t(memory::Load32(header + kHeaderSignalOffset));
  std::shared_ptr<kernel::Object> object;
  switch (type) {
    case kNotificationEvent:
    case kNotificationTimer:
      object = std::make_shared<kernel::Event>(true, signal > 0);
      break;
    case kSynchronizationEvent:
    case kSynchronizationTimer:
      object = std::make_shared<kernel::Event>(false, signal > 0);
      break;
    case kSemaphoreObject:
      object = std::make_shared<kernel::Semaphore>(
          signal, int32_t(memory::Load32(header + kSemaphoreLimitOffset)));
      break;
    case kMutantObject:
      object = std::make_shared<kernel::Mutant>(nullptr);
      break;
    default:
      log::Print(log::kError, "objects: header at %08X has type %u, which cannot be waited on",
                 header, type);
      return nullptr;
  }
  {
    std::lock_guard waitLock(WaitMutex());
    object->BindHeader(header);
  }
  t.bound.emplace(header, object);
  return object;
}

void BindHeader(uint32_t header, std::shared_ptr<kernel::Object> object) {
  HeaderTable& t = headers();
  std::lock_guard lock(t.mutex);
  {
    std::lock_guard waitLock(WaitMutex());
    object->BindHeader(header);
  }
  t.bound[header] = std::move(object);
}

void ResetForTests() {
  {
    HandleTable& t = handles();
    std::lock_guard lock(t.mutex);
    t.handles.clear();
    t.next = 0x1000;
  }
  HeaderTable& t = headers();
  std::lock_guard lock(t.mutex);
  t.bound.clear();
}

}  // namespace objects
