/*
 * Tests events, mutants, semaphores, timers and threads through their C++ interface. A typical
 * test starts guest threads whose bodies are lambdas writing into the test's locals, then joins
 * them before reading the results. A wait with a zero time-out asks whether an object can be taken
 * now, while long time-outs keep a failure from hanging the run. Flags, short sleeps and the count
 * of sleeping waits put the threads in order. The objects' state is global, so the fixture resets
 * it on both sides of every test.
 */
#include "host/kernel/objects.h"

#include <atomic>
#include <thread>

#include "host/kernel/threads.h"
#include "host/testing/guest_test.h"

namespace kernel {
namespace {

using namespace std::chrono_literals;

class KernelTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    objects::ResetForTests();
  }
  void TearDown() override {
    objects::ResetForTests();
    GuestTest::TearDown();
  }
  // Waits for a kernel thread to end (test helper, not a guest wait).
  static void Join(const std::shared_ptr<Thread>& t) {
    // A thread object becomes signalled when its thread ends. The bodies capture locals by
    // reference, so a test must get past this before those locals go out of scope. A failed
    // assertion leaves only this helper, not the test that called it.
    ASSERT_EQ(objects::Wait(t, 10s, false), kStatusSuccess);
  }
};

TEST_F(KernelTest, HandlesNameObjectsUntilClosed) {
  auto event = std::make_shared<Event>(true, false);
  uint32_t h = objects::CreateHandle(event);
  EXPECT_NE(h, 0u);
  EXPECT_EQ(h % 4, 0u);
  // Closing one handle below must leave the object reachable through the duplicate, because each
  // handle names the object on its own.
  EXPECT_EQ(objects::LookupHandle(h), event);
  uint32_t h2 = objects::DuplicateHandle(h);
  EXPECT_NE(h2, h);
  EXPECT_TRUE(objects::CloseHandle(h));
  EXPECT_EQ(objects::LookupHandle(h), nullptr);
  EXPECT_FALSE(objects::CloseHandle(h));
  EXPECT_EQ(objects::LookupHandle(h2), event);
  EXPECT_EQ(objects::LookupHandle(objects::kCurrentThreadHandle), nullptr);  // not a guest thread
}

TEST_F(KernelTest, WaitResultsAndTimeouts) {
  // The first flag keeps an event signalled after a successful wait, the second is its initial
  // state. So a starts clear and b set, and the waits below do not use b up.
  auto a = std::make_shared<Event>(true, false), b = std::make_shared<Event>(true, true);
  std::shared_ptr<Object> both[] = {a, b};
  EXPECT_EQ(objects::Wait(a, 0ms, false), kStatusTimeout);
  EXPECT_EQ(kStatusTimeout, 258u);
  // The flag after the objects chooses all (true) or any (false). A wait for any returns the index
  // of the object that ended it: a at 0 is clear and b at 1 is set, so the status is 0 + 1.
  EXPECT_EQ(objects::Wait(both, false, 0ms, false), kStatusSuccess + 1);
  EXPECT_EQ(objects::Wait(both, true, 0ms, false), kStatusTimeout);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(objects::Wait(a, 30ms, false), kStatusTimeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
  // SetEvent and ResetEvent return the state before the call: 0 here, and 1 at the end of the
  // test.
  EXPECT_EQ(objects::SetEvent(*a), 0);
  EXPECT_EQ(objects::Wait(both, true, 0ms, false), kStatusSuccess);
  EXPECT_EQ(objects::Wait(both, false, std::nullopt, false), kStatusSuccess);  // lowest index first
  EXPECT_EQ(objects::ResetEvent(*a), 1);
}

TEST_F(KernelTest, AutoResetEventReleasesOneWaiterPerSet) {
  auto event = std::make_shared<Event>(false, false);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 2; ++i)
    waiters.emplace_back([&] {
      if (objects::Wait(event, 5s, false) == kStatusSuccess) ++woken;
    });
  // Gives both waiters time to block. The count holds even if they are late, since the event stays
  // set until one wait takes it.
  std::this_thread::sleep_for(20ms);
  objects::SetEvent(*event);
  // Leaves time for a second, wrong wake-up to show before the count is read.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(woken.load(), 1);
  EXPECT_EQ(event->signalState(), 0);
  objects::SetEvent(*event);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken.load(), 2);
}

TEST_F(KernelTest, MutantIsReentrantAndCountsOwnership) {
  auto mutant = Mutant::Create(nullptr);
  std::atomic<uint32_t> otherTry{0};
  // Ownership belongs to a thread, so the repeated waits must come from one guest thread and the
  // refused one from another. The count goes 1, 2, then 1 after the single release, and the thread
  // ends with that last acquisition still held.
  auto owner = StartHostThread("owner", [&](X86Context&) {
    EXPECT_EQ(objects::Wait(mutant, 0ms, false), kStatusSuccess);
    EXPECT_EQ(objects::Wait(mutant, 0ms, false), kStatusSuccess);
    EXPECT_EQ(mutant->count(), 2u);
    auto other = StartHostThread("other", [&](X86Context&) {
      otherTry = objects::Wait(mutant, 0ms, false);
    });
    ASSERT_EQ(objects::Wait(other, 10s, false), kStatusSuccess);
    // These tests call Release with the wait mutex held.
    std::lock_guard lock(objects::WaitMutex());
    EXPECT_TRUE(mutant->Release(Thread::Current()));
    EXPECT_EQ(mutant->count(), 1u);  // one acquisition still held
  });
  Join(owner);
  EXPECT_EQ(otherTry.load(), kStatusTimeout);
  {
    std::lock_guard lock(objects::WaitMutex());
    // Null stands for this test's own thread, which is not a guest thread. It has not taken the
    // mutant yet, so its release is refused; after the wait below the same call succeeds.
    EXPECT_FALSE(mutant->Release(nullptr));
  }
  // The owner ended holding it: abandoned, and the next taker is told so once.
  EXPECT_EQ(objects::Wait(mutant, 0ms, false), kStatusAbandoned);
  std::lock_guard lock(objects::WaitMutex());
  // Taking the mutant cleared the mark, so the abandonment is reported to one taker only.
  EXPECT_FALSE(mutant->abandoned());
  EXPECT_TRUE(mutant->Release(nullptr));
  EXPECT_EQ(mutant->signalState(), 1);
}

TEST_F(KernelTest, ReleasedMutantsAreNotRememberedByTheirOwner) {
  auto mutant = Mutant::Create(nullptr);
  // A start value that the thread must overwrite, so a body that never ran cannot pass for an
  // empty list.
  size_t remembered = 99;
  auto t = StartHostThread("locker", [&](X86Context&) {
    for (int i = 0; i < 100; ++i) {
      objects::Wait(mutant, 0ms, false);
      // The lock lasts for one pass of the loop, so it is free again before the next wait and
      // before the lock taken after the loop.
      std::lock_guard lock(objects::WaitMutex());
      mutant->Release(Thread::Current());
    }
    std::lock_guard lock(objects::WaitMutex());
    remembered = Thread::Current()->ownedMutants().size();
  });
  Join(t);
  EXPECT_EQ(remembered, 0u);
  EXPECT_EQ(objects::Wait(mutant, 0ms, false), kStatusSuccess);  // not abandoned
}

TEST_F(KernelTest, SemaphoreCountsAndLimit) {
  // Starts at 1 with a limit of 2. One wait brings it to 0, releasing 2 brings it to 2, and
  // releasing 1 more would make 3, so that call is refused and the count stays 2.
  auto s = std::make_shared<Semaphore>(1, 2);
  EXPECT_EQ(objects::Wait(s, 0ms, false), kStatusSuccess);
  EXPECT_EQ(objects::Wait(s, 0ms, false), kStatusTimeout);
  int32_t previous = -1;
  EXPECT_TRUE(objects::ReleaseSemaphore(*s, 2, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_FALSE(objects::ReleaseSemaphore(*s, 1, &previous));
  EXPECT_EQ(s->signalState(), 2);
}

TEST_F(KernelTest, ThreadsRunOnTheirOwnGuestStackAndEndWithAnExitCode) {
  uint32_t seenEsp = 0;
  uint16_t seenControl = 0;
  auto t = StartHostThread("worker", [&](X86Context& c) {
    seenEsp = c.esp;
    seenControl = c.fpuControl;
    memory::Store32(c.esp - 4, 0xABCD);  // the stack is usable
    Thread::Current()->SetExitCode(77);
  });
  ASSERT_NE(t, nullptr);
  Join(t);
  EXPECT_EQ(t->exitCode(), 77u);
  // The stack grows down from its base, so a new thread starts with esp at the base and its first
  // word goes to base - 4.
  EXPECT_EQ(seenEsp, t->stackBase());
  EXPECT_EQ(seenControl, 0x27F);
  EXPECT_GE(t->stackBase() - t->stackLimit(), kMinimumGuestStack);
  // The limit is the lowest usable address: the byte below it is guarded, the limit itself is not.
  EXPECT_TRUE(memory::IsGuard(t->stackLimit() - 1));
  EXPECT_FALSE(memory::IsGuard(t->stackLimit()));
  EXPECT_EQ(t->tlsSize(), 256u);
}

// Waits until n waits sleep (test helper).
void UntilSleeping(size_t n) {
  for (int i = 0; i < 5000 && objects::SleepingWaits() < n; ++i) std::this_thread::sleep_for(1ms);
  // The loop above gives up after 5000 naps, so a wait that never sleeps fails here instead of
  // hanging the test.
  ASSERT_EQ(objects::SleepingWaits(), n);
}

// A released mutex goes to the thread that was waiting for it: its owner, asking again at
// once, finds it taken (a worker that releases and retakes its mutex in a loop cannot starve
// a waiter).
TEST_F(KernelTest, AReleasedMutexGoesToTheWaitingThread) {
  auto mutant = Mutant::Create(nullptr);
  // ~0u means no result yet. It differs from both statuses expected below, and the waiter polls
  // retaken for that change.
  std::atomic<uint32_t> waited{~0u}, retaken{~0u};
  std::atomic<bool> taken{false}, release{false};
  auto owner = StartHostThread("owner", [&](X86Context&) {
    EXPECT_EQ(objects::Wait(mutant, 0ms, false), kStatusSuccess);
    taken = true;
    while (!release) std::this_thread::sleep_for(1ms);
    {
      std::lock_guard lock(objects::WaitMutex());
      EXPECT_TRUE(mutant->Release(Thread::Current()));
      objects::NotifyAll();
    }
    // The waiter may not have run yet. This times out only if the release itself gave the mutant
    // away, rather than leaving it free until the waiter wakes.
    retaken = objects::Wait(mutant, 0ms, false);
  });
  while (!taken) std::this_thread::sleep_for(1ms);
  auto waiter = StartHostThread("waiter", [&](X86Context&) {
    waited = objects::Wait(mutant, 10s, false);
    EXPECT_EQ(mutant->owner(), Thread::Current());
    // Hold it until the owner has asked again (a thread that ends owning it abandons it).
    while (retaken == ~0u) std::this_thread::sleep_for(1ms);
  });
  // The waiter must be asleep before the release, or the owner could rightly take the mutant back.
  UntilSleeping(1);
  release = true;
  Join(owner);
  Join(waiter);
  EXPECT_EQ(retaken.load(), kStatusTimeout);
  EXPECT_EQ(waited.load(), kStatusSuccess);
}

// One set of an auto-reset event releases the wait that began first.
TEST_F(KernelTest, AnEventSetReleasesTheOldestWait) {
  auto event = std::make_shared<Event>(false, false);
  std::atomic<int> first{0}, second{0};
  // 1 records a success and 2 any other status, so 0 still means that the wait has not ended.
  auto a = StartHostThread("first", [&](X86Context&) { first = objects::Wait(event, 10s, false) == kStatusSuccess ? 1 : 2; });
  UntilSleeping(1);
  auto b = StartHostThread("second", [&](X86Context&) { second = objects::Wait(event, 300ms, false) == kStatusSuccess ? 1 : 2; });
  // Sleeping counts of 1 and then 2 fix the order in which the waits began, which is what the
  // single set is judged by.
  UntilSleeping(2);
  objects::SetEvent(*event);
  Join(a);
  Join(b);
  EXPECT_EQ(first.load(), 1);
  EXPECT_EQ(second.load(), 2) << "the later wait times out";
}

TEST_F(KernelTest, AGuestThreadWaitsForAnEventSetByAnother) {
  auto event = std::make_shared<Event>(false, false);
  uint32_t handle = objects::CreateHandle(event);
  auto waiter = StartHostThread("waiter", [&](X86Context&) {
    auto e = objects::LookupHandle(handle);
    Thread::Current()->SetExitCode(objects::Wait(e, 5s, false) == kStatusSuccess ? 1 : 2);
  });
  auto setter = StartHostThread("setter", [&](X86Context&) {
    std::this_thread::sleep_for(20ms);
    objects::SetEvent(*objects::LookupHandle(handle));
  });
  Join(waiter);
  Join(setter);
  EXPECT_EQ(waiter->exitCode(), 1u);
}

TEST_F(KernelTest, SuspendedThreadsStartOnResume) {
  std::atomic<bool> ran{false};
  ThreadOptions options;
  options.name = "suspended";
  options.suspended = true;
  auto t = StartThread(options, [&](X86Context&) { ran = true; });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(ran.load());
  // Resume returns the suspend count before the call; a thread created suspended starts with 1.
  EXPECT_EQ(t->Resume(), 1u);
  Join(t);
  EXPECT_TRUE(ran.load());
}

TEST_F(KernelTest, AlertableWaitRunsQueuedCompletionThenReturns) {
  auto never = std::make_shared<Event>(true, false);
  std::atomic<int> completions{0};
  std::atomic<uint32_t> result{0};
  std::atomic<bool> waiting{false};
  auto t = StartHostThread("alertable", [&](X86Context&) {
    waiting = true;
    result = objects::Wait(never, 5s, true);
  });
  while (!waiting) std::this_thread::yield();
  std::this_thread::sleep_for(20ms);
  // Queued from the test's thread, the call ends the other thread's wait although its event is
  // never set.
  t->QueueApc([&] { ++completions; });
  Join(t);
  EXPECT_EQ(completions.load(), 1);
  EXPECT_EQ(result.load(), kStatusUserApc);
  // A wait that is not alertable leaves the queue alone.
  auto plain = StartHostThread("plain", [&](X86Context&) {
    Thread::Current()->QueueApc([&] { ++completions; });
    result = objects::Wait(never, 10ms, false);
  });
  Join(plain);
  EXPECT_EQ(result.load(), kStatusTimeout);
  // Still 1 after the join: neither the plain wait nor the end of the thread ran the queued call.
  EXPECT_EQ(completions.load(), 1);
}

TEST_F(KernelTest, GuestHeadersMirrorTheirObjectsSignalState) {
  uint32_t header = Alloc(16);
  memory::Store8(header, objects::kSynchronizationEvent);
  memory::Store32(header + 4, 1);
  // The header holds its type in byte 0 and its signal state at offset 4; a semaphore also has its
  // limit at offset 16. The object starts from the state in guest memory, so the first wait
  // succeeds.
  auto object = objects::ObjectForHeader(header);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(objects::ObjectForHeader(header), object);
  EXPECT_EQ(objects::Wait(object, 0ms, false), kStatusSuccess);
  EXPECT_EQ(memory::Load32(header + 4), 0u);  // consumed by the wait
  objects::SetEvent(*object);
  EXPECT_EQ(memory::Load32(header + 4), 1u);

  uint32_t semaphore = Alloc(20);
  memory::Store8(semaphore, objects::kSemaphoreObject);
  memory::Store32(semaphore + 4, 0);
  memory::Store32(semaphore + 16, 3);
  auto s = objects::ObjectForHeader(semaphore);
  EXPECT_TRUE(objects::ReleaseSemaphore(*s, 3, nullptr));
  EXPECT_FALSE(objects::ReleaseSemaphore(*s, 1, nullptr));
  EXPECT_EQ(memory::Load32(semaphore + 4), 3u);

  uint32_t bad = Alloc(16);
  memory::Store8(bad, 0x33);
  EXPECT_EQ(objects::ObjectForHeader(bad), nullptr);
}

TEST_F(KernelTest, TimersSignalAtTheirTimeAndRepeat) {
  auto once = std::make_shared<Timer>(true);
  auto periodic = std::make_shared<Timer>(false);
  auto start = std::chrono::steady_clock::now();
  once->Set(start + 30ms, 0ms);
  periodic->Set(start + 10ms, 10ms);
  // The wait comes before the clock is read. If the clock then still shows less than 30 ms, the
  // wait surely ran too early to succeed; on a slow machine the check is skipped.
  const uint32_t early = objects::Wait(once, 0ms, false);
  if (std::chrono::steady_clock::now() - start < 30ms) {
    EXPECT_EQ(early, kStatusTimeout);  // not signalled before its time
  }
  EXPECT_EQ(objects::Wait(once, 5s, false), kStatusSuccess);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
  EXPECT_EQ(objects::Wait(once, 0ms, false), kStatusSuccess);  // a notification timer stays signalled
  // A synchronization timer gives one wait per firing; the period brings the next one.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(objects::Wait(periodic, 5s, false), kStatusSuccess);
  EXPECT_TRUE(periodic->Cancel());
  objects::Wait(periodic, 0ms, false);  // a firing that raced the cancel
  // 40 ms spans four periods, so a timer that was still running would fire within it.
  EXPECT_EQ(objects::Wait(periodic, 40ms, false), kStatusTimeout);
  EXPECT_FALSE(periodic->Cancel());
}

TEST_F(KernelTest, ATimerSetAgainAndAgainKeepsFewFiringsQueued) {
  auto timer = std::make_shared<Timer>(false);
  // An hour ahead, so no firing leaves the queue by coming due; only dropping replaced or
  // cancelled ones keeps it short.
  const auto later = std::chrono::steady_clock::now() + 1h;
  for (int i = 0; i < 1000; ++i) timer->Set(later, 0ms);
  EXPECT_LT(objects::HoldingsForTests().queuedTimerFirings, 64u);
  auto other = std::make_shared<Timer>(true);
  for (int i = 0; i < 1000; ++i) {
    other->Set(later, 10ms);
    other->Cancel();
  }
  EXPECT_LT(objects::HoldingsForTests().queuedTimerFirings, 64u);
}

TEST_F(KernelTest, ASuspendedThreadStopsAtItsNextWait) {
  std::atomic<int> step{0};
  auto go = std::make_shared<Event>(true, false);
  auto t = StartHostThread("worker", [&](X86Context&) {
    step = 1;
    objects::Wait(go, 5s, false);  // signalled, but the thread is suspended by then
    step = 2;
  });
  while (step.load() == 0) std::this_thread::yield();
  // Returns the previous count, 0. The worker may be in its wait already or just before it; in
  // both cases it must not get past the wait while suspended.
  EXPECT_EQ(t->Suspend(), 0u);
  objects::SetEvent(*go);
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(step.load(), 1);
  EXPECT_EQ(t->Resume(), 1u);
  Join(t);
  EXPECT_EQ(step.load(), 2);
  EXPECT_EQ(t->Resume(), 0u);  // a count of 0 stays 0
}

TEST_F(KernelTest, AThreadCanEndItselfWithAnExitCode) {
  bool after = false;
  auto t = StartHostThread("quitter", [&](X86Context&) {
    // Does not return to the body, so the line after it must not run.
    ExitCurrentThread(0x1234);
    after = true;
  });
  Join(t);
  EXPECT_EQ(t->exitCode(), 0x1234u);
  EXPECT_TRUE(t->ended());
  EXPECT_FALSE(after);
}

TEST_F(KernelTest, QueuedGuestRoutinesRunOnTheWaitingThreadsOwnContext) {
  constexpr uint32_t kRoutine = 0x12000;
  std::atomic<uint32_t> seenArgs{0}, seenEsi{0};
  Fake<guest::Stdcall, void(X86Context&, uint32_t, uint32_t)>(kRoutine,
      [&](X86Context& c, uint32_t a, uint32_t b) {
        // Packs both arguments into one value that shows their order: 3 and 4 give 52, while
        // swapped they would give 67.
        seenArgs = a * 16 + b;
        seenEsi = c.esi;
        c.esi = 0xBAD;  // the wait's caller must not see this
      });
  std::atomic<bool> waiting{false};
  std::atomic<uint32_t> result{0}, esiAfter{0};
  auto never = std::make_shared<Event>(true, false);
  auto t = StartHostThread("alertable", [&](X86Context& c) {
    c.esi = 0x5151;
    waiting = true;
    result = objects::Wait(never, 5s, true);
    esiAfter = c.esi;
  });
  while (!waiting) std::this_thread::yield();
  QueueGuestApc(*t, kRoutine, {3, 4});
  Join(t);
  EXPECT_EQ(result.load(), kStatusUserApc);
  EXPECT_EQ(seenArgs.load(), 3u * 16 + 4);
  // The routine saw the esi that the thread had set before waiting, and its own change to esi was
  // undone before the wait returned.
  EXPECT_EQ(seenEsi.load(), 0x5151u);
  EXPECT_EQ(esiAfter.load(), 0x5151u);
}

TEST_F(KernelTest, DelaysSleepAndAlertableDelaysRunCompletions) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(objects::Delay(20ms, false), kStatusSuccess);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
  EXPECT_EQ(objects::Delay(0ms, false), kStatusSuccess);
  std::atomic<uint32_t> result{0};
  auto t = StartHostThread("sleeper", [&](X86Context&) {
    // Queued before the delay begins, so a call that is already pending must end it too.
    Thread::Current()->QueueApc([] {});
    result = objects::Delay(std::nullopt, true);  // would sleep for ever without the completion
  });
  Join(t);
  EXPECT_EQ(result.load(), kStatusUserApc);
}

}  // namespace
}  // namespace kernel
