#pragma once
// The kit's two background workers, shared by every open movie: a worker is a thread that
// wakes on its period and runs, most urgent first, the jobs that report work and whose
// mutex is free. Job mutexes count ownership, so a worker running a job and code it calls
// may take the same job again.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace video {

struct VideoKitWorker {
  uint32_t state;
  uint32_t period;  // ms between passes
  uint32_t quitEvent;
  uint32_t thread;
  uint32_t threadId;
  uint32_t mutex;
  uint32_t jobs;
  uint32_t pass;
  uint32_t jobCount;
};
static_assert(sizeof(VideoKitWorker) == 36 && offsetof(VideoKitWorker, jobCount) == 32);

struct VideoKitJob {
  uint32_t next;
  uint32_t mutex;  // 0: every lock succeeds at once
  uint32_t nextByUrgency;
  uint32_t urgency;
  uint32_t urgencyCallback;  // (job, pass) -> 0 = no work, larger = more urgent
  uint32_t runCallback;      // (job, pass)
};
static_assert(sizeof(VideoKitJob) == 24 && offsetof(VideoKitJob, runCallback) == 20);

enum WorkerState : uint32_t {
  kWorkerCreated = 0,
  kWorkerRunning = 1,
  kWorkerPaused = 2,
  kWorkerQuitting = 3,
  kWorkerPausing = 4,
};
inline constexpr uint32_t kWorkerStackSize = 0x8000;
inline constexpr uint32_t kWorkerMostJobsPolled = 16;
inline constexpr uint32_t kWaitForever = 0xFFFFFFFF;

uint32_t CreateWorker(X86Context& c, int32_t rate);
void StartWorker(X86Context& c, uint32_t worker);
void AddJob(X86Context& c, uint32_t worker, uint32_t job, uint32_t urgency, uint32_t run);
uint32_t TryLockJob(X86Context& c, uint32_t worker, uint32_t job);
void LockJob(X86Context& c, uint32_t worker, uint32_t job);
void UnlockJob(X86Context& c, uint32_t worker, uint32_t job);
void LockJobPair(X86Context& c, uint32_t worker1, uint32_t job1, uint32_t worker2, uint32_t job2);
uint32_t RemoveJobs(X86Context& c, uint32_t worker1, uint32_t job1, uint32_t worker2, uint32_t job2, uint32_t flags);
void YieldSlice(X86Context& c);

// The worker's thread routine and one pass over its jobs.
uint32_t WorkerMain(X86Context& c, uint32_t worker);
void WorkerPass(X86Context& c, uint32_t worker);
void LockHandlePair(X86Context& c, uint32_t a, uint32_t b);

}  // namespace video
