#include "host/kernel/objects.h"

#include <list>
#include <optional>
#include <queue>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>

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

std::shared_ptr<Mutant> Mutant::Create(Thread* initialOwner) {
  auto mutant = std::make_shared<Mutant>(nullptr);
  if (initialOwner) {
    std::lock_guard lock(objects::WaitMutex());
    mutant->TakeOwnership(initialOwner);
  }
  return mutant;
}

void Mutant::TakeOwnership(Thread* by) {
  owner_ = by;
  count_ = 1;
  SetSignalState(0);
  if (by) by->ownedMutants().push_back(weak_from_this());
}

bool Mutant::SignaledFor(const Thread* waiter) const {
  return count_ == 0 || (waiter && owner_ == waiter);
}

void Mutant::Consume(Thread* waiter) {
  abandoned_ = false;
  if (count_ > 0 && owner_ == waiter && waiter) {
    ++count_;
    return;
  }
  TakeOwnership(waiter);
}

bool Mutant::Release(const Thread* by) {
  if (count_ == 0 || owner_ != by) return false;
  if (--count_ == 0) {
    if (owner_) {
      auto& owned = owner_->ownedMutants();
      std::erase_if(owned, [this](const std::weak_ptr<Object>& w) {
        auto o = w.lock();
        return !o || o.get() == this;
      });
    }
    owner_ = nullptr;
    SetSignalState(1);
  }
  return true;
}

void Mutant::Abandon() {
  owner_ = nullptr;
  count_ = 0;
  abandoned_ = true;
  SetSignalState(1);
}

Timer::Timer(bool manualReset) : Object(Type::Timer), manualReset_(manualReset) {}

Timer::~Timer() = default;

void Timer::Consume(Thread*) {
  if (!manualReset_) SetSignalState(0);
}

// Fires due timers from one host thread of its own, started with the first timer set.
// Lock order: the service's mutex and the wait mutex are never held together.
struct TimerService {
  using Clock = std::chrono::steady_clock;
  struct Firing {
    Clock::time_point due;
    std::weak_ptr<Object> timer;
    uint64_t generation;
    std::chrono::milliseconds period;
    bool operator>(const Firing& o) const { return due > o.due; }
  };

  // Each Set queues a firing and outdates the timer's earlier ones, which would otherwise
  // stay queued until their due time: the queue is swept of them whenever it has doubled.
  static constexpr size_t kFirstSweep = 64;

  std::mutex mutex;
  std::condition_variable changed;
  std::priority_queue<Firing, std::vector<Firing>, std::greater<Firing>> queue;
  size_t sweepAt = kFirstSweep;
  bool started = false;

  static TimerService& Get() {
    static TimerService* s = new TimerService;  // never destroyed: its thread runs to the end
    return *s;
  }

  void Add(Firing firing) {
    std::lock_guard lock(mutex);
    queue.push(std::move(firing));
    if (queue.size() >= sweepAt) {
      Sweep();
      sweepAt = std::max(kFirstSweep, 2 * queue.size());
    }
    if (!started) {
      started = true;
      std::thread([this] { Loop(); }).detach();
    }
    changed.notify_all();
  }

  void Clear() {
    std::lock_guard lock(mutex);
    queue = {};
    sweepAt = kFirstSweep;
  }

  size_t Queued() {
    std::lock_guard lock(mutex);
    return queue.size();
  }

  // Under the service's mutex: drops the firings of timers that are gone or were set or
  // cancelled since. The generation is read without the wait mutex; a firing kept by a race
  // is still checked when it comes due.
  void Sweep() {
    std::vector<Firing> live;
    live.reserve(queue.size());
    for (; !queue.empty(); queue.pop()) {
      const Firing& f = queue.top();
      auto object = f.timer.lock();
      if (object && static_cast<Timer&>(*object).generation_.load(std::memory_order_relaxed) == f.generation)
        live.push_back(f);
    }
    queue = decltype(queue)(std::greater<Firing>(), std::move(live));
  }

  void Loop() {
    std::unique_lock lock(mutex);
    for (;;) {
      if (queue.empty()) {
        changed.wait(lock);
        continue;
      }
      // A copy: a Set while we wait may grow the queue and move its storage.
      const Clock::time_point due = queue.top().due;
      if (Clock::now() < due) {
        changed.wait_until(lock, due);
        continue;
      }
      Firing firing = queue.top();
      queue.pop();
      lock.unlock();
      bool again = Fire(firing);
      lock.lock();
      if (again) {
        firing.due += firing.period;
        queue.push(firing);
      }
    }
  }

  // Signals the timer unless a later Set or Cancel has outdated this firing.
  static bool Fire(const Firing& firing) {
    auto object = firing.timer.lock();
    if (!object) return false;
    auto& timer = static_cast<Timer&>(*object);
    std::lock_guard lock(objects::WaitMutex());
    if (!timer.armed_ || timer.generation_ != firing.generation) return false;
    timer.SetSignalState(1);
    objects::NotifyAll();
    if (firing.period.count() > 0) return true;
    timer.armed_ = false;
    return false;
  }
};

bool Timer::Set(std::chrono::steady_clock::time_point due, std::chrono::milliseconds period) {
  bool wasArmed;
  uint64_t generation;
  {
    std::lock_guard lock(objects::WaitMutex());
    wasArmed = armed_;
    armed_ = true;
    generation = ++generation_;
    SetSignalState(0);
  }
  auto self = std::static_pointer_cast<Object>(shared_from_this());
  TimerService::Get().Add({due, self, generation, period});
  return wasArmed;
}

bool Timer::Cancel() {
  std::lock_guard lock(objects::WaitMutex());
  bool wasArmed = armed_;
  armed_ = false;
  ++generation_;
  return wasArmed;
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

namespace {

// A wait that found nothing to take and sleeps: what it waits on and, once a signal has
// satisfied it, its result.
struct Waiter {
  kernel::Thread* thread;
  std::span<const std::shared_ptr<kernel::Object>> objects;
  bool waitAll;
  bool alertable;
  bool satisfied = false;
  uint32_t result = 0;
};

// The sleeping waits, oldest first (under the wait mutex).
std::list<Waiter*>& Sleepers() {
  static std::list<Waiter*>* w = new std::list<Waiter*>;
  return *w;
}

// Takes what a wait asks for when it is there for the thread; true then, with the result.
bool TrySatisfy(std::span<const std::shared_ptr<kernel::Object>> objects, bool waitAll, kernel::Thread* self,
                uint32_t* result) {
  if (waitAll) {
    bool all = !objects.empty();
    for (const auto& o : objects) all = all && o && o->SignaledFor(self);
    if (!all) return false;
    *result = kernel::kStatusSuccess;
    for (size_t i = 0; i < objects.size(); ++i) {
      if (*result == kernel::kStatusSuccess && objects[i]->abandoned()) *result = kernel::kStatusAbandoned + uint32_t(i);
      objects[i]->Consume(self);
    }
    return true;
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i] && objects[i]->SignaledFor(self)) {
      const bool abandoned = objects[i]->abandoned();
      objects[i]->Consume(self);
      *result = (abandoned ? kernel::kStatusAbandoned : kernel::kStatusSuccess) + uint32_t(i);
      return true;
    }
  }
  return false;
}

}  // namespace

// A signal goes to the waits already sleeping, oldest first, as the console's kernel hands a
// signalled object to its waiters: a thread that releases a mutex and asks for it again at
// once does not take it from one that was waiting. A suspended thread, or an alertable one
// with completion routines queued, is passed over (it leaves its wait for those first).
void NotifyAll() {
  for (Waiter* w : Sleepers()) {
    if (w->satisfied) continue;
    if (w->thread && w->thread->suspendCountLocked() > 0) continue;
    if (w->alertable && w->thread && !w->thread->apcQueue().empty()) continue;
    w->satisfied = TrySatisfy(w->objects, w->waitAll, w->thread, &w->result);
  }
  WaitCondition().notify_all();
}

size_t SleepingWaits() {
  std::lock_guard lock(WaitMutex());
  return Sleepers().size();
}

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
  const bool bounded = timeout.has_value();
  const auto deadline = bounded ? Clock::now() + *timeout : Clock::time_point::max();
  std::unique_lock lock(WaitMutex());
  Waiter me{self, objects, waitAll, alertable};
  std::optional<std::list<Waiter*>::iterator> sleeping;
  auto leave = [&](uint32_t result) {
    if (sleeping) Sleepers().erase(*sleeping);
    return result;
  };
  for (;;) {
    if (me.satisfied) return leave(me.result);
    if (self && self->suspendCountLocked() > 0) {
      // Suspended: stay here until resumed, whatever the objects or the time-out say.
      WaitCondition().wait(lock);
      continue;
    }
    if (alertable && self && !self->apcQueue().empty()) {
      // The completion routines end the wait; nothing is taken for it while they run.
      if (sleeping) Sleepers().erase(*sleeping), sleeping.reset();
      RunApcs(lock, self->apcQueue());
      return kernel::kStatusUserApc;
    }
    // A sleeping wait takes a signal only in its turn (above); before it sleeps, or after a
    // change nothing handed on, it looks for itself.
    uint32_t result;
    if (TrySatisfy(objects, waitAll, self, &result)) return leave(result);
    if (bounded && (timeout->count() <= 0 || Clock::now() >= deadline)) return leave(kernel::kStatusTimeout);
    if (!sleeping) sleeping = Sleepers().insert(Sleepers().end(), &me);
    if (bounded)
      WaitCondition().wait_until(lock, deadline);
    else
      WaitCondition().wait(lock);
  }
}

uint32_t Wait(const std::shared_ptr<kernel::Object>& object, kernel::Timeout timeout, bool alertable) {
  return Wait(std::span<const std::shared_ptr<kernel::Object>>(&object, 1), false, timeout, alertable);
}

uint32_t WaitForHandles(std::span<const uint32_t> handles, bool waitAll, kernel::Timeout timeout,
                        bool alertable) {
  std::vector<std::shared_ptr<kernel::Object>> targets;
  targets.reserve(handles.size());
  for (uint32_t handle : handles) {
    auto object = LookupHandle(handle);
    if (!object) return kernel::kStatusInvalidHandle;
    targets.push_back(std::move(object));
  }
  return Wait(targets, waitAll, timeout, alertable);
}

uint32_t Delay(kernel::Timeout timeout, bool alertable) {
  if (timeout && timeout->count() <= 0 && !alertable && !kernel::Thread::Current()) {
    std::this_thread::yield();
    return kernel::kStatusSuccess;
  }
  uint32_t result = Wait(std::span<const std::shared_ptr<kernel::Object>>(), false, timeout, alertable);
  if (result == kernel::kStatusTimeout) {
    if (timeout && timeout->count() <= 0) std::this_thread::yield();
    return kernel::kStatusSuccess;
  }
  return result;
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
      object = kernel::Mutant::Create(nullptr);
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
  kernel::TimerService::Get().Clear();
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

Holdings HoldingsForTests() {
  Holdings held;
  {
    HandleTable& t = handles();
    std::lock_guard lock(t.mutex);
    held.handles = t.handles.size();
  }
  {
    HeaderTable& t = headers();
    std::lock_guard lock(t.mutex);
    held.boundHeaders = t.bound.size();
  }
  held.queuedTimerFirings = kernel::TimerService::Get().Queued();
  return held;
}

}  // namespace objects
