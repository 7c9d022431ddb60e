#pragma once
// Kernel objects behind guest handles, and waits on them.
//
// Every waitable object keeps its signal state under one global wait mutex; a change
// wakes every waiter through one global condition, and each waiter re-tests what it waits
// for. Guest dispatcher headers (the console's in-memory event, semaphore, mutant, timer and
// thread headers) can be bound to a host object on first use; the object then mirrors its
// signal state into the header's signal word.
//
// Lock order: the handle table's mutex, then the wait mutex. Nothing else is taken while
// the wait mutex is held.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace kernel {

class Thread;

// NTSTATUS values the kernel hands back.
inline constexpr uint32_t kStatusSuccess = 0x00000000;
inline constexpr uint32_t kStatusAbandoned = 0x00000080;
inline constexpr uint32_t kStatusUserApc = 0x000000C0;
inline constexpr uint32_t kStatusAlerted = 0x00000101;
inline constexpr uint32_t kStatusTimeout = 0x00000102;  // 258
inline constexpr uint32_t kStatusPending = 0x00000103;
inline constexpr uint32_t kStatusInvalidHandle = 0xC0000008;
inline constexpr uint32_t kStatusInvalidParameter = 0xC000000D;
inline constexpr uint32_t kStatusNoMemory = 0xC0000017;
inline constexpr uint32_t kStatusObjectNameNotFound = 0xC0000034;
inline constexpr uint32_t kStatusObjectNameCollision = 0xC0000035;
inline constexpr uint32_t kStatusObjectTypeMismatch = 0xC0000024;
inline constexpr uint32_t kStatusMutantNotOwned = 0xC0000046;
inline constexpr uint32_t kStatusSemaphoreLimitExceeded = 0xC0000047;
inline constexpr uint32_t kStatusNotImplemented = 0xC0000002;

// Base of every kernel object behind a guest handle; held by shared ownership.
class Object : public std::enable_shared_from_this<Object> {
 public:
  enum class Type : uint8_t { Event, Semaphore, Mutant, Timer, Thread, File, Link, Other };

  explicit Object(Type type) : type_(type) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Type type() const { return type_; }

  // Under the wait mutex: whether a wait by thread `waiter` is satisfied now, and what a
  // satisfied wait consumes (an auto-reset event's signal, a semaphore's count, a mutant's
  // ownership). The defaults suit objects that stay signalled.
  virtual bool SignaledFor(const Thread* waiter) const { return signalState_ > 0; }
  virtual void Consume(Thread* waiter) {}
  // Under the wait mutex: whether the next satisfied wait is told that the object was
  // abandoned (a mutant whose owner ended while holding it).
  virtual bool abandoned() const { return false; }

  // Under the wait mutex: the signal state, mirrored into a bound guest header.
  int32_t signalState() const { return signalState_; }
  void SetSignalState(int32_t state);

  // Guest dispatcher header bound to this object (0 when none); its signal word at +4.
  uint32_t header() const { return header_; }
  void BindHeader(uint32_t header);

 private:
  Type type_;
  int32_t signalState_ = 0;
  uint32_t header_ = 0;
};

class Event : public Object {
 public:
  Event(bool manualReset, bool signaled);
  bool manualReset() const { return manualReset_; }
  void Consume(Thread* waiter) override;

 private:
  bool manualReset_;
};

class Semaphore : public Object {
 public:
  Semaphore(int32_t count, int32_t limit);
  int32_t limit() const { return limit_; }
  void Consume(Thread* waiter) override;

 private:
  int32_t limit_;
};

// Re-entrant: the owner may acquire it again; each acquisition needs one release. When its
// owning thread ends, the mutant is abandoned: it becomes free, and the next wait that takes
// it reports kStatusAbandoned.
class Mutant : public Object {
 public:
  // A mutant owned by initialOwner is recorded with its owner only when made by Create.
  explicit Mutant(Thread* initialOwner);
  static std::shared_ptr<Mutant> Create(Thread* initialOwner);
  bool SignaledFor(const Thread* waiter) const override;
  void Consume(Thread* waiter) override;
  bool abandoned() const override { return abandoned_; }
  const Thread* owner() const { return owner_; }
  uint32_t count() const { return count_; }
  // Under the wait mutex. False (and nothing changes) when `by` is not the owner.
  bool Release(const Thread* by);
  // Under the wait mutex: the owner has ended.
  void Abandon();

 private:
  void TakeOwnership(Thread* by);
  Thread* owner_ = nullptr;
  uint32_t count_ = 0;
  bool abandoned_ = false;
};

// A waitable timer: signalled at its due time and then every period. A notification timer
// stays signalled until set again; a synchronization timer releases one waiter per signal.
class Timer : public Object {
 public:
  explicit Timer(bool manualReset);
  ~Timer() override;
  bool manualReset() const { return manualReset_; }
  void Consume(Thread* waiter) override;
  // Sets the timer to fire at `due` (steady clock) and then every period (0: once); clears
  // the signal. Returns whether it was already set.
  bool Set(std::chrono::steady_clock::time_point due, std::chrono::milliseconds period);
  // Stops the timer; its signal state stays. Returns whether it was set.
  bool Cancel();

 private:
  friend struct TimerService;
  bool manualReset_;
  // Changed under the wait mutex; a new Set or Cancel outdates queued firings.
  std::atomic<uint64_t> generation_{0};
  bool armed_ = false;
};

// Waits satisfied a result at a time, as the console's wait routines report them:
// kStatusSuccess + index, kStatusTimeout, or kStatusUserApc (an alertable wait that ran
// queued completion routines).
using Timeout = std::optional<std::chrono::milliseconds>;  // empty: wait for ever

}  // namespace kernel

namespace objects {

// The global wait mutex and condition.
std::mutex& WaitMutex();
std::condition_variable& WaitCondition();
// Hands changed signals to the sleeping waits, oldest first, and wakes every waiter (call
// after changing a signal state, under the wait mutex).
void NotifyAll();
// How many waits sleep now (for tests that must know a wait has begun).
size_t SleepingWaits();

// Handle table. Handles are multiples of 4, never 0; 0xFFFFFFFE names the calling thread.
inline constexpr uint32_t kCurrentThreadHandle = 0xFFFFFFFE;
uint32_t CreateHandle(std::shared_ptr<kernel::Object> object);
std::shared_ptr<kernel::Object> LookupHandle(uint32_t handle);
bool CloseHandle(uint32_t handle);
// Another handle to the same object.
uint32_t DuplicateHandle(uint32_t handle);

// Signal-state changes. Each returns the previous state.
int32_t SetEvent(kernel::Object& event);
int32_t ResetEvent(kernel::Object& event);
// Sets and at once resets: wakes the waiters that can be satisfied now.
int32_t PulseEvent(kernel::Object& event);
// Adds to a semaphore; false (nothing changes) past its limit. previous gets the old count.
bool ReleaseSemaphore(kernel::Object& semaphore, int32_t count, int32_t* previous);

// Waits on one or more objects: any (first signalled, lowest index) or all. A zero
// timeout only tests. Returns an NTSTATUS as above (kStatusAbandoned + index when the
// object taken was an abandoned mutant). An alertable wait by a kernel thread runs the
// thread's queued APCs and returns kStatusUserApc. A kernel thread whose suspend count is
// above zero stays in the wait until it is resumed.
uint32_t Wait(std::span<const std::shared_ptr<kernel::Object>> objects, bool waitAll,
              kernel::Timeout timeout, bool alertable);
uint32_t Wait(const std::shared_ptr<kernel::Object>& object, kernel::Timeout timeout,
              bool alertable);
// Waits on the objects behind guest handles; kStatusInvalidHandle when one names none.
uint32_t WaitForHandles(std::span<const uint32_t> handles, bool waitAll, kernel::Timeout timeout,
                        bool alertable);
// Sleeps for the timeout (a zero timeout gives up the rest of the time slice). Returns
// kStatusSuccess, or kStatusUserApc when an alertable delay ran queued APCs.
uint32_t Delay(kernel::Timeout timeout, bool alertable);

// The host object bound to a guest dispatcher header, created on first use from the
// header's type byte and signal word (null for a type that is not waitable).
std::shared_ptr<kernel::Object> ObjectForHeader(uint32_t header);
// Binds a host object to a guest header explicitly (threads, objects made by the kernel).
void BindHeader(uint32_t header, std::shared_ptr<kernel::Object> object);

// Forgets every handle and header binding and stops every timer (tests, between cases).
void ResetForTests();

// What the kernel holds at this moment (tests, to find leaks).
struct Holdings {
  size_t handles = 0;
  size_t boundHeaders = 0;
  size_t queuedTimerFirings = 0;
};
Holdings HoldingsForTests();

// Console dispatcher header: type byte at +0, signal word at +4.
inline constexpr uint32_t kHeaderTypeOffset = 0;
inline constexpr uint32_t kHeaderSignalOffset = 4;
enum HeaderType : uint8_t {
  kNotificationEvent = 0,
  kSynchronizationEvent = 1,
  kMutantObject = 2,
  kSemaphoreObject = 5,
  kThreadObject = 6,
  kNotificationTimer = 8,
  kSynchronizationTimer = 9,
};
// A semaphore header is followed by its limit at +16.
inline constexpr uint32_t kSemaphoreLimitOffset = 16;

}  // namespace objects
