#include "title/video/kit_workers.h"

#include <map>
#include <utility>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/video/entries.h"

namespace video {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using U = uint32_t;
using Pairs = std::vector<std::pair<U, U>>;

constexpr U kWorkersTestThread = 0x7001;
constexpr U kWorkersTestEvent = 0x7200;
constexpr U kWorkersTestUrgency = 0x12500;
constexpr U kWorkersTestRun = 0x12540;
// The system's timeout result; a wait on several handles answers 0 + i when it took handle i.
constexpr U kWaitTimedOut = 258;

// The system library's threads, mutexes and waits, recorded.
class KitWorkersTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Cdecl, U(U)>(libs::kMallocAt, [this](U size) { return Alloc(size); });
    Fake<Cdecl, void(U)>(libs::kFreeAt, [this](U raw) { freed.push_back(raw); });
    Fake<Stdcall, U(U, U, U, U, U, U)>(libs::kCreateThreadAt, [this](U a, U stack, U start, U param, U flags, U id) {
      created = {a, stack, start, param, flags, id};
      return threadAnswer;
    });
    Fake<Stdcall, U(U, int32_t)>(libs::kSetThreadPriorityAt, [this](U t, int32_t p) {
      priorities.push_back({t, U(p)});
      return 1;
    });
    Fake<Stdcall, U(U)>(libs::kResumeThreadAt, [this](U t) {
      resumed.push_back(t);
      return 1;
    });
    Fake<Stdcall, U(U, U, U)>(libs::kCreateMutexAt, [this](U a, U owned, U name) {
      // One comparison for three arguments: default security, not owned at birth, no name.
      EXPECT_EQ(a | owned | name, 0u);
      return nextMutex++;
    });
    Fake<Stdcall, U(U, U, U, U)>(libs::kCreateEventAt, [](U a, U manual, U initial, U name) {
      // Manual is 0 too, so the event resets itself once a wait has taken it.
      EXPECT_EQ(a | manual | initial | name, 0u);
      return kWorkersTestEvent;
    });
    Fake<Stdcall, U(U)>(libs::kSetEventAt, [this](U e) {
      events.push_back(e);
      return 1;
    });
    // Result 0 means the mutex was taken, so with the default singleAnswer the lock succeeds at
    // once.
    Fake<Stdcall, U(U, U)>(0x1566AF, [this](U h, U ms) {
      waits.push_back({h, ms});
      return singleAnswer;
    });
    Fake<Stdcall, U(U, U, U, U)>(libs::kWaitForMultipleObjectsAt, [this](U n, U handles, U all, U ms) {
      std::vector<U> hs;
      // The handles are copied during the call, because the caller's array need not outlive it.
      for (U i = 0; i < n; ++i) hs.push_back(memory::Load32(handles + 4 * i));
      anyWaits.push_back(hs);
      EXPECT_EQ(all, 0u);
      anyTimeouts.push_back(ms);
      // Scripted answers are used up from the front; once they run out, a wait reports a timeout.
      U r = anyAnswers.empty() ? kWaitTimedOut : anyAnswers.front();
      if (!anyAnswers.empty()) anyAnswers.erase(anyAnswers.begin());
      return r;
    });
    Fake<Stdcall, U(U)>(0x156579, [this](U m) {
      released.push_back(m);
      return 1;
    });
    Fake<Stdcall, U(U)>(libs::kCloseHandleAt, [this](U h) {
      closed.push_back(h);
      return 1;
    });
    Fake<Stdcall, void(U)>(libs::kSleepAt, [this](U ms) { sleeps.push_back(ms); });
  }

  // Handles are spaced 0x10 apart from the mutex: 0x90 gives thread 0xA0 and event 0xB0. Workers
  // made with 0x90 and 0xA0 therefore share some numbers, which matters when reading the closed
  // list below.
  U NewWorker(U mutex) {
    U w = Alloc(sizeof(VideoKitWorker));
    VideoKitWorker& v = memory::Ref<VideoKitWorker>(w);
    v.state = kWorkerRunning;
    v.mutex = mutex;
    v.thread = mutex + 0x10;
    v.quitEvent = mutex + 0x20;
    v.pass = 7;
    return w;
  }
  // Jobs linked in the order given, each with its own mutex and urgency.
  std::vector<U> Jobs(U worker, std::vector<U> urgencies) {
    std::vector<U> jobs;
    for (size_t i = 0; i < urgencies.size(); ++i) {
      U j = Alloc(sizeof(VideoKitJob));
      VideoKitJob& v = memory::Ref<VideoKitJob>(j);
      // The mutex shows the job's place in the list: 0x302 is the third job.
      v.mutex = 0x300 + U(i);
      v.urgencyCallback = kWorkersTestUrgency;
      v.runCallback = kWorkersTestRun;
      urgency[j] = urgencies[i];
      jobs.push_back(j);
    }
    for (size_t i = 0; i + 1 < jobs.size(); ++i) memory::Ref<VideoKitJob>(jobs[i]).next = jobs[i + 1];
    memory::Ref<VideoKitWorker>(worker).jobs = jobs.empty() ? 0 : jobs[0];
    memory::Ref<VideoKitWorker>(worker).jobCount = U(jobs.size());
    Fake<Stdcall, U(U, U)>(kWorkersTestUrgency, [this](U job, U pass) {
      asked.push_back({job, pass});
      // Work is reported until the first run and 0 afterwards; without that a pass that asks again
      // after a run would find work without end.
      return urgencyRound == 0 ? urgency[job] : 0u;
    });
    Fake<Stdcall, void(U, U)>(kWorkersTestRun, [this](U job, U pass) {
      ran.push_back({job, pass});
      ++urgencyRound;
    });
    return jobs;
  }

  U threadAnswer = kWorkersTestThread, nextMutex = 0x100, singleAnswer = 0;
  std::vector<U> created, resumed, events, released, closed, freed, sleeps, anyTimeouts;
  std::vector<U> anyAnswers;
  std::vector<std::vector<U>> anyWaits;
  Pairs priorities, waits, asked, ran;
  std::map<U, U> urgency;
  int urgencyRound = 0;
};

TEST_F(KitWorkersTest, WorkersAreCreatedSuspendedWithTheirPeriodAndPriority) {
  struct Case {
    int32_t rate;
    // The period is 1000 divided by the size of the rate, rounded down: 1000 / 13 is 76 and 1000 /
    // 5 is 200. The sign is separate and asks for the lowered thread priority.
    U period;
    bool lowered;
  } cases[] = {{-13, 76, true}, {5, 200, false}};
  for (const Case& k : cases) {
    priorities.clear();
    U w = CreateWorker(c, k.rate);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(w % 32, 0u);
    const VideoKitWorker& v = memory::Ref<VideoKitWorker>(w);
    EXPECT_EQ(v.period, k.period);
    EXPECT_EQ(v.state, kWorkerCreated);
    EXPECT_EQ(v.pass, 1u);
    EXPECT_EQ(v.jobs, 0u);
    EXPECT_EQ(v.thread, kWorkersTestThread);
    EXPECT_EQ(v.quitEvent, kWorkersTestEvent);
    EXPECT_NE(v.mutex, 0u);
    // Flag 4 creates the thread suspended, the record itself is the thread's parameter, and w + 16
    // is the address of its threadId field. StartWorker has to resume the thread.
    EXPECT_EQ(created, (std::vector<U>{0, 0x8000, kWorkerMainAt, w, 4, w + 16}));
    EXPECT_EQ(priorities, (k.lowered ? Pairs{{kWorkersTestThread, U(-1)}} : Pairs{}));
    EXPECT_TRUE(resumed.empty());
    StartWorker(c, w);
    EXPECT_EQ(resumed, std::vector<U>{kWorkersTestThread});
    EXPECT_EQ(v.state, kWorkerRunning);
    resumed.clear();
  }
  // No thread: the record goes back.
  threadAnswer = 0;
  freed.clear();
  EXPECT_EQ(CreateWorker(c, 5), 0u);
  EXPECT_EQ(freed.size(), 1u);
}

// Urgencies 9, 5, 9, 5 in list order: the second 9 goes in front of the first, the second 5
// in front of the first 5.
TEST_F(KitWorkersTest, APassRunsTheFreeJobOfTheUrgencyOrder) {
  U w = NewWorker(0x90);
  std::vector<U> jobs = Jobs(w, {9, 5, 9, 5});
  // Answer 1 picks the second handle of the polled order 0x302, 0x300, 0x303, 0x301, so jobs[0]
  // runs although the list puts another job of equal urgency before it.
  anyAnswers = {1};
  WorkerPass(c, w);
  EXPECT_EQ(memory::Ref<VideoKitWorker>(w).pass, 8u);
  ASSERT_FALSE(anyWaits.empty());
  EXPECT_EQ(anyWaits[0], (std::vector<U>{0x302, 0x300, 0x303, 0x301}));
  EXPECT_EQ(anyTimeouts[0], 0u);
  EXPECT_EQ(ran, (Pairs{{jobs[0], 8}}));
  EXPECT_EQ(released, std::vector<U>{0x300});
  // Every job was asked again after the run, and nothing reported work.
  EXPECT_EQ(asked.size(), 8u);
  EXPECT_EQ(asked[0], (std::pair<U, U>{jobs[0], 8}));
  EXPECT_EQ(anyWaits.size(), 1u);
}

TEST_F(KitWorkersTest, OfSeventeenJobsSixteenArePolledAndBusyJobsYield) {
  U w = NewWorker(0x90);
  std::vector<U> u;
  // Urgencies fall from 100 to 84, so list order is urgency order and the seventeenth job, mutex
  // 0x310, is the one left out.
  for (U i = 0; i < 17; ++i) u.push_back(100 - i);
  std::vector<U> jobs = Jobs(w, u);
  // The first poll finds the sixteen mutexes busy, the worker gives up its slice with a sleep of
  // 0, and the second poll gets handle 0.
  anyAnswers = {kWaitTimedOut, 0};
  WorkerPass(c, w);
  ASSERT_EQ(anyWaits.size(), 2u);
  EXPECT_EQ(anyWaits[0].size(), 16u);
  EXPECT_EQ(anyWaits[0].front(), 0x300u);
  EXPECT_EQ(anyWaits[0].back(), 0x30Fu);
  EXPECT_EQ(sleeps, std::vector<U>{0});
  EXPECT_EQ(ran, (Pairs{{jobs[0], 8}}));
}

TEST_F(KitWorkersTest, JobLocks) {
  U job = Alloc(sizeof(VideoKitJob));
  // The job's mutex is still 0 here, so the lock succeeds without a wait; the worker argument is a
  // number with no record behind it.
  EXPECT_EQ(TryLockJob(c, 0x1234, job), 1u);
  EXPECT_EQ(TryLockJob(c, 0x1234, 0), 1u);
  EXPECT_TRUE(waits.empty());
  memory::Ref<VideoKitJob>(job).mutex = 0x444;
  singleAnswer = kWaitTimedOut;
  EXPECT_EQ(TryLockJob(c, 0, job), 0u);
  singleAnswer = 0;
  EXPECT_EQ(TryLockJob(c, 0, job), 1u);
  LockJob(c, 0, job);
  // Both tries wait 0 ms and the full lock waits without limit.
  EXPECT_EQ(waits, (Pairs{{0x444, 0}, {0x444, 0}, {0x444, kWaitForever}}));
  UnlockJob(c, 0, job);
  EXPECT_EQ(released, std::vector<U>{0x444});

  // A pair: the wait takes job 1's mutex and job 2's, whichever is free first, then the other.
  U other = Alloc(sizeof(VideoKitJob));
  memory::Ref<VideoKitJob>(other).mutex = 0x555;
  waits.clear();
  anyAnswers = {0};
  LockJobPair(c, 0, job, 0, other);
  EXPECT_EQ(anyWaits.back(), (std::vector<U>{0x444, 0x555}));
  EXPECT_EQ(waits, (Pairs{{0x555, kWaitForever}}));
  // With the second mutex taken first, the remaining wait must be for the first job's.
  anyAnswers = {1};
  waits.clear();
  LockJobPair(c, 0, job, 0, other);
  EXPECT_EQ(waits, (Pairs{{0x444, kWaitForever}}));
}

TEST_F(KitWorkersTest, RemovingTheLastJobsDestroysBothWorkersOnlyWithFlagOne) {
  for (U flags : {1u, 0u}) {
    U w1 = NewWorker(0x90), w2 = NewWorker(0xA0);
    U j1 = Jobs(w1, {1})[0];
    U j2 = Alloc(sizeof(VideoKitJob));
    memory::Ref<VideoKitJob>(j2).mutex = 0x600;
    memory::Ref<VideoKitWorker>(w2).jobs = j2;
    memory::Ref<VideoKitWorker>(w2).jobCount = 1;
    events.clear();
    closed.clear();
    freed.clear();
    released.clear();
    anyAnswers = {0};
    U result = RemoveJobs(c, w1, j1, w2, j2, flags);
    // A removed job is left with mutex 0, so a later lock on it succeeds at once instead of
    // waiting on a closed handle.
    EXPECT_EQ(memory::Ref<VideoKitJob>(j1).mutex, 0u);
    EXPECT_EQ(memory::Ref<VideoKitJob>(j2).mutex, 0u);
    if (flags) {
      // Bit 0 stands for the first worker and bit 1 for the second, and the caller clears its own
      // worker variables by these bits.
      EXPECT_EQ(result, 3u);
      EXPECT_EQ(events, (std::vector<U>{0x90 + 0x20, 0xA0 + 0x20}));
      EXPECT_EQ(anyWaits.back(), (std::vector<U>{0xA0 + 0x10, 0x90 + 0x10}));
      // Reads as mutex, thread and event of the first worker (0x90, 0xA0, 0xB0), the same three of
      // the second (0xA0, 0xB0, 0xC0), then the two job mutexes.
      EXPECT_EQ(closed, (std::vector<U>{0x90, 0xA0, 0xB0, 0xA0, 0xB0, 0xC0, 0x300, 0x600}));
      EXPECT_EQ(freed.size(), 2u);
    } else {
      EXPECT_EQ(result, 0u);
      EXPECT_TRUE(events.empty());
      EXPECT_TRUE(freed.empty());
      EXPECT_EQ(memory::Ref<VideoKitWorker>(w1).state, kWorkerRunning);
      // Without the flag the emptied workers live on and their own mutexes are released, while the
      // mutexes of the removed jobs are still closed.
      EXPECT_EQ(released, (std::vector<U>{0x90, 0xA0}));
      EXPECT_EQ(closed, (std::vector<U>{0x300, 0x600}));
    }
  }
  // A job that is not in its worker's list counts as not there.
  U w1 = NewWorker(0x90), w2 = NewWorker(0xA0);
  U j1 = Jobs(w1, {1})[0];
  U stray = Alloc(sizeof(VideoKitJob));
  events.clear();
  // The second worker's list is empty, yet it is not torn down, because nothing was removed from
  // it: the result has bit 0 alone.
  EXPECT_EQ(RemoveJobs(c, w1, j1, w2, stray, 1), 1u);
  EXPECT_EQ(events, std::vector<U>{0x90 + 0x20});
}

}  // namespace
}  // namespace video
