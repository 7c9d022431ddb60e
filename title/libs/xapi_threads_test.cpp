// The system library's threads and synchronisation, called through guest entries as the
// title calls them. Routines whose entry is not known here are bound for the test
// at scratch addresses with the convention their callers use.
#include <atomic>
#include <thread>

#include "host/kernel/objects.h"
#include "host/kernel/threads.h"
#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/libs/xapi_errors.h"
#include "title/libs/xapi_sync.h"
#include "title/libs/xapi_threads.h"
#include "title/libs/test_routines.h"

namespace xapi {
namespace {

using namespace std::chrono_literals;
using guest::Stdcall;

// Test addresses for the entries without a known guest address.
constexpr uint32_t kCreateThreadAt = testing_libs::TestRoutine(0x100);
constexpr uint32_t kResumeThreadAt = testing_libs::TestRoutine(0x101);
constexpr uint32_t kGetExitCodeThreadAt = testing_libs::TestRoutine(0x102);
constexpr uint32_t kCreateEventAt = testing_libs::TestRoutine(0x103);
constexpr uint32_t kSetEventAt = testing_libs::TestRoutine(0x104);
constexpr uint32_t kCreateMutexAt = testing_libs::TestRoutine(0x105);
constexpr uint32_t kSleepAt = testing_libs::TestRoutine(0x106);
constexpr uint32_t kCloseHandleAt = testing_libs::TestRoutine(0x107);
constexpr uint32_t kWaitExAt = testing_libs::TestRoutine(0x108);
constexpr uint32_t kWaitMultipleAt = testing_libs::TestRoutine(0x109);
constexpr uint32_t kGetLastErrorAt = testing_libs::TestRoutine(0x10A);
constexpr uint32_t kPriorityAt = testing_libs::TestRoutine(0x10B);
// The title's own routines that the tests' threads run.
constexpr uint32_t kWaiterRoutine = 0x14000;
constexpr uint32_t kSetterRoutine = 0x14100;
constexpr uint32_t kCompletionRoutine = 0x14200;

constexpr uint32_t kInfiniteWait = 0xFFFFFFFF;

class XapiThreadTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    objects::ResetForTests();
    InstallRaw(kCreateThreadAt, guest::Thunk<&CreateThread, Stdcall>);
    InstallRaw(kResumeThreadAt, guest::Thunk<&ResumeThread, Stdcall>);
    InstallRaw(kGetExitCodeThreadAt, guest::Thunk<&GetExitCodeThread, Stdcall>);
    InstallRaw(kCreateEventAt, guest::Thunk<&CreateEvent, Stdcall>);
    InstallRaw(kSetEventAt, guest::Thunk<&SetEvent, Stdcall>);
    InstallRaw(kCreateMutexAt, guest::Thunk<&CreateMutex, Stdcall>);
    InstallRaw(kSleepAt, guest::Thunk<&Sleep, Stdcall>);
    InstallRaw(kCloseHandleAt, guest::Thunk<&CloseHandle, Stdcall>);
    InstallRaw(kWaitExAt, guest::Thunk<&WaitForSingleObjectEx, Stdcall>);
    InstallRaw(kWaitMultipleAt, guest::Thunk<&WaitForMultipleObjects, Stdcall>);
    InstallRaw(kGetLastErrorAt, guest::Thunk<&GetLastError, Stdcall>);
    InstallRaw(kPriorityAt, guest::Thunk<&SetThreadPriority, Stdcall>);
  }
  void TearDown() override {
    objects::ResetForTests();
    GuestTest::TearDown();
  }

  uint32_t NewEvent(bool manual, bool signalled) {
    return Call<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kCreateEventAt, 0, manual, signalled, 0);
  }
  uint32_t NewThread(uint32_t routine, uint32_t parameter, uint32_t flags, uint32_t idOut = 0) {
    return Call<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kCreateThreadAt, 0, 0x2000, routine, parameter, flags, idOut);
  }
  uint32_t Wait(uint32_t handle, uint32_t ms) {
    return kWaitForSingleObject(c, handle, ms);
  }
  uint32_t ExitCodeOf(uint32_t thread) {
    uint32_t out = Alloc(4);
    EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t, uint32_t)>(kGetExitCodeThreadAt, thread, out)), 1u);
    return memory::Load32(out);
  }
};

// A guest thread created through the system library runs a routine of the title, waits on
// an event that another guest thread sets, and ends with an exit code its creator reads.
TEST_F(XapiThreadTest, AThreadWaitsForAnotherAndItsCreatorReadsItsExitCode) {
  // The waiter: WaitForSingleObject(event, INFINITE) through its guest entry, then 7 + the
  // wait's result.
  Fake<Stdcall, uint32_t(X86Context&, uint32_t)>(kWaiterRoutine, [](X86Context& c, uint32_t event) {
    return 7 + kWaitForSingleObject(c, event, kInfiniteWait);
  });
  // The setter: Sleep(20), then SetEvent(event); returns 0.
  Fake<Stdcall, uint32_t(X86Context&, uint32_t)>(kSetterRoutine, [](X86Context& c, uint32_t event) {
    guest::CallAt<Stdcall, void(uint32_t)>(c, kSleepAt, 20);
    guest::CallAt<Stdcall, uint32_t(uint32_t)>(c, kSetEventAt, event);
    return 0u;
  });
  uint32_t event = NewEvent(false, false);
  uint32_t idOut = Alloc(4);
  uint32_t waiter = NewThread(kWaiterRoutine, event, kCreateSuspended, idOut);
  ASSERT_NE(waiter, 0u);
  EXPECT_NE(memory::Load32(idOut), 0u);
  EXPECT_EQ(Wait(waiter, 30), kWaitTimeout);  // suspended: not started
  EXPECT_EQ(ExitCodeOf(waiter), kStillActive);
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(kResumeThreadAt, waiter)), 1u);
  uint32_t setter = NewThread(kSetterRoutine, event, 0);
  ASSERT_NE(setter, 0u);
  EXPECT_EQ(Wait(waiter, 10000), kWaitObject0);
  EXPECT_EQ(ExitCodeOf(waiter), 7u);
  EXPECT_EQ(Wait(setter, 10000), kWaitObject0);
  EXPECT_EQ(ExitCodeOf(setter), 0u);
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(kCloseHandleAt, waiter)), 1u);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(XapiThreadTest, ResettingAnEventUnsignalsItAndABadHandleIsNamed) {
  const uint32_t event = NewEvent(true, true);
  EXPECT_EQ(Wait(event, 0), kWaitObject0);  // a manual event stays signalled
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(libs::kResetEventAt, event)), 1u);
  EXPECT_EQ(Wait(event, 0), kWaitTimeout);
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(libs::kResetEventAt, 0x7777u)), 0u);
  EXPECT_EQ((Call<Stdcall, uint32_t()>(kGetLastErrorAt)), kErrorInvalidHandle);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(XapiThreadTest, WaitResultsAndTimeOuts) {
  uint32_t event = NewEvent(true, false);
  EXPECT_EQ(Wait(event, 0), kWaitTimeout);
  EXPECT_EQ(kWaitTimeout, 258u);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Wait(event, 40), kWaitTimeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(kSetEventAt, event)), 1u);
  EXPECT_EQ(Wait(event, kInfiniteWait), kWaitObject0);
  EXPECT_EQ(Wait(event, 0), kWaitObject0);  // manual reset: stays signalled
  EXPECT_EQ(Wait(0x7777, 0), kWaitFailed);
  EXPECT_EQ((Call<Stdcall, uint32_t()>(kGetLastErrorAt)), kErrorInvalidHandle);
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(kCloseHandleAt, 0x7777)), 0u);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(XapiThreadTest, ZeroTimeOutPollsAreCheap) {
  uint32_t event = NewEvent(false, false);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(Wait(event, 0), kWaitTimeout);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST_F(XapiThreadTest, MultipleObjectWaits) {
  uint32_t a = NewEvent(true, false), b = NewEvent(true, true), cc = NewEvent(true, true);
  uint32_t handles = Alloc(12);
  memory::Store32(handles, a);
  memory::Store32(handles + 4, b);
  memory::Store32(handles + 8, cc);
  auto waitMultiple = [&](uint32_t count, uint32_t all, uint32_t ms) {
    return Call<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kWaitMultipleAt, count, handles, all, ms);
  };
  EXPECT_EQ(waitMultiple(3, 0, 0), 1u);  // the lowest signalled index
  EXPECT_EQ(waitMultiple(3, 1, 0), kWaitTimeout);
  EXPECT_EQ(waitMultiple(1, 0, 0), kWaitTimeout);
  kWaitForSingleObject(c, a, 0);
  Call<Stdcall, uint32_t(uint32_t)>(kSetEventAt, a);
  EXPECT_EQ(waitMultiple(3, 1, kInfiniteWait), 0u);
  EXPECT_EQ(waitMultiple(0, 0, 0), kWaitFailed);
  EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
  EXPECT_EQ(waitMultiple(65, 0, 0), kWaitFailed);
}

TEST_F(XapiThreadTest, MutexOwnershipIsCountedAndReentrant) {
  uint32_t mutex = Call<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(kCreateMutexAt, 0, 0, 0);
  std::atomic<uint32_t> otherTry{0};
  std::atomic<int> phase{0};
  // The owner takes it twice, gives one level back, lets another thread try, gives the
  // last level back, and then can give back no more.
  auto owner = kernel::StartHostThread("owner", [&](X86Context& t) {
    EXPECT_EQ(kWaitForSingleObject(t, mutex, 0), kWaitObject0);
    EXPECT_EQ(kWaitForSingleObject(t, mutex, kInfiniteWait), kWaitObject0);
    EXPECT_EQ(kReleaseMutex(t, mutex), 1u);
    phase = 1;
    while (phase.load() != 2) std::this_thread::yield();
    EXPECT_EQ(kReleaseMutex(t, mutex), 1u);
    EXPECT_EQ(kReleaseMutex(t, mutex), 0u);
    EXPECT_EQ(GetLastError(), kErrorNotOwner);
  });
  while (phase.load() != 1) std::this_thread::yield();
  auto other = kernel::StartHostThread("other", [&](X86Context& t) {
    otherTry = kWaitForSingleObject(t, mutex, 20);
  });
  ASSERT_EQ(objects::Wait(other, 10s, false), kernel::kStatusSuccess);
  EXPECT_EQ(otherTry.load(), kWaitTimeout);  // still held once
  phase = 2;
  ASSERT_EQ(objects::Wait(owner, 10s, false), kernel::kStatusSuccess);
  EXPECT_EQ(Wait(mutex, 0), kWaitObject0);
  EXPECT_EQ(kReleaseMutex(c, mutex), 1u);
}

TEST_F(XapiThreadTest, AnAbandonedMutexIsReported) {
  uint32_t mutex = Call<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(kCreateMutexAt, 0, 0, 0);
  auto holder = kernel::StartHostThread("holder", [&](X86Context& t) { kWaitForSingleObject(t, mutex, 0); });
  ASSERT_EQ(objects::Wait(holder, 10s, false), kernel::kStatusSuccess);
  EXPECT_EQ(Wait(mutex, 0), kWaitAbandoned0);
  EXPECT_EQ(kReleaseMutex(c, mutex), 1u);  // ours now, and the abandonment told once
  EXPECT_EQ(Wait(mutex, 0), kWaitObject0);
}

TEST_F(XapiThreadTest, AnAutoResetEventReleasesOneOfTwoWaitersPerSet) {
  uint32_t event = NewEvent(false, false);
  std::atomic<int> woken{0};
  Fake<Stdcall, uint32_t(X86Context&, uint32_t)>(kWaiterRoutine, [&](X86Context& t, uint32_t e) {
    uint32_t r = kWaitForSingleObject(t, e, 10000);
    if (r == kWaitObject0) ++woken;
    return r;
  });
  uint32_t first = NewThread(kWaiterRoutine, event, 0), second = NewThread(kWaiterRoutine, event, 0);
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(woken.load(), 0);
  Call<Stdcall, uint32_t(uint32_t)>(kSetEventAt, event);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(woken.load(), 1);
  EXPECT_EQ(Wait(event, 0), kWaitTimeout);  // the signal went to that one waiter
  Call<Stdcall, uint32_t(uint32_t)>(kSetEventAt, event);
  EXPECT_EQ(Wait(first, 10000), kWaitObject0);
  EXPECT_EQ(Wait(second, 10000), kWaitObject0);
  EXPECT_EQ(woken.load(), 2);
}

TEST_F(XapiThreadTest, AnAlertableWaitRunsTheCompletionRoutineAndReturns) {
  std::atomic<uint32_t> completed{0};
  // A read's completion routine: (error, bytes, overlapped record), callee pops.
  Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(kCompletionRoutine,
      [&](uint32_t error, uint32_t bytes, uint32_t overlapped) { completed = bytes + error; });
  uint32_t event = NewEvent(false, false);
  std::atomic<uint32_t> result{0}, second{0};
  std::atomic<bool> waiting{false};
  Fake<Stdcall, uint32_t(X86Context&, uint32_t)>(kWaiterRoutine, [&](X86Context& t, uint32_t e) {
    waiting = true;
    result = guest::CallAt<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(t, kWaitExAt, e, kInfiniteWait, 1);
    second = guest::CallAt<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(t, kWaitExAt, e, kInfiniteWait, 1);
    return 0u;
  });
  uint32_t thread = NewThread(kWaiterRoutine, event, 0);
  while (!waiting) std::this_thread::yield();
  std::this_thread::sleep_for(20ms);
  auto target = std::dynamic_pointer_cast<kernel::Thread>(objects::LookupHandle(thread));
  ASSERT_NE(target, nullptr);
  // The read ends: the event is set and the completion queued, as a finished read does.
  Call<Stdcall, uint32_t(uint32_t)>(kSetEventAt, event);
  kernel::QueueGuestApc(*target, kCompletionRoutine, {0, 2048, 0x5000});
  EXPECT_EQ(Wait(thread, 10000), kWaitObject0);
  // Either the completion ran first (0xC0, and the event waits for the next poll) or the
  // event was taken first and the completion ran at the next alertable wait.
  EXPECT_EQ(completed.load(), 2048u);
  EXPECT_TRUE((result.load() == kWaitIoCompletion && second.load() == kWaitObject0) ||
              (result.load() == kWaitObject0 && second.load() == kWaitIoCompletion))
      << result.load() << " " << second.load();
}

TEST_F(XapiThreadTest, PrioritiesAndBadThreadHandles) {
  uint32_t event = NewEvent(true, false);
  Fake<Stdcall, uint32_t(X86Context&, uint32_t)>(kWaiterRoutine, [](X86Context& t, uint32_t e) {
    return kWaitForSingleObject(t, e, 10000);
  });
  uint32_t thread = NewThread(kWaiterRoutine, event, 0);
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t, int32_t)>(kPriorityAt, thread, 2)), 1u);
  EXPECT_EQ(GetThreadPriority(thread), 2);
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t, int32_t)>(kPriorityAt, event, 2)), 0u);
  EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(kResumeThreadAt, 0x4444)), 0xFFFFFFFFu);
  EXPECT_EQ(ResumeThread(thread), 0u);  // running already
  Call<Stdcall, uint32_t(uint32_t)>(kSetEventAt, event);
  EXPECT_EQ(Wait(thread, 10000), kWaitObject0);
  EXPECT_EQ(ExitCodeOf(thread), 0u);  // its wait's result
}

TEST_F(XapiThreadTest, SleepZeroGivesUpTheTimeSliceAndReturns) {
  auto start = std::chrono::steady_clock::now();
  Call<Stdcall, void(uint32_t)>(kSleepAt, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  start = std::chrono::steady_clock::now();
  Call<Stdcall, void(uint32_t)>(kSleepAt, 25);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 25ms);
  EXPECT_EQ(c.esp, kStackTop);
}

// A thread's own view of itself: the pseudo-handle, its id as its creator was told it, and an
// exit with a code of its own choosing that skips the rest of its routine.
TEST_F(XapiThreadTest, AThreadKnowsItselfAndEndsWithItsOwnCode) {
  std::atomic<uint32_t> pseudo{0}, id{0}, after{0};
  Fake<Stdcall, uint32_t(X86Context&, uint32_t)>(kWaiterRoutine, [&](X86Context& t, uint32_t code) {
    pseudo = guest::CallAt<Stdcall, uint32_t()>(t, libs::kGetCurrentThreadAt);
    id = guest::CallAt<Stdcall, uint32_t()>(t, libs::kGetCurrentThreadIdAt);
    guest::CallAt<Stdcall, void(uint32_t)>(t, libs::kExitThreadAt, code);
    after = 1;
    return 99u;
  });
  const uint32_t idOut = Alloc(4);
  const uint32_t thread = NewThread(kWaiterRoutine, 0x5EED, 0, idOut);
  ASSERT_NE(thread, 0u);
  EXPECT_EQ(Wait(thread, 10000), kWaitObject0);
  EXPECT_EQ(ExitCodeOf(thread), 0x5EEDu);
  EXPECT_EQ(after.load(), 0u);
  EXPECT_EQ(pseudo.load(), 0xFFFFFFFEu);
  EXPECT_NE(id.load(), 0u);
  EXPECT_EQ(id.load(), memory::Load32(idOut));
  EXPECT_EQ(c.esp, kStackTop);
}

// Suspending counts up and answers the previous count; a suspended thread does not run until
// every suspension is resumed; a bad handle answers 0xFFFFFFFF.
TEST_F(XapiThreadTest, SuspensionsCountAndHoldTheThread) {
  std::atomic<int> ran{0};
  std::atomic<uint32_t> parameter{0};
  Fake<Stdcall, uint32_t(X86Context&, uint32_t)>(kWaiterRoutine, [&](X86Context&, uint32_t p) {
    parameter = p;
    ++ran;
    return 3u;
  });
  const uint32_t thread = NewThread(kWaiterRoutine, 0x5A17, kCreateSuspended);
  ASSERT_NE(thread, 0u);
  auto suspend = [&](uint32_t h) { return Call<Stdcall, uint32_t(uint32_t)>(libs::kSuspendThreadAt, h); };
  EXPECT_EQ(suspend(thread), 1u);
  EXPECT_EQ(suspend(thread), 2u);
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(kResumeThreadAt, thread)), 3u);
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(kResumeThreadAt, thread)), 2u);
  EXPECT_EQ(Wait(thread, 30), kWaitTimeout);
  EXPECT_EQ(ran.load(), 0);
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(kResumeThreadAt, thread)), 1u);
  EXPECT_EQ(Wait(thread, 10000), kWaitObject0);
  EXPECT_EQ(ran.load(), 1);
  EXPECT_EQ(parameter.load(), 0x5A17u);
  EXPECT_EQ(suspend(0x4444), 0xFFFFFFFFu);
  EXPECT_EQ(suspend(NewEvent(true, false)), 0xFFFFFFFFu);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace xapi
