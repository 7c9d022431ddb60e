// Many guest threads at once on events, semaphores, mutants, timers and threads, all through
// the kernel's exports as the title reaches them: setting, cancelling, pulsing and releasing
// while others wait on one or all, with time-outs and queued calls, and threads ending while
// others wait on them. Every wait must end with a status the kernel can give for that wait,
// a mutant must have one owner at a time, an abandoned mutant must be reported once, a queued
// call must run on its own thread, and once every thread has ended nothing may be left.
//
// Runs for HVN_STRESS_SECONDS seconds (2 when unset); the test suite gives it longer.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "host/kernel/objects.h"
#include "host/kernel/threads.h"
#include "host/testing/guest_test.h"

namespace kernel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Export ordinals.
constexpr uint32_t kKeDelayExecutionThread = 99;
constexpr uint32_t kNtCancelTimer = 185;
constexpr uint32_t kNtClearEvent = 186;
constexpr uint32_t kNtClose = 187;
constexpr uint32_t kNtCreateEvent = 189;
constexpr uint32_t kNtCreateMutant = 192;
constexpr uint32_t kNtCreateSemaphore = 193;
constexpr uint32_t kNtCreateTimer = 194;
constexpr uint32_t kNtDuplicateObject = 197;
constexpr uint32_t kNtPulseEvent = 205;
constexpr uint32_t kNtQueueApcThread = 206;
constexpr uint32_t kNtReleaseMutant = 221;
constexpr uint32_t kNtReleaseSemaphore = 222;
constexpr uint32_t kNtResumeThread = 224;
constexpr uint32_t kNtSetEvent = 225;
constexpr uint32_t kNtSetTimerEx = 229;
constexpr uint32_t kNtWaitForSingleObjectEx = 234;
constexpr uint32_t kNtWaitForMultipleObjectsEx = 235;
constexpr uint32_t kPsCreateSystemThreadEx = 255;
constexpr uint32_t kPsTerminateSystemThread = 258;

constexpr uint32_t kNotification = 0, kSynchronization = 1;  // event and timer types
constexpr uint32_t kWaitAll = 0, kWaitAny = 1;

constexpr int kWorkers = 12;
constexpr int kChildrenPerWorker = 4;  // outstanding at once
constexpr uint32_t kWorkerExitBase = 0x100;
constexpr uint32_t kChildExitBase = 0xC0DE0000;

// Calls a kernel export on the calling thread's context; every argument is a stack word.
template <class... T>
uint32_t Nt(X86Context& c, uint32_t ordinal, T... args) {
  using Sig = uint32_t(std::conditional_t<true, uint32_t, T>...);
  return guest::CallAt<guest::Stdcall, Sig>(c, exports::GuestAddress(ordinal), uint32_t(args)...);
}

// A relative time-out in the kernel's 100-nanosecond units, on the guest stack.
uint32_t Interval(guest::StackFrame& frame, std::chrono::milliseconds ms) {
  uint32_t at = frame.Alloc(8, 8);
  memory::Store64(at, uint64_t(-int64_t(ms.count()) * 10000));
  return at;
}

enum class Kind { Event, Semaphore, Mutant, Timer };
struct Target {
  Kind kind;
  uint32_t type = 0;  // events and timers: notification or synchronization
  int32_t limit = 0;  // semaphores
  int mutant = -1;    // index among the mutants
};

// The shared objects, in the order every thread's handle list follows.
const std::vector<Target>& Targets() {
  static const std::vector<Target> targets = {
      {Kind::Event, kNotification},    {Kind::Event, kSynchronization},
      {Kind::Semaphore, 0, 3},         {Kind::Semaphore, 0, 1},
      {Kind::Mutant, 0, 0, 0},         {Kind::Mutant, 0, 0, 1},
      {Kind::Mutant, 0, 0, 2},         {Kind::Timer, kNotification},
      {Kind::Timer, kSynchronization},
  };
  return targets;
}
constexpr int kMutants = 3;

struct Mailbox {
  std::mutex mutex;
  std::vector<std::pair<uint32_t, uint32_t>> threads;  // a thread handle and its exit code
};

struct Counters {
  std::atomic<uint64_t> waits{0}, timeouts{0}, alerted{0}, waitAllTaken{0}, abandonedSeen{0};
  std::atomic<uint64_t> childrenEnded{0}, apcsQueued{0}, timerChecks{0};
};

struct Stress {
  Clock::time_point deadline;
  std::vector<uint32_t> workerHandles;           // held by the test until the end
  std::vector<std::vector<uint32_t>> workerMine;  // each worker's own handles of the targets
  std::atomic<int> holder[kMutants] = {};         // who owns each mutant (0: nobody)
  std::atomic<uint64_t> abandonedMade[kMutants] = {}, abandonedSeen[kMutants] = {};
  std::atomic<uint64_t> apcsRun[kWorkers] = {}, apcsQueued[kWorkers] = {};
  std::atomic<uint32_t> childSerial{0};
  Mailbox mailboxes[kWorkers];
  Counters counters;

  std::mutex mutex;  // guards what follows
  std::vector<std::string> violations;
  size_t violationCount = 0;
  std::vector<std::weak_ptr<Object>> everything;

  void Violation(const std::string& what) {
    std::lock_guard lock(mutex);
    if (++violationCount <= 20) violations.push_back(what);
  }
  void Remember(uint32_t handle) {
    auto object = objects::LookupHandle(handle);
    std::lock_guard lock(mutex);
    everything.push_back(object);
  }
};

Stress* g_run = nullptr;
thread_local int t_worker = -1;  // the worker index of a worker thread, -1 elsewhere

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

// Whether a wait with a time-out on the given targets may end with status.
bool Allowed(uint32_t status, const std::vector<int>& set, bool all, bool alertable) {
  const uint32_t n = uint32_t(set.size());
  if (status == kStatusTimeout) return true;
  if (status == kStatusUserApc) return alertable;
  if (status < n) return !all || status == 0;
  if (status >= kStatusAbandoned && status < kStatusAbandoned + n)
    return Targets()[set[status - kStatusAbandoned]].kind == Kind::Mutant;
  return false;
}

// The mutant bookkeeping of one thread: how often it holds each, and the exclusion check.
struct Ownership {
  int me;
  int count[kMutants] = {};

  void Took(int m, bool abandoned) {
    Stress& r = *g_run;
    if (abandoned) {
      ++r.abandonedSeen[m];
      ++r.counters.abandonedSeen;
      if (count[m] != 0) r.Violation("an owner was told its own mutant was abandoned");
    }
    if (count[m]++ == 0) {
      int expected = 0;
      if (!r.holder[m].compare_exchange_strong(expected, me))
        r.Violation("mutant " + std::to_string(m) + " taken by " + std::to_string(me) +
                    " while " + std::to_string(expected) + " owns it");
    } else if (r.holder[m].load() != me) {
      r.Violation("mutant " + std::to_string(m) + " re-entered by a thread that does not own it");
    }
  }

  void Release(X86Context& c, const std::vector<uint32_t>& mine, int m) {
    Stress& r = *g_run;
    guest::StackFrame frame(c);
    uint32_t previous = frame.Alloc(4);
    if (count[m] == 0) {
      uint32_t status = Nt(c, kNtReleaseMutant, mine[MutantSlot(m)], previous);
      if (status != kStatusMutantNotOwned)
        r.Violation("release of a mutant not owned gave " + Hex(status));
      return;
    }
    if (count[m] == 1) r.holder[m].store(0);
    uint32_t status = Nt(c, kNtReleaseMutant, mine[MutantSlot(m)], previous);
    if (status != kStatusSuccess) r.Violation("release of an owned mutant gave " + Hex(status));
    else if (memory::Load32(previous) != uint32_t(count[m]))
      r.Violation("release of a mutant held " + std::to_string(count[m]) + " times reported " +
                  std::to_string(memory::Load32(previous)));
    --count[m];
  }

  void ReleaseAll(X86Context& c, const std::vector<uint32_t>& mine) {
    for (int m = 0; m < kMutants; ++m)
      while (count[m] > 0) Release(c, mine, m);
  }

  static int MutantSlot(int m) {
    const auto& targets = Targets();
    for (size_t i = 0; i < targets.size(); ++i)
      if (targets[i].mutant == m) return int(i);
    return -1;
  }
};

// Waits on a random set of targets, any or all, checks the status and records what it took.
void RandomWait(X86Context& c, std::minstd_rand& rng, const std::vector<uint32_t>& mine,
                Ownership& own) {
  Stress& r = *g_run;
  const auto& targets = Targets();
  std::vector<int> order(targets.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::shuffle(order.begin(), order.end(), rng);
  const bool all = rng() % 3 == 0;
  size_t n = 1 + rng() % 4;
  std::vector<int> set;
  bool hasMutant = false;
  for (int i : order) {
    if (set.size() == n) break;
    bool mutant = targets[i].kind == Kind::Mutant;
    // A wait for all reports one abandonment at most: one mutant each keeps the count exact.
    if (all && mutant && hasMutant) continue;
    hasMutant = hasMutant || mutant;
    set.push_back(i);
  }
  const bool alertable = rng() % 2 == 0;
  // Shared objects may never come: every wait here has a time-out, a test only now and then.
  const auto timeout = std::chrono::milliseconds(rng() % 4 == 0 ? 0 : 1 + rng() % 8);

  guest::StackFrame frame(c);
  uint32_t interval = Interval(frame, timeout);
  uint32_t status;
  if (set.size() == 1 && rng() % 2 == 0) {
    status = Nt(c, kNtWaitForSingleObjectEx, mine[set[0]], 1, alertable ? 1 : 0, interval);
  } else {
    uint32_t array = frame.Alloc(4 * uint32_t(set.size()));
    for (size_t i = 0; i < set.size(); ++i) memory::Store32(array + 4 * uint32_t(i), mine[set[i]]);
    status = Nt(c, kNtWaitForMultipleObjectsEx, uint32_t(set.size()), array, all ? kWaitAll : kWaitAny,
                1, alertable ? 1 : 0, interval);
  }
  ++r.counters.waits;
  if (!Allowed(status, set, all, alertable)) {
    r.Violation(std::string("wait for ") + (all ? "all" : "any") + " of " +
                std::to_string(set.size()) + (alertable ? ", alertable," : "") + " gave " + Hex(status));
    return;
  }
  if (status == kStatusTimeout) ++r.counters.timeouts;
  if (status == kStatusUserApc) ++r.counters.alerted;
  if (status == kStatusTimeout || status == kStatusUserApc) return;
  const bool abandoned = status >= kStatusAbandoned;
  const uint32_t index = abandoned ? status - kStatusAbandoned : status;
  if (all) {
    ++r.counters.waitAllTaken;
    for (int i : set)
      if (targets[i].kind == Kind::Mutant) own.Took(targets[i].mutant, abandoned);
  } else if (targets[set[index]].kind == Kind::Mutant) {
    own.Took(targets[set[index]].mutant, abandoned);
  }
}

// Sets, clears, pulses, releases, arms or cancels one random target.
void RandomSignal(X86Context& c, std::minstd_rand& rng, const std::vector<uint32_t>& mine,
                  Ownership& own) {
  Stress& r = *g_run;
  const auto& targets = Targets();
  const int i = int(rng() % targets.size());
  const Target& t = targets[i];
  guest::StackFrame frame(c);
  uint32_t out = frame.Alloc(4);
  uint32_t status = kStatusSuccess;
  switch (t.kind) {
    case Kind::Event: {
      const uint32_t op = rng() % 3;
      status = op == 2 ? Nt(c, kNtClearEvent, mine[i])
                       : Nt(c, op == 0 ? kNtSetEvent : kNtPulseEvent, mine[i], out);
      break;
    }
    case Kind::Semaphore: {
      const int32_t count = 1 + int32_t(rng() % 2);
      status = Nt(c, kNtReleaseSemaphore, mine[i], count, out);
      if (status == kStatusSuccess && int32_t(memory::Load32(out)) + count > t.limit)
        r.Violation("semaphore released past its limit " + std::to_string(t.limit));
      if (status == kStatusSemaphoreLimitExceeded) status = kStatusSuccess;
      break;
    }
    case Kind::Mutant:
      if (own.count[t.mutant] > 0 || rng() % 4 == 0) own.Release(c, mine, t.mutant);
      return;
    case Kind::Timer:
      if (rng() % 3 == 0) {
        status = Nt(c, kNtCancelTimer, mine[i], out);
      } else {
        const uint32_t period = rng() % 2 ? 0 : 1 + rng() % 4;
        status = Nt(c, kNtSetTimerEx, mine[i], Interval(frame, std::chrono::milliseconds(1 + rng() % 5)),
                    0, 0, 0, 0, period, out);
      }
      break;
  }
  if (status != kStatusSuccess) r.Violation("signalling target " + std::to_string(i) + " gave " + Hex(status));
}

// A short-lived thread: takes a mutant for a moment and ends, now and then holding it.
uint32_t ChildRoutine(X86Context& c, uint32_t parent, uint32_t serial) {
  Stress& r = *g_run;
  const std::vector<uint32_t>& mine = r.workerMine[parent];
  std::minstd_rand rng(serial * 2654435761u + 1);
  Ownership own{int(1000 + serial)};
  const int slot = Ownership::MutantSlot(int(rng() % kMutants));
  {
    guest::StackFrame frame(c);
    uint32_t status = Nt(c, kNtWaitForSingleObjectEx, mine[slot], 1, 0,
                         Interval(frame, std::chrono::milliseconds(5 + rng() % 20)));
    if (status == kStatusSuccess || status == kStatusAbandoned)
      own.Took(Targets()[slot].mutant, status == kStatusAbandoned);
    else if (status != kStatusTimeout)
      r.Violation("a child's wait on a mutant gave " + Hex(status));
  }
  const uint32_t code = kChildExitBase | (serial & 0xFFFF);
  const bool abandon = serial % 3 == 0;
  if (abandon) {
    for (int m = 0; m < kMutants; ++m)
      if (own.count[m] > 0) {
        r.holder[m].store(0);  // the kernel hands it on once this thread has ended
        ++r.abandonedMade[m];
      }
  } else {
    own.ReleaseAll(c, mine);
  }
  if (serial % 2 == 0) Nt(c, kPsTerminateSystemThread, code);  // does not return
  return code;
}

uint32_t ApcRoutine(X86Context& c, uint32_t target, uint32_t, uint32_t) {
  Stress& r = *g_run;
  if (t_worker != int(target)) r.Violation("a queued call for worker " + std::to_string(target) +
                                           " ran on " + std::to_string(t_worker));
  else ++r.apcsRun[target];
  return 0;
}

uint32_t ChildRoutineAddress() {
  static const uint32_t address =
      dispatch::RegisterHostCallback(&guest::Thunk<&ChildRoutine, guest::Stdcall>, "stress child");
  return address;
}
uint32_t ApcRoutineAddress() {
  static const uint32_t address =
      dispatch::RegisterHostCallback(&guest::Thunk<&ApcRoutine, guest::Stdcall>, "stress completion");
  return address;
}

// Waits on a thread handle with the given time-out; on its end checks the exit code and
// closes the handle. Returns whether the thread had ended.
bool AwaitThread(X86Context& c, uint32_t handle, uint32_t code, std::chrono::milliseconds timeout,
                 bool alertable) {
  Stress& r = *g_run;
  guest::StackFrame frame(c);
  uint32_t status = Nt(c, kNtWaitForSingleObjectEx, handle, 1, alertable ? 1 : 0, Interval(frame, timeout));
  if (status == kStatusTimeout || (alertable && status == kStatusUserApc)) return false;
  if (status != kStatusSuccess) {
    r.Violation("a wait on a thread gave " + Hex(status));
    return false;
  }
  ++r.counters.childrenEnded;
  auto thread = std::dynamic_pointer_cast<Thread>(objects::LookupHandle(handle));
  if (!thread || thread->exitCode() != code)
    r.Violation("a thread ended with " + Hex(thread ? thread->exitCode() : 0) + ", not " + Hex(code));
  if (Nt(c, kNtClose, handle) != kStatusSuccess) r.Violation("closing a thread handle failed");
  return true;
}

uint32_t WorkerRoutine(X86Context& c, uint32_t index, uint32_t) {
  Stress& r = *g_run;
  t_worker = int(index);
  std::minstd_rand rng(index * 7919 + 17);
  const std::vector<uint32_t>& mine = r.workerMine[index];
  Ownership own{int(index) + 1};
  std::vector<std::pair<uint32_t, uint32_t>> children, received;

  uint32_t privateTimer;
  {
    guest::StackFrame frame(c);
    uint32_t out = frame.Alloc(4);
    if (Nt(c, kNtCreateTimer, out, 0, kSynchronization) != kStatusSuccess) r.Violation("no timer");
    privateTimer = memory::Load32(out);
    r.Remember(privateTimer);
  }

  while (Clock::now() < r.deadline) {
    switch (rng() % 10) {
      case 0: case 1: case 2: RandomWait(c, rng, mine, own); break;
      case 3: case 4: RandomSignal(c, rng, mine, own); break;
      case 5:
        if (children.size() < kChildrenPerWorker) {
          guest::StackFrame frame(c);
          uint32_t out = frame.Alloc(4), copy = frame.Alloc(4);
          const uint32_t serial = r.childSerial.fetch_add(1) + 1;
          uint32_t status = Nt(c, kPsCreateSystemThreadEx, out, 0, 0, 0, 0, index, serial, 0, 0,
                               ChildRoutineAddress());
          if (status != kStatusSuccess) {
            r.Violation("no child thread: " + Hex(status));
            break;
          }
          const uint32_t handle = memory::Load32(out), code = kChildExitBase | (serial & 0xFFFF);
          r.Remember(handle);
          children.push_back({handle, code});
          // Another worker waits on it too, through a handle of its own.
          if (Nt(c, kNtDuplicateObject, handle, copy, 0) != kStatusSuccess) {
            r.Violation("no copy of a thread handle");
            break;
          }
          Mailbox& box = r.mailboxes[rng() % kWorkers];
          std::lock_guard lock(box.mutex);
          box.threads.push_back({memory::Load32(copy), code});
        } else if (AwaitThread(c, children.front().first, children.front().second,
                               std::chrono::milliseconds(rng() % 4), rng() % 2)) {
          children.erase(children.begin());
        }
        break;
      case 6: {
        {
          Mailbox& box = r.mailboxes[index];
          std::lock_guard lock(box.mutex);
          received.insert(received.end(), box.threads.begin(), box.threads.end());
          box.threads.clear();
        }
        if (!received.empty() && AwaitThread(c, received.back().first, received.back().second,
                                             std::chrono::milliseconds(rng() % 3), rng() % 2))
          received.pop_back();
        break;
      }
      case 7: {
        const uint32_t target = rng() % kWorkers;
        if (Nt(c, kNtQueueApcThread, r.workerHandles[target], ApcRoutineAddress(), target, 0, 0) ==
            kStatusSuccess) {
          ++r.apcsQueued[target];
          ++r.counters.apcsQueued;
        } else {
          r.Violation("queueing a call failed");
        }
        break;
      }
      case 8: {
        const bool alertable = rng() % 2;
        guest::StackFrame frame(c);
        uint32_t status = Nt(c, kKeDelayExecutionThread, 1, alertable ? 1 : 0,
                             Interval(frame, std::chrono::milliseconds(rng() % 2)));
        if (status != kStatusSuccess && !(alertable && status == kStatusUserApc))
          r.Violation("a delay gave " + Hex(status));
        break;
      }
      case 9: {
        // A timer nobody else touches fires, whatever the others do meanwhile.
        guest::StackFrame frame(c);
        uint32_t status = Nt(c, kNtSetTimerEx, privateTimer, Interval(frame, 1ms), 0, 0, 0, 0, 0, 0);
        if (status == kStatusSuccess)
          status = Nt(c, kNtWaitForSingleObjectEx, privateTimer, 1, 0, Interval(frame, 10000ms));
        if (status != kStatusSuccess) r.Violation("a private timer gave " + Hex(status));
        ++r.counters.timerChecks;
        break;
      }
    }
    // Mutants are held for a few steps, so that children get their turn at them too.
    for (int m = 0; m < kMutants; ++m)
      if (own.count[m] > 0 && rng() % 4 == 0) own.Release(c, mine, m);
  }

  own.ReleaseAll(c, mine);
  for (auto& [handle, code] : children)
    if (!AwaitThread(c, handle, code, 10000ms, false)) r.Violation("a child did not end");
  for (auto& [handle, code] : received)
    if (!AwaitThread(c, handle, code, 10000ms, false)) r.Violation("a received thread did not end");
  if (Nt(c, kNtClose, privateTimer) != kStatusSuccess) r.Violation("closing the private timer failed");
  for (uint32_t handle : mine)
    if (Nt(c, kNtClose, handle) != kStatusSuccess) r.Violation("closing a handle failed");
  return kWorkerExitBase + index;
}

int StressSeconds() {
  const char* text = std::getenv("HVN_STRESS_SECONDS");
  int seconds = text ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : 2;
}

class KernelStress : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    objects::ResetForTests();
  }
  void TearDown() override {
    objects::ResetForTests();
    GuestTest::TearDown();
  }
  uint32_t Made(uint32_t status, uint32_t out) {
    EXPECT_EQ(status, kStatusSuccess);
    uint32_t handle = memory::Load32(out);
    run_.Remember(handle);
    return handle;
  }
  Stress run_;
};

TEST_F(KernelStress, ObjectsHoldTheirRulesUnderManyThreads) {
  g_run = &run_;
  const objects::Holdings before = objects::HoldingsForTests();
  uint32_t out = Alloc(4), array = Alloc(4 * kWorkers), wait = Alloc(8);

  std::vector<uint32_t> shared;
  for (const Target& t : Targets()) {
    switch (t.kind) {
      case Kind::Event:
        shared.push_back(Made(Nt(c, kNtCreateEvent, out, 0, t.type, 0), out));
        break;
      case Kind::Semaphore:
        shared.push_back(Made(Nt(c, kNtCreateSemaphore, out, 0, 0, t.limit), out));
        break;
      case Kind::Mutant:
        shared.push_back(Made(Nt(c, kNtCreateMutant, out, 0, 0), out));
        break;
      case Kind::Timer:
        shared.push_back(Made(Nt(c, kNtCreateTimer, out, 0, t.type), out));
        break;
    }
  }
  run_.workerMine.resize(kWorkers);
  for (auto& mine : run_.workerMine)
    for (uint32_t handle : shared) {
      ASSERT_EQ(Nt(c, kNtDuplicateObject, handle, out, 0), kStatusSuccess);
      mine.push_back(memory::Load32(out));
    }

  const int seconds = StressSeconds();
  run_.deadline = Clock::now() + std::chrono::seconds(seconds);
  const uint32_t worker = dispatch::RegisterHostCallback(&guest::Thunk<&WorkerRoutine, guest::Stdcall>, "stress worker");
  for (uint32_t i = 0; i < kWorkers; ++i) {
    ASSERT_EQ(Nt(c, kPsCreateSystemThreadEx, out, 0, 0, 0, 0, i, 0, 1, 0, worker), kStatusSuccess);
    run_.workerHandles.push_back(Made(kStatusSuccess, out));
    memory::Store32(array + 4 * i, run_.workerHandles.back());
  }
  for (uint32_t handle : run_.workerHandles) EXPECT_EQ(Nt(c, kNtResumeThread, handle, 0), kStatusSuccess);

  std::vector<std::shared_ptr<Object>> mutants;  // kept for the last look at them
  for (int m = 0; m < kMutants; ++m)
    mutants.push_back(objects::LookupHandle(shared[size_t(Ownership::MutantSlot(m))]));
  // The first handles go while the workers wait on the objects through their own.
  std::this_thread::sleep_for(std::chrono::milliseconds(seconds * 250));
  for (uint32_t handle : shared) EXPECT_EQ(Nt(c, kNtClose, handle), kStatusSuccess);

  memory::Store64(wait, uint64_t(-int64_t(seconds + 60) * 10000000));
  ASSERT_EQ(Nt(c, kNtWaitForMultipleObjectsEx, kWorkers, array, kWaitAll, 1, 0, wait), kStatusSuccess);
  for (uint32_t i = 0; i < kWorkers; ++i) {
    auto thread = std::dynamic_pointer_cast<Thread>(objects::LookupHandle(run_.workerHandles[i]));
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->exitCode(), kWorkerExitBase + i);
    EXPECT_EQ(Nt(c, kNtClose, run_.workerHandles[i]), kStatusSuccess);
  }
  // Threads handed to a worker after it stopped looking.
  for (Mailbox& box : run_.mailboxes)
    for (auto& [handle, code] : box.threads)
      if (!AwaitThread(c, handle, code, 10000ms, false)) run_.Violation("a thread never ended");

  // Every mutant is free now; the ones abandoned last tell the next taker so.
  const Counters& n = run_.counters;
  for (int m = 0; m < kMutants; ++m) {
    auto& mutant = mutants[size_t(m)];
    uint32_t status = objects::Wait(mutant, 0ms, false);
    ASSERT_TRUE(status == kStatusSuccess || status == kStatusAbandoned) << Hex(status);
    if (status == kStatusAbandoned) ++run_.abandonedSeen[m];
    std::lock_guard lock(objects::WaitMutex());
    EXPECT_TRUE(static_cast<Mutant&>(*mutant).Release(nullptr));
    EXPECT_EQ(run_.abandonedSeen[m].load(), run_.abandonedMade[m].load()) << "mutant " << m;
  }
  mutants.clear();
  for (int w = 0; w < kWorkers; ++w) EXPECT_LE(run_.apcsRun[w].load(), run_.apcsQueued[w].load());

  {
    std::lock_guard lock(run_.mutex);
    for (const std::string& v : run_.violations) ADD_FAILURE() << v;
    EXPECT_EQ(run_.violationCount, 0u);
  }
  std::printf("stress: %d s, %llu waits (%llu timed out, %llu alerted, %llu waits for all, %llu abandoned), "
              "%u threads, %llu calls queued, %llu timer checks\n",
              seconds, (unsigned long long)n.waits.load(), (unsigned long long)n.timeouts.load(),
              (unsigned long long)n.alerted.load(), (unsigned long long)n.waitAllTaken.load(),
              (unsigned long long)n.abandonedSeen.load(), run_.childSerial.load(),
              (unsigned long long)n.apcsQueued.load(), (unsigned long long)n.timerChecks.load());
  // Each kind of ending happened, or the run proves little.
  EXPECT_GT(n.timeouts.load(), 0u);
  EXPECT_GT(n.alerted.load(), 0u);
  EXPECT_GT(n.waitAllTaken.load(), 0u);
  uint64_t abandonments = 0;
  for (const auto& made : run_.abandonedMade) abandonments += made.load();
  EXPECT_GT(abandonments, 0u);
  EXPECT_GT(n.childrenEnded.load(), 0u);

  // Nothing is left: every object and thread is gone, every handle closed, no timer queued.
  auto left = [&] {
    std::lock_guard lock(run_.mutex);
    return size_t(std::count_if(run_.everything.begin(), run_.everything.end(),
                                [](const std::weak_ptr<Object>& w) { return !w.expired(); }));
  };
  const auto limit = Clock::now() + 10s;
  while ((left() > 0 || objects::HoldingsForTests().queuedTimerFirings > 0) && Clock::now() < limit)
    std::this_thread::sleep_for(5ms);
  EXPECT_EQ(left(), 0u);
  const objects::Holdings after = objects::HoldingsForTests();
  EXPECT_EQ(after.handles, before.handles);
  EXPECT_EQ(after.boundHeaders, before.boundHeaders);
  EXPECT_EQ(after.queuedTimerFirings, 0u);
  g_run = nullptr;
}

}  // namespace
}  // namespace kernel
